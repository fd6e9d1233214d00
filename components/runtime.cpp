// The library's start-up count: the first Init registers the module's
// pictures and makes the shared resources, the last Shutdown frees them
// (the font families' master list too, made on first use), each inside one
// start of the class library.
#include "components/runtime.h"

#include "common/module_pictures.h"
#include "fonts/font_family_list.h"
#include "labels/dxf_resources.h"
#include "plat/forms/runtime.h"

namespace components {

namespace {

int g_start_count = 0;

}  // namespace

void Init() {
  plat::forms::Init();
  if (g_start_count == 0) {
    try {
      ModulePictures::Register();
      Dxfres::Acquire();
    } catch (...) {
      ModulePictures::Unregister();
      plat::forms::Shutdown();
      throw;
    }
  }
  ++g_start_count;
}

void Shutdown() {
  if (g_start_count == 0) return;
  if (--g_start_count == 0) {
    ReleaseFontFamilyList();
    Dxfres::Release();
    ModulePictures::Unregister();
  }
  plat::forms::Shutdown();
}

bool IsRunning() { return g_start_count > 0; }

}  // namespace components
