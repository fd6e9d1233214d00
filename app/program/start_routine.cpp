// Start and end of the program.
#include "program/start_routine.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "components/runtime.h"
#include "main_window/main_form.h"
#include "plat/backend.h"
#include "plat/forms/forms.h"
#include "plat/headless.h"
#include "program/close_on_signal.h"
#include "program/control_modules.h"
#include "program/program_windows.h"
#include "zlk/runtime.h"

namespace quorvel_k {
namespace {

constexpr char kNoDisplay[] =
    "quorvel_k: no display can be opened; to scan without one, run scripts/run.sh --scripted\n";

// The toolkit (which starts the class library) and the components, ended in reverse.
class Runtimes {
 public:
  Runtimes() {
    zlk::Init();
    components::Init();
  }
  ~Runtimes() {
    components::Shutdown();
    zlk::Shutdown();
  }
  Runtimes(const Runtimes&) = delete;
  Runtimes& operator=(const Runtimes&) = delete;
};

// The application's part: the forms in their order, the loop, and an
// exception that reaches this far shown by the application.
void RunApplication() {
  try {
    const ControlModules modules(ControlModuleFolder());
    CreateProgramWindows();
    const CloseOnSignal signals(MainForm1->Handle());
    plat::Application->Run();
  } catch (const std::exception& e) {
    plat::Application->ShowException(e);
  }
}

}  // namespace

int RunProgram() {
  BlockCloseSignals();
  // The display is chosen before anything measures text: a first measurement
  // before any window would leave the process on the headless backend.
  plat::backend::CurrentBackend();
  if (plat::headless::CurrentHeadless() != nullptr) {
    std::fputs(kNoDisplay, stderr);
    return 1;
  }
  const Runtimes runtimes;
  RunApplication();
  return 0;
}

}  // namespace quorvel_k
