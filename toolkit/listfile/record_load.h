// What the list file's writers share with the record codec: a record written
// without the check of what reading it back takes, what that is, and the
// check, so that a writer checks the whole of what it wrote at once.
#ifndef ZLK_LISTFILE_RECORD_LOAD_H_
#define ZLK_LISTFILE_RECORD_LOAD_H_

#include <cstdint>

#include "plat/forms/streams.h"
#include "zlk/list_file.h"

namespace zlk {

void WriteRecordUnchecked(plat::TStream& stream, TZLKListItemClassType kind, const TZLKListRecord& record);

// What reading `record` back takes from a load's budget, as the reader takes
// it: its payload or strips at their decoded size and a text's lines (the
// item itself is counted by the readers of lists).
int64_t RecordLoadBytes(TZLKListItemClassType kind, const TZLKListRecord& record);

// Data whose reading takes `load_bytes` cannot be stored in `written_bytes`
// when a reader of them would refuse that: EWriteError.
void RequireLoadable(int64_t load_bytes, int64_t written_bytes);

}  // namespace zlk

#endif  // ZLK_LISTFILE_RECORD_LOAD_H_
