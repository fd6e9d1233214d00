// The process's master list of font families and the two kind icons, made
// on first use and freed at the library's shutdown.
#ifndef COMPONENTS_FONTS_FONT_FAMILY_LIST_H_
#define COMPONENTS_FONTS_FONT_FAMILY_LIST_H_

#include "plat/forms/bitmap.h"

namespace components {

// "TrueTypeIcon" and "DeviceTypeIcon", for the exclusive-or copy mode.
plat::TBitmap* TrueTypeIcon();
plat::TBitmap* DeviceTypeIcon();
void ReleaseFontFamilyList();

}  // namespace components

#endif  // COMPONENTS_FONTS_FONT_FAMILY_LIST_H_
