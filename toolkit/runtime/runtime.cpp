// The toolkit's start and end; see zlk/runtime.h.
#include "zlk/runtime.h"

#include <mutex>

#include "plat/forms/runtime.h"
#include "plat/forms/typinfo.h"
#include "runtime/resources.h"
#include "zlk/application.h"
#include "zlk/container.h"
#include "zlk/ini_ctrl.h"
#include "zlk/system_info.h"
#include "zlk/timer_pool.h"

namespace zlk {

namespace {

std::mutex g_mutex;
// Counts Init calls not yet matched by Shutdown. Only the first Init and the last matching
// Shutdown do any work. The mutex guards this counter only.
int g_init_count = 0;

void RegisterPublished() {
  plat::RegisterPublishedProperties<TZLKTimerPool, plat::TComponent>({
      plat::MakeProp("MinInterval", &TZLKTimerPool::MinInterval, &TZLKTimerPool::SetMinInterval,
                     int64_t{TZLKTimerPool::kDefaultMinInterval}),
  });
  RegisterIniCtrlProperties();
}

}  // namespace

void Init() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Post-increment means only the call that finds 0 goes on to set everything up. Later calls
    // just add to the count.
    if (g_init_count++ != 0) return;
  }
  // Application and Screen must exist before the application object.
  plat::forms::Init();
  ZLKSIInitFlags();
  RegisterToolkitResources();
  RegisterPublished();
  ZLKApplication = new TZLKApplication(nullptr);
  ZLKContainer = new TZLKContainer(nullptr);
}

void Shutdown() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // An unmatched Shutdown is ignored, so the count never drops below 0.
    if (g_init_count == 0) return;
    if (--g_init_count != 0) return;
  }
  // Teardown runs in reverse order of creation: the container, then the application object, then
  // resources and forms.
  delete ZLKContainer;
  ZLKContainer = nullptr;
  delete ZLKApplication;
  ZLKApplication = nullptr;
  UnregisterToolkitResources();
  plat::forms::Shutdown();
}

bool IsRunning() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_init_count > 0;
}

}  // namespace zlk
