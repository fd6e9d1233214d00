/*
 * Works out constant fill levels for images and writes them in. It can build a grey-ramp palette,
 * pick a default level from the lightest palette entry, replace negative "default" levels and fill
 * every band of an image. ResolveFillLevels calls DefaultFillLevel only when some requested level
 * is negative. FillImageWithLevels turns each resolved level into one byte per band with
 * ByteOfLevel and imports a single buffer covering the whole image. Attribute queries share one
 * return code, so after the first failure the later queries are skipped and that failure is
 * reported once.
 */
#include "api/frame/fill_levels.h"

#include <algorithm>
#include <vector>

#include "core/objects/address_space.h"
#include "core/objects/attributes.h"
#include "core/status.h"
#include "core/streams/stream.h"
#include "plat/kept_blocks.h"

namespace {

// The answer whenever no palette entry can be chosen: no palette, more than one band, failed
// queries or an empty palette.
constexpr int32_t kWhite = 255;

// Reads one attribute through a pointer-sized slot and truncates it to 32 bits. Once *rc is
// non-zero the query is skipped and 0 comes back, so callers can chain several reads and test rc
// once.
int32_t Inquire(IpiSystem* sys, IpiObject* object, const char* name, int* rc) {
  intptr_t value = 0;
  const IpiAttribute pair[] = {{name, reinterpret_cast<intptr_t>(&value)}};
  if (*rc == 0) *rc = IpiInquireAttributes(sys, object, pair, 1);
  return static_cast<int32_t>(value);
}

// The byte that fills a plane with `level`: 1-bit data packed 8 to a byte
// takes every bit set for a non-zero level; 4-bit indices take the level's
// low half (both halves when two share a byte, as in packed bitmaps).
uint8_t ByteOfLevel(int32_t level, int32_t precision, int32_t stored_bits) {
  const int32_t clamped = std::clamp(level, 0, 255);
  // With 1 stored bit, eight pixels share a byte, so a non-zero level sets all of them (level 200
  // gives 0xFF). With wider storage there is one pixel per byte, so the byte is 1.
  if (precision == 1) return clamped != 0 ? (stored_bits == 1 ? 0xFF : 0x01) : 0x00;
  if (precision == 4) {
    const uint8_t index = static_cast<uint8_t>(clamped & 0x0F);
    // Level 6 stored at 4 bits gives 0x66. Level 0x33 keeps index 3 and also gives 0x33.
    return stored_bits == 4 ? static_cast<uint8_t>(index | index << 4) : index;
  }
  return static_cast<uint8_t>(clamped);
}

}  // namespace

int FillGrayRamp(IpiSystem* sys, IpiObject* palette, int32_t precision, bool inverted) {
  // These are the only precisions accepted, giving 2, 16 or 256 entries, so entries - 1 is never
  // zero in the division below.
  if (precision != 1 && precision != 4 && precision != 8) return kIpiOutOfRange;
  const int entries = 1 << precision;
  std::vector<uint8_t> planes(3 * static_cast<size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    // Spreads the indices evenly over 0..255. At precision 4, i = 5 gives 5 * 255 / 15 = 85, and
    // the last entry is always exactly 255.
    const int v = i * 255 / (entries - 1);
    const uint8_t level = static_cast<uint8_t>(inverted ? 255 - v : v);
    // The planes are band-major: all red values, then all green, then all blue, each `entries`
    // long. DefaultFillLevel reads the exported palette with the same layout.
    for (int band = 0; band < 3; ++band) planes[static_cast<size_t>(band * entries + i)] = level;
  }
  // The shape is set before the import so that the palette expects exactly 3 * entries bytes.
  const IpiAttribute shape[] = {{"inited", 0}, {"entries", entries}, {"bDimension", 3}};
  IPI_RETURN_IF_ERROR(IpiSetAttributes(sys, palette, shape, 3));
  const IpiAttribute size_pair[] = {{"size", static_cast<intptr_t>(planes.size())}};
  return IpiImportFromAddressSpace(sys, planes.data(), palette, size_pair, 1);
}

