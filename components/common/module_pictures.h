// The components' bitmap resources, drawn in code and registered as the
// module's one resource table from the library's start-up to its shutdown:
// "CHECKBOX", "TTFONT" and "DEVICEFONT" (keyed by their bottom-left
// pixel), and "TrueTypeIcon" and "DeviceTypeIcon" (on black, for drawing
// with the exclusive-or copy mode).
#ifndef COMPONENTS_COMMON_MODULE_PICTURES_H_
#define COMPONENTS_COMMON_MODULE_PICTURES_H_

#include <memory>

#include "plat/forms/bitmap.h"

namespace components::ModulePictures {

// Registers the table (start-up).
void Register();
// Withdraws it (shutdown).
void Unregister();
// A new bitmap of the picture `name`; EResNotFound while none is registered.
std::unique_ptr<plat::TBitmap> Load(const char* name);

}  // namespace components::ModulePictures

#endif  // COMPONENTS_COMMON_MODULE_PICTURES_H_
