// Messages the program posts to its own windows.
#ifndef APP_COMMON_WINDOW_MESSAGES_H_
#define APP_COMMON_WINDOW_MESSAGES_H_

#include "plat/messages.h"

namespace quorvel_k {

// To the main window, from the thread that takes the termination signals:
// the program must end. Every dialog or message box still open is closed as
// its Cancel closes it, then the main window as its close button closes it.
constexpr plat::UINT kEndForSignal = plat::WM_APP + 1;

}  // namespace quorvel_k

#endif  // APP_COMMON_WINDOW_MESSAGES_H_
