// Reading one item of a list file by its table entry.
#include "zlk/list_file_items.h"

#include "plat/forms/exceptions.h"
#include "plat/forms/format.h"
#include "zlk/image_list_item.h"
#include "zlk/list_items.h"
#include "zlk/wave.h"

namespace zlk {

bool ZLKListGetItemFromStream(plat::TStream& stream, const std::vector<int32_t>* offsets, int index,
                              TZLKListItem& item) {
  TZLKListRecord record;
  if (!ZLKListReadRecordAt(stream, offsets, index, item.Kind(), record)) return false;
  item.FromRecord(record);
  return true;
}

void ZLKListGetItemFromFile(const std::string& file_name, TZLKListItemClassType kind,
                            const std::vector<int32_t>* offsets, TZLKListItem& item, int index) {
  std::vector<int32_t> own;
  if (offsets == nullptr) {
    int32_t count = -1;
    if (ZLKListGetFileType(file_name, count, &own) != kind) {
      throw plat::Exception(plat::Format("%s: %s", {plat::LoadStr(plat::SFOpenError), file_name}));
    }
    offsets = &own;
  }
  plat::TFileStream stream(file_name, plat::fmOpenRead | plat::fmShareDenyWrite);
  ZLKListGetItemFromStream(stream, offsets, index, item);
}

void ZLKBMLGetItem(const std::string& file_name, int index, plat::TBitmap* bitmap) {
  if (bitmap == nullptr) return;
  TZLKBitmapListItem item(nullptr);
  ZLKListGetItemFromFile(file_name, icBitmap, nullptr, item, index);
  bitmap->Assign(item.Bitmap());
}

void ZLKIMLGetItem(const std::string& file_name, int index, TZLKImageListItem* item) {
  if (item == nullptr) return;
  ZLKListGetItemFromFile(file_name, icImageList, nullptr, *item, index);
}

void ZLKWVLGetItem(const std::string& file_name, int index, TZLKWave* wave) {
  if (wave == nullptr) return;
  TZLKWaveListItem item(nullptr);
  ZLKListGetItemFromFile(file_name, icWave, nullptr, item, index);
  wave->Assign(item.Wave());
}

}  // namespace zlk
