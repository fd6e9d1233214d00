// The signal thread: sigwait on the blocked set, kEndForSignal to the window.
// It is ended by a signal of its own after the stop flag is set.
#include "program/close_on_signal.h"

#include <signal.h>

#include <atomic>

#include "common/window_messages.h"
#include "plat/messages.h"
#include "plat/user.h"

namespace quorvel_k {
namespace {

std::atomic<bool> g_is_stopping{false};

sigset_t CloseSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  return signals;
}

}  // namespace

void BlockCloseSignals() {
  const sigset_t signals = CloseSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

CloseOnSignal::CloseOnSignal(plat::HWND window) : window_(window) {
  g_is_stopping = false;
  is_running_ = pthread_create(&thread_, nullptr, &CloseOnSignal::Wait, this) == 0;
}

CloseOnSignal::~CloseOnSignal() {
  if (!is_running_) return;
  g_is_stopping = true;
  pthread_kill(thread_, SIGTERM);
  pthread_join(thread_, nullptr);
}

void* CloseOnSignal::Wait(void* self) {
  const auto* watcher = static_cast<CloseOnSignal*>(self);
  const sigset_t signals = CloseSignals();
  for (;;) {
    int signal_number = 0;
    if (sigwait(&signals, &signal_number) != 0) continue;
    if (g_is_stopping) return nullptr;
    plat::PostMessage(watcher->window_, kEndForSignal, 0, 0);
  }
}

}  // namespace quorvel_k
