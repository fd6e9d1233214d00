// The components' bitmaps, drawn here in code as packed DIBs and registered
// as the module's resource table. The exclusive-or icons are the font-kind
// pictures on black with their colours inverted: drawn with the exclusive-or
// copy mode on a white field they show as the keyed pictures do, and black
// leaves the field alone.
#include "common/module_pictures.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "plat/modules.h"
#include "plat/resources.h"

namespace components {

namespace {

constexpr uint32_t kKey = 0xFF00FF;  // the keyed pictures' transparent colour (their bottom-left pixel)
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

// A keyed picture for the exclusive-or copy mode: black where it is
// transparent, every other colour inverted.
std::function<uint32_t(int, int)> ForExclusiveOr(uint32_t (*keyed)(int, int)) {
  return [keyed](int x, int y) {
    const uint32_t rgb = keyed(x, y);
    return rgb == kKey ? 0u : rgb ^ 0xFFFFFFu;
  };
}

struct Pictures {
  std::vector<uint8_t> check_box = PackedDib(kCheckCell * kCheckCells, kCheckCell, CheckBoxPixel);
  std::vector<uint8_t> true_type = PackedDib(kFontIconWidth, kFontIconHeight, TrueTypePixel);
  std::vector<uint8_t> device_font = PackedDib(kFontIconWidth, kFontIconHeight, DeviceFontPixel);
  std::vector<uint8_t> true_type_icon = PackedDib(kFontIconWidth, kFontIconHeight, ForExclusiveOr(TrueTypePixel));
  std::vector<uint8_t> device_type_icon = PackedDib(kFontIconWidth, kFontIconHeight, ForExclusiveOr(DeviceFontPixel));
  std::vector<plat::ResourceEntry> entries{
      {plat::RT_BITMAP, 0, "CHECKBOX", check_box.data(), check_box.size()},
      {plat::RT_BITMAP, 0, "TTFONT", true_type.data(), true_type.size()},
      {plat::RT_BITMAP, 0, "DEVICEFONT", device_font.data(), device_font.size()},
      {plat::RT_BITMAP, 0, "TrueTypeIcon", true_type_icon.data(), true_type_icon.size()},
      {plat::RT_BITMAP, 0, "DeviceTypeIcon", device_type_icon.data(), device_type_icon.size()},
  };
};

std::unique_ptr<Pictures>& Registered() {
  static std::unique_ptr<Pictures> pictures;
  return pictures;
}

}  // namespace

namespace ModulePictures {

void Register() {
  if (Registered()) return;
  auto pictures = std::make_unique<Pictures>();
  plat::RegisterModuleResources(plat::ThisModule(), pictures->entries.data(), pictures->entries.size());
  Registered() = std::move(pictures);
}

void Unregister() {
  if (!Registered()) return;
  plat::UnregisterModuleResources(plat::ThisModule());
  Registered().reset();
}

std::unique_ptr<plat::TBitmap> Load(const char* name) {
  auto bitmap = std::make_unique<plat::TBitmap>();
  bitmap->LoadFromResourceName(plat::ThisModule(), name);
  return bitmap;
}

}  // namespace ModulePictures
}  // namespace components
