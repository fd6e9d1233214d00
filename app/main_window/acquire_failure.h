// What the user is told when a method of the auto-acquire control gives
// FALSE: the message that names the cause of the control's error code. The
// scanner's message is kept for failures of the device itself.
#ifndef APP_MAIN_WINDOW_ACQUIRE_FAILURE_H_
#define APP_MAIN_WINDOW_ACQUIRE_FAILURE_H_

#include <cstdint>
#include <string>

namespace quorvel_k {

// The message for `error_code`; "" for a cancel by the user, which needs none.
std::string AcquireFailureMessage(int16_t error_code);
// True for the causes a page's not-saved message leaves untold (a full disk,
// memory running out): they are told after it.
bool IsCauseBeyondNotSaved(int16_t error_code);

}  // namespace quorvel_k

#endif  // APP_MAIN_WINDOW_ACQUIRE_FAILURE_H_
