// Single items read from list files through the offset table, without
// reading the rest of the file.
#ifndef ZLK_LIST_FILE_ITEMS_H_
#define ZLK_LIST_FILE_ITEMS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/streams.h"
#include "zlk/list_file.h"

namespace zlk {

class TZLKListItem;
class TZLKImageListItem;
class TZLKWave;

// Record `index` of the stream by the table into the item: false without a
// table; an index outside it raises EReadError.
bool ZLKListGetItemFromStream(plat::TStream& stream, const std::vector<int32_t>* offsets, int index,
                              TZLKListItem& item);
// The same from a file. Without a table the file's own is read, and a file
// of another kind than `kind` raises "<cannot open file text>: <file>"; a
// given table is used as it is.
void ZLKListGetItemFromFile(const std::string& file_name, TZLKListItemClassType kind,
                            const std::vector<int32_t>* offsets, TZLKListItem& item, int index);

// Item `index` of a bitmap list file: its bitmap into `bitmap`.
void ZLKBMLGetItem(const std::string& file_name, int index, plat::TBitmap* bitmap);
// Item `index` of an image list file into `item`.
void ZLKIMLGetItem(const std::string& file_name, int index, TZLKImageListItem* item);
// Item `index` of a wave list file: its wave into `wave`.
void ZLKWVLGetItem(const std::string& file_name, int index, TZLKWave* wave);

}  // namespace zlk

#endif  // ZLK_LIST_FILE_ITEMS_H_
