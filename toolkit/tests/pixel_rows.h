// Pixels as rows of characters for the toolkit's drawing tests: a legend
// names each colour by a character, a bitmap is painted from rows and read
// back into rows, so expected pictures are written out as text.
#ifndef ZLK_TESTS_PIXEL_ROWS_H_
#define ZLK_TESTS_PIXEL_ROWS_H_

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/gdi.h"

namespace zlk::test {

using Rows = std::vector<std::string>;

struct Ink {
  char key;
  plat::COLORREF color;
};
using Legend = std::vector<Ink>;

// `area` of the DC as rows; a colour the legend lacks shows as '?'.
inline Rows Render(plat::HDC dc, const plat::RECT& area, const Legend& legend) {
  Rows rows;
  for (int y = area.top; y < area.bottom; ++y) {
    std::string row;
    for (int x = area.left; x < area.right; ++x) {
      const plat::COLORREF c = plat::GetPixel(dc, x, y);
      char key = '?';
      for (const Ink& ink : legend) {
        if (ink.color == c) {
          key = ink.key;
          break;
        }
      }
      row += key;
    }
    rows.push_back(row);
  }
  return rows;
}

inline Rows Render(plat::TBitmap& bitmap, const Legend& legend) {
  return Render(bitmap.Canvas()->Handle(), plat::RECT{0, 0, bitmap.Width(), bitmap.Height()}, legend);
}

// A bitmap of the rows' size painted by the legend (unknown keys: black).
inline std::unique_ptr<plat::TBitmap> Paint(const Rows& rows, const Legend& legend,
                                            plat::TPixelFormat format = plat::pf24bit) {
  auto bitmap = std::make_unique<plat::TBitmap>();
  bitmap->SetPixelFormat(format);
  bitmap->SetSize(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  plat::HDC dc = bitmap->Canvas()->Handle();
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      plat::COLORREF color = 0;
      for (const Ink& ink : legend) {
        if (ink.key == rows[y][x]) color = ink.color;
      }
      plat::SetPixelV(dc, static_cast<int>(x), static_cast<int>(y), color);
    }
  }
  return bitmap;
}

// A bitmap of one colour.
inline std::unique_ptr<plat::TBitmap> Solid(int width, int height, plat::COLORREF color,
                                            plat::TPixelFormat format = plat::pf24bit) {
  return Paint(Rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), 'x')), {{'x', color}}, format);
}

}  // namespace zlk::test

#endif  // ZLK_TESTS_PIXEL_ROWS_H_
