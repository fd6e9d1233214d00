// Helpers of the toolkit's screen tests: where their photographs go, a
// colour as a photograph shows it, and shell commands (xdotool) with their
// exit status.
#ifndef ZLK_TESTS_SCREEN_SUPPORT_H_
#define ZLK_TESTS_SCREEN_SUPPORT_H_

#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "plat/forms/controls.h"
#include "plat/forms/forms.h"
#include "plat/forms/graphics.h"
#include "plat/testing/pixels.h"
#include "plat/user.h"

namespace zlk::test {

// A file of the build tree's picture folder (made when missing).
inline std::string ScreenFile(const std::string& name) {
  const std::string folder = PELRITH_SCREEN_DIR;
  std::system(("mkdir -p '" + folder + "'").c_str());
  return folder + "/" + name;
}

inline uint32_t Pixel(plat::TColor color) {
  return plat::test::ImagePixel(static_cast<plat::COLORREF>(plat::ColorToRGB(color)));
}

// The command's exit status; -1 when it did not end normally.
inline int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the application's loop while real input arrives: on the first tick
// of a 100 ms timer of `window` runs `command` (xdotool) in the shell, then
// ends the loop once `is_done` holds or `limit` has passed. The command's
// exit status.
inline int RunLoopWithShell(plat::TWinControl* window, const std::string& command, const std::function<bool()>& is_done,
                            std::chrono::seconds limit) {
  constexpr plat::UINT_PTR kStepTimer = 77;
  bool is_started = false;
  int status = 0;
  const auto started = std::chrono::steady_clock::now();
  const plat::UINT_PTR hook = window->AddWindowProcHook([&](plat::TMessage& msg) {
    if (msg.Msg != plat::WM_TIMER || msg.WParam != kStepTimer) return false;
    if (!is_started) {
      is_started = true;
      status = Shell(command);
    } else if (is_done() || std::chrono::steady_clock::now() - started > limit) {
      plat::KillTimer(window->Handle(), kStepTimer);
      plat::Application->Terminate();
    }
    return true;
  });
  plat::SetTimer(window->Handle(), kStepTimer, 100, nullptr);
  plat::Application->Run();
  window->RemoveWindowProcHook(hook);
  return status;
}

}  // namespace zlk::test

#endif  // ZLK_TESTS_SCREEN_SUPPORT_H_
