// A scanned line made its row while it is copied, in one pass: colour lines
// come red, green, blue and rows keep blue, green, red. The shuffled copy
// runs where the processor has a byte shuffle (SSSE3); the plain one computes
// the same bytes everywhere.
#ifndef PLATFORM_ACQUIRE_SANE_LINE_TO_ROW_H_
#define PLATFORM_ACQUIRE_SANE_LINE_TO_ROW_H_

#include <cstddef>
#include <cstdint>

namespace plat::acquire {

// `width_px` pixels of 3 bytes from `line` into `row`, red and blue changing
// places. The two must not overlap.
void CopySwappingRedBlue(const uint8_t* line, size_t width_px, uint8_t* row);
// The same, a byte at a time, on every processor.
void CopySwappingRedBluePlain(const uint8_t* line, size_t width_px, uint8_t* row);

}  // namespace plat::acquire

#endif  // PLATFORM_ACQUIRE_SANE_LINE_TO_ROW_H_