int32_t DefaultFillLevel(IpiSystem* sys, IpiObject* image, int32_t* status) {
  int rc = 0;
  // An id of 0 means the image has no palette. The three reads are chained through rc.
  const uint32_t lut_id = static_cast<uint32_t>(Inquire(sys, image, "lut", &rc));
  const int32_t precision = Inquire(sys, image, "dataPrecision", &rc);
  const int32_t bands = Inquire(sys, image, "bDimension", &rc);
  if (rc != 0) {
    *status = rc;
    return kWhite;
  }
  IpiObject* palette = lut_id != 0 ? IpiObjectFromId(sys, lut_id) : nullptr;
  // An image with several bands has no single index to fill with, so it gets white in every band.
  if (palette == nullptr || bands > 1) return kWhite;
  const int32_t entries = Inquire(sys, palette, "entries", &rc);
  if (rc != 0 || entries <= 0) return kWhite;
  std::vector<uint8_t> planes(3 * static_cast<size_t>(entries));
  const IpiAttribute size_pair[] = {{"size", static_cast<intptr_t>(planes.size())}};
  if (const int export_rc = IpiExportToAddressSpace(sys, palette, planes.data(), size_pair, 1); export_rc != 0) {
    *status = export_rc;
    return kWhite;
  }
  int32_t best_index = 0;
  int best_lightness = -1;
  for (int32_t i = 0; i < entries; ++i) {
    const int r = planes[static_cast<size_t>(i)];
    const int g = planes[static_cast<size_t>(entries + i)];
    const int b = planes[static_cast<size_t>(2 * entries + i)];
    // Lightness is the rounded midpoint of the largest and smallest channel. Red (255, 0, 0) gives
    // 128, while grey (200, 200, 200) gives 200 and wins.
    const int lightness = (std::max({r, g, b}) + std::min({r, g, b}) + 1) / 2;
    // ">=" lets the later of equal entries win: two whites at indices 2 and 3 select 3.
    if (lightness >= best_lightness) {
      best_lightness = lightness;
      best_index = i;
    }
  }
  // Index 3 becomes 0x33, the packed form that ByteOfLevel reproduces.
  if (precision == 4) return best_index | best_index << 4;
  // For 1-bit images, index 1 is reported as 255, which ByteOfLevel treats as "set". Index 0 stays
  // 0.
  if (precision == 1) return best_index == 1 ? kWhite : best_index;
  return best_index;
}

std::array<int32_t, 3> ResolveFillLevels(IpiSystem* sys, IpiObject* image, const std::array<int32_t, 3>& levels,
                                         int32_t* status) {
  std::array<int32_t, 3> resolved = levels;
  // A negative level means "default". The palette is consulted, and *status possibly written, only
  // when some level asks for it.
  const bool any_default = std::any_of(levels.begin(), levels.end(), [](int32_t l) { return l < 0; });
  const int32_t fallback = any_default ? DefaultFillLevel(sys, image, status) : kWhite;
  for (int32_t& level : resolved) {
    if (level < 0) level = fallback;
  }
  return resolved;
}

int FillImageWithLevels(IpiSystem* sys, IpiObject* image, const std::array<int32_t, 3>& levels) {
  // Returns the live object or null. A null result is refused before any size is read.
  IpiObject* live = IpiCheckObject(sys, image);
  if (live == nullptr) return kIpiInvalidInstance;
  int64_t elements = 0, total_bytes = 0;
  int32_t bits = 0;
  IPI_RETURN_IF_ERROR(IpiObjectDataSize(sys, *live, &elements, &total_bytes, &bits));
  // At least one band is counted, so the division below never divides by zero.
  const int64_t bands = std::max<int64_t>(live->fields.dimension[kDimB], 1);
  const int64_t plane_bytes = total_bytes / bands;
  plat::KeptBytes buffer(static_cast<size_t>(total_bytes));
  for (int64_t band = 0; band < bands; ++band) {
    // Bands past the third reuse the third level.
    const uint8_t value = ByteOfLevel(levels[static_cast<size_t>(std::min<int64_t>(band, 2))], live->fields.data_precision, bits);
    // Each band's plane is a contiguous run of plane_bytes in the buffer.
    std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(plane_bytes * band), plane_bytes, value);
  }
  const IpiAttribute size_pair[] = {{"size", static_cast<intptr_t>(buffer.size())}};
  return IpiImportFromAddressSpace(sys, buffer.data(), image, size_pair, 1);
}
