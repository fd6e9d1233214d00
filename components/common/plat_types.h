// The platform's basic window-system types under their short names, for the
// components' sources (public headers spell them plat::).
#ifndef COMPONENTS_COMMON_PLAT_TYPES_H_
#define COMPONENTS_COMMON_PLAT_TYPES_H_

#include "plat/types.h"

namespace components {

using plat::BOOL;
using plat::COLORREF;
using plat::DWORD;
using plat::HDC;
using plat::HFONT;
using plat::HGDIOBJ;
using plat::HPEN;
using plat::HRGN;
using plat::HWND;
using plat::LONG;
using plat::LPARAM;
using plat::LRESULT;
using plat::POINT;
using plat::RECT;
using plat::SIZE;
using plat::UINT;
using plat::WPARAM;

}  // namespace components

#endif  // COMPONENTS_COMMON_PLAT_TYPES_H_
