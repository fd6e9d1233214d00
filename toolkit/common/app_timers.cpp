// Application timers for the repeating controls, on ZLKApplication's pool.
#include "common/app_timers.h"

#include <algorithm>

#include "common/texts.h"
#include "plat/forms/exceptions.h"
#include "zlk/application.h"
#include "zlk/timer_pool.h"

namespace zlk {

uint16_t ZLKFitTimerPeriod(int64_t period_ms) {
  constexpr int64_t kStep = TZLKApplication::kPoolMinInterval;
  constexpr int64_t kLargest = 65535 / kStep * kStep;
  // Periods below 1 count as 1, so 0 becomes one 50 ms step; 120 gives (120 + 49) / 50 * 50 = 150;
  // anything above 65500, the largest multiple of the step below 65536, is cut to 65500.
  const int64_t rounded = (std::max<int64_t>(period_ms, 1) + kStep - 1) / kStep * kStep;
  return static_cast<uint16_t>(std::min(rounded, kLargest));
}

uint16_t ZLKTakeTimer(int64_t period_ms, plat::TNotifyEvent handler) {
  // A missing application object yields ident 0, which is refused in the same way as a 0 from
  // AddTimerExt.
  const uint16_t ident = ZLKApplication == nullptr
                             ? 0
                             : ZLKApplication->AddTimerExt(ZLKFitTimerPeriod(period_ms), -1, false, std::move(handler));
  if (ident == 0) ZLKRaise<plat::EOutOfResources>(SNoTimer);
  return ident;
}

void ZLKSetTimer(uint16_t ident, int64_t period_ms, bool is_enabled) {
  // With no application or no timer under this ident, nothing is changed.
  if (ZLKApplication == nullptr) return;
  TZLKTimerItem* item = ZLKApplication->GetTimer(ident);
  if (item == nullptr) return;
  item->SetInterval(ZLKFitTimerPeriod(period_ms));
  item->SetEnabled(is_enabled);
}

void ZLKDropTimer(uint16_t ident) {
  // Ident 0 is what a failed take would have given, so it is skipped.
  if (ident != 0 && ZLKApplication != nullptr) ZLKApplication->RemoveTimer(ident);
}

}  // namespace zlk
