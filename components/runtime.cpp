// The library's start-up count: the first Init makes the shared resources,
// the last Shutdown frees them, each inside one start of the class library.
#include "components/runtime.h"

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
      Dxfres::Acquire();
    } catch (...) {
      plat::forms::Shutdown();
      throw;
    }
  }
  ++g_start_count;
}

void Shutdown() {
  if (g_start_count == 0) return;
  if (--g_start_count == 0) Dxfres::Release();
  plat::forms::Shutdown();
}

bool IsRunning() { return g_start_count > 0; }

}  // namespace components
