// The hidden window that passes acquisition notifications to its control.
#include "callback_window.h"

#include "plat/acquire/acquire_notify.h"

namespace ondavel {

using namespace plat;

UINT AcqNotifyMessage() {
  static const UINT message = RegisterWindowMessage(kAcquireNotifyMessageName);
  return message;
}

CallbackWindow::~CallbackWindow() {
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CallbackWindow::Create() {
  AcqNotifyMessage();
  if (!RegisterNamedClass(kCallbackWindowName, 0)) return FALSE;
  // A popup with border and system menu, 0 by 0, never shown, id 1000.
  return CreateEx(0, kCallbackWindowName, kCallbackWindowName, WS_POPUP | WS_BORDER | WS_SYSMENU, 0, 0, 0, 0, nullptr,
                  reinterpret_cast<HMENU>(static_cast<intptr_t>(kCallbackWindowId)));
}

LRESULT CallbackWindow::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == AcqNotifyMessage()) {
    if (control_ != nullptr) control_->HandleAcqNotify(lparam);
    return 0;
  }
  return CWnd::WindowProc(message, wparam, lparam);
}

}  // namespace ondavel
