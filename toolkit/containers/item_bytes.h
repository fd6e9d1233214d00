// What the list items share in moving their payloads to and from record
// bytes: BMP file images at a stored depth, and bare file names.
#ifndef ZLK_CONTAINERS_ITEM_BYTES_H_
#define ZLK_CONTAINERS_ITEM_BYTES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/streams.h"
#include "zlk/list_file.h"

namespace zlk {

// The depth code of the bitmap writers for a stored pixel format
// (spfDefault: the bitmap's own stream form).
int ZLKDepthCodeOf(TZLKSavePixelFormat format);
// The BMP file image of the bitmap at a depth code.
std::vector<uint8_t> ZLKImageBytes(plat::TBitmap& bitmap, int depth_code);
// A bitmap read from a BMP file image (the class library's checks apply).
std::unique_ptr<plat::TBitmap> ZLKBitmapFromBytes(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ZLKStreamBytes(const plat::TMemoryStream& stream);
// A memory stream holding the bytes, at position 0.
void ZLKFillStream(plat::TMemoryStream& stream, const std::vector<uint8_t>& bytes);
// The file name without its folder.
std::string ZLKBareName(const std::string& path);

}  // namespace zlk

#endif  // ZLK_CONTAINERS_ITEM_BYTES_H_
