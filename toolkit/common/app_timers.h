// The application timers of the toolkit's repeating controls (spin button,
// graphic buttons, the edit's auto-scroll): a period fitted to the timer
// pool, and a timer taken from ZLKApplication or the out-of-resources error.
#ifndef ZLK_COMMON_APP_TIMERS_H_
#define ZLK_COMMON_APP_TIMERS_H_

#include <cstdint>

#include "plat/forms/object.h"

namespace zlk {

// `period_ms` rounded up to a multiple of the pool's 50 ms and kept within
// the pool's 16-bit interval: the pool refuses any other period, and a sum
// such as interval + 200 must not wrap.
uint16_t ZLKFitTimerPeriod(int64_t period_ms);

// A disabled timer of `period_ms` (fitted) running `handler`; raises
// EOutOfResources with "タイマーを取得できません" when no slot is free.
uint16_t ZLKTakeTimer(int64_t period_ms, plat::TNotifyEvent handler);

// Sets the period (fitted) and the enabled state of a timer ZLKTakeTimer
// gave; an ident without a timer is ignored.
void ZLKSetTimer(uint16_t ident, int64_t period_ms, bool is_enabled);

// Frees a timer ZLKTakeTimer gave (0 is ignored).
void ZLKDropTimer(uint16_t ident);

}  // namespace zlk

#endif  // ZLK_COMMON_APP_TIMERS_H_
