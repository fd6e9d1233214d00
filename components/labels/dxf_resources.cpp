// The resource unit of the rotated labels: the module's bitmaps "CHECKBOX",
// "TTFONT" and "DEVICEFONT" are drawn here in code and registered as its
// resource table; the shared surface, the check-box strip and the font-kind
// image list are loaded from them at start-up and freed at shutdown.
#include "labels/dxf_resources.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "components/dxf_label.h"
#include "plat/forms/exceptions.h"
#include "plat/modules.h"
#include "plat/resources.h"

namespace components {

namespace {

using plat::TBitmap;
using plat::TImageList;

constexpr uint32_t kKey = 0xFF00FF;  // the pictures' transparent colour (their bottom-left pixel)
constexpr int kCheckCell = 13;
constexpr int kCheckCells = 3;  // unchecked, checked, greyed
constexpr int kFontIconWidth = 16;
constexpr int kFontIconHeight = 12;

// A 24-bit packed DIB of width x height whose pixel (x, y) from the top is
// `pixel`(x, y) as 0xRRGGBB.
std::vector<uint8_t> PackedDib(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> dib(40 + stride * static_cast<size_t>(height), 0);
  const auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));
  dib[12] = 1;
  dib[14] = 24;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &dib[40 + static_cast<size_t>(height - 1 - y) * stride];
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = pixel(x, y);
      row[x * 3] = static_cast<uint8_t>(rgb);
      row[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
    }
  }
  return dib;
}

// Three check boxes side by side: empty, ticked, ticked in grey.
uint32_t CheckBoxPixel(int x, int y) {
  const int cell = x / kCheckCell;
  const int cx = x % kCheckCell;
  const bool is_frame = cx == 0 || y == 0 || cx == kCheckCell - 1 || y == kCheckCell - 1;
  if (is_frame) return 0x808080;
  // The tick: down from (3, 6) to (5, 8), then up to (9, 4), three pixels thick.
  const bool is_tick = (cx >= 3 && cx <= 5 && y - cx >= 3 && y - cx <= 5) || (cx >= 5 && cx <= 9 && y + cx >= 11 && y + cx <= 13);
  if (cell > 0 && is_tick) return cell == 1 ? 0x000000 : 0x808080;
  return cell == 2 ? 0xC0C0C0 : 0xFFFFFF;
}

// Two overlapping "T"s, dark grey and blue, on the key colour.
uint32_t TrueTypePixel(int x, int y) {
  const auto is_t = [x, y](int left, int top) {
    return (y == top && x >= left && x < left + 7) || (x == left + 3 && y > top && y < top + 8);
  };
  if (is_t(1, 1)) return 0x404040;
  if (is_t(7, 3)) return 0x0000C0;
  return kKey;
}

// A printer: a paper sheet over a grey body.
uint32_t DeviceFontPixel(int x, int y) {
  const bool is_paper = x >= 4 && x <= 11 && y >= 0 && y <= 4;
  const bool is_body = x >= 1 && x <= 14 && y >= 5 && y <= 10;
  if (is_paper) return (x == 4 || x == 11 || y == 0) ? 0x000000 : 0xFFFFFF;
  if (is_body) return (x == 1 || x == 14 || y == 5 || y == 10) ? 0x000000 : 0x808080;
  return kKey;
}

struct Pictures {
  std::vector<uint8_t> check_box = PackedDib(kCheckCell * kCheckCells, kCheckCell, CheckBoxPixel);
  std::vector<uint8_t> true_type = PackedDib(kFontIconWidth, kFontIconHeight, TrueTypePixel);
  std::vector<uint8_t> device_font = PackedDib(kFontIconWidth, kFontIconHeight, DeviceFontPixel);
  std::vector<plat::ResourceEntry> entries{
      {plat::RT_BITMAP, 0, "CHECKBOX", check_box.data(), check_box.size()},
      {plat::RT_BITMAP, 0, "TTFONT", true_type.data(), true_type.size()},
      {plat::RT_BITMAP, 0, "DEVICEFONT", device_font.data(), device_font.size()},
  };
};

struct Shared {
  std::unique_ptr<Pictures> pictures;
  std::unique_ptr<TBitmap> draw_bmp;
  std::unique_ptr<TBitmap> cb_bmp;
  std::unique_ptr<TImageList> image_list;
};

Shared& State() {
  static Shared shared;
  return shared;
}

std::unique_ptr<TBitmap> LoadPicture(const char* name) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromResourceName(plat::ThisModule(), name);
  return bitmap;
}

// The picture added with its own transparent colour (its bottom-left pixel).
void AddMasked(TImageList& list, TBitmap& picture) { list.AddMasked(&picture, picture.TransparentColor() & 0xFFFFFF); }

}  // namespace

namespace Dxfres {

void Acquire() {
  Shared& shared = State();
  if (shared.draw_bmp) return;
  auto pictures = std::make_unique<Pictures>();
  plat::RegisterModuleResources(plat::ThisModule(), pictures->entries.data(), pictures->entries.size());
  try {
    auto draw_bmp = std::make_unique<TBitmap>();
    auto cb_bmp = std::make_unique<TBitmap>();
    try {
      cb_bmp->LoadFromResourceName(plat::ThisModule(), "CHECKBOX");
    } catch (const plat::Exception&) {
      // Offered to other components only: an empty one does.
    }
    const std::unique_ptr<TBitmap> true_type = LoadPicture("TTFONT");
    const std::unique_ptr<TBitmap> device_font = LoadPicture("DEVICEFONT");
    auto image_list = std::make_unique<TImageList>(nullptr, true_type->Width(), true_type->Height());
    AddMasked(*image_list, *true_type);
    AddMasked(*image_list, *device_font);
    shared.draw_bmp = std::move(draw_bmp);
    shared.cb_bmp = std::move(cb_bmp);
    shared.image_list = std::move(image_list);
    shared.pictures = std::move(pictures);
  } catch (...) {
    plat::UnregisterModuleResources(plat::ThisModule());
    throw;
  }
}

void Release() {
  Shared& shared = State();
  shared.image_list.reset();
  shared.cb_bmp.reset();
  shared.draw_bmp.reset();
  if (shared.pictures) plat::UnregisterModuleResources(plat::ThisModule());
  shared.pictures.reset();
}

TBitmap* DrawBmp() { return State().draw_bmp.get(); }
TBitmap* CBBmp() { return State().cb_bmp.get(); }
TImageList* ImageList() { return State().image_list.get(); }

}  // namespace Dxfres
}  // namespace components
