// A termination signal (SIGTERM, SIGINT, SIGHUP) closes the main window the
// way its close button does, so the settings are saved and every module
// shuts down in order; a dialog or message box open at that moment is
// cancelled first, so that none holds the end back. The signals are blocked
// in every thread from the start of the program and taken by one thread that
// waits for them and posts kEndForSignal, the one call another thread may
// make.
#ifndef APP_PROGRAM_CLOSE_ON_SIGNAL_H_
#define APP_PROGRAM_CLOSE_ON_SIGNAL_H_

#include <pthread.h>

#include "plat/types.h"

namespace quorvel_k {

// Blocks the signals in the calling thread and in every thread it starts
// later; call first in main, before any library starts a thread.
void BlockCloseSignals();

class CloseOnSignal {
 public:
  // Starts the thread that posts kEndForSignal to `window` for each signal.
  explicit CloseOnSignal(plat::HWND window);
  // Ends the thread.
  ~CloseOnSignal();
  CloseOnSignal(const CloseOnSignal&) = delete;
  CloseOnSignal& operator=(const CloseOnSignal&) = delete;

 private:
  static void* Wait(void* self);

  plat::HWND window_;
  pthread_t thread_{};
  bool is_running_ = false;
};

}  // namespace quorvel_k

#endif  // APP_PROGRAM_CLOSE_ON_SIGNAL_H_
