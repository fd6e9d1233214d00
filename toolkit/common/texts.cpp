// The rows of the toolkit's text table. Texts with a placeholder keep it for
// the caller's Format.
#include "common/texts.h"

namespace zlk {
namespace {

struct TextRow {
  int id;
  const char* text;
};

constexpr TextRow kTexts[] = {
    {SLZRWError, "LZRW Error!"},
    {SLZRWDamaged, "The compressed block is damaged"},
    {SCompressedStreamDamaged, "The compressed stream is damaged"},
    {SLengthOutOfRange, "The stream gives a length of %d bytes where %d bytes remain"},
    {SShortStringTooLong, "A text of %d bytes does not fit a short string of at most 255 bytes"},
    {SBitmapHasNoImage, "The bitmap has no image to write"},
    {SBadDepthCode, "Colour depth code %d is not one of -1, 0, 2, 16 and 256"},
    {SWrongPixelFormat, "Wrong PixelFormat in %s bitmap!"},
    {SBufferFull, "The buffer is full and refused a loaded item"},
    {SItemSizeTooLarge, "The size handler claims %d bytes for an item of %d bytes"},
    {SBadMaxEntries, "A buffer capacity of %d is neither -1 nor at least 1"},
    {SItemTooLong, "An item of %d bytes does not fit a 32-bit length field"},
};

}  // namespace

std::string ZLKLoadStr(int id) {
  for (const TextRow& row : kTexts) {
    if (row.id == id) return row.text;
  }
  return {};
}

}  // namespace zlk
