// A person's actions on a real screen, given from outside as shell commands
// (xdotool) while the application's loop runs: each command once the one
// before it has taken effect.
#ifndef PLAT_TESTING_SHELL_STEPS_H_
#define PLAT_TESTING_SHELL_STEPS_H_

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "plat/forms/controls.h"
#include "plat/forms/forms.h"
#include "plat/user.h"

namespace plat::test {

// The command's exit status; -1 when it did not end normally.
inline int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One action of a person (an xdotool command) and the test of its effect.
struct ShellStep {
  std::string command;
  std::function<bool()> is_done;
};

// Runs the application's loop while real input arrives: on the ticks of a
// 100 ms timer of `window` runs each step's command in the shell, each once
// the step before it has taken effect, and ends the loop once the last one
// has, or when `limit` has passed (a guard, not a measure: the steps wait
// for effects, not for time). The exit status of the first command that
// failed, else 0.
inline int RunLoopWithShellSteps(TWinControl* window, const std::vector<ShellStep>& steps,
                                 std::chrono::seconds limit) {
  constexpr UINT_PTR kStepTimer = 77;
  size_t next = 0;          // the step whose command runs next
  bool is_waiting = false;  // the command of step `next` ran, its effect is awaited
  int status = 0;
  const auto started = std::chrono::steady_clock::now();
  const UINT_PTR hook = window->AddWindowProcHook([&](TMessage& msg) {
    if (msg.Msg != WM_TIMER || msg.WParam != kStepTimer) return false;
    if (is_waiting && steps[next].is_done()) {
      is_waiting = false;
      ++next;
    }
    const bool is_over = std::chrono::steady_clock::now() - started > limit;
    if (next == steps.size() || is_over) {
      KillTimer(window->Handle(), kStepTimer);
      Application->Terminate();
    } else if (!is_waiting) {
      is_waiting = true;
      const int step_status = Shell(steps[next].command);
      if (status == 0) status = step_status;
    }
    return true;
  });
  SetTimer(window->Handle(), kStepTimer, 100, nullptr);
  Application->Run();
  window->RemoveWindowProcHook(hook);
  return status;
}

// The same for one command.
inline int RunLoopWithShell(TWinControl* window, const std::string& command, const std::function<bool()>& is_done,
                            std::chrono::seconds limit) {
  return RunLoopWithShellSteps(window, {ShellStep{command, is_done}}, limit);
}

}  // namespace plat::test

#endif  // PLAT_TESTING_SHELL_STEPS_H_
