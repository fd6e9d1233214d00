#include "backend/qt/qt_application.h"

#include <xcb/xcb.h>

#include <QGuiApplication>

#include <langinfo.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>

namespace plat::qt {

namespace {

bool started_for_text = false;

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// Qt takes the C library's locale from the environment, and Xlib converts
// window titles through its character set: without a UTF-8 one (the POSIX
// locale of a minimal system, LC_ALL=C) other programs read every Japanese
// title as question marks. The character set is UTF-8 whatever the caller's
// locale; the other categories stay the caller's.
void UseUtf8CharacterSet() {
  if (std::setlocale(LC_ALL, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (const char* all = std::getenv("LC_ALL"); all != nullptr && all[0] != '\0') {
    setenv("LANG", all, 1);
    unsetenv("LC_ALL");
  }
  setenv("LC_CTYPE", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "");
}

void StartApplication() {
  UseUtf8CharacterSet();
  static int argc = 1;
  static char name[] = "plat";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives for the process
}

// Writing to a connection the server has just closed raises SIGPIPE, which
// would end the program; while it lives, this thread holds the signal back,
// and any it raised is taken back so that the dropped connection is only an
// error to try again. One already pending before is left for its owner.
class BrokenPipeHeldBack {
 public:
  BrokenPipeHeldBack() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
  }
  ~BrokenPipeHeldBack() {
    const timespec now{};
    if (!was_pending_) {
      while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  BrokenPipeHeldBack(const BrokenPipeHeldBack&) = delete;
  BrokenPipeHeldBack& operator=(const BrokenPipeHeldBack&) = delete;

 private:
  sigset_t pipe_;
  sigset_t saved_;
  bool was_pending_ = false;
};

// A connection to the display, tried again for over half a second while the
// server drops or refuses it: a server resetting after its last client left
// does so for a moment, and a program started then would find no display.
// A display name that cannot be parsed or names no screen fails at once.
xcb_connection_t* ConnectToDisplay() {
  static constexpr int kPausesMs[] = {10, 20, 40, 80, 160, 320};
  const BrokenPipeHeldBack held_back;
  for (int attempt = 0;; ++attempt) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    if (error == 0) return connection;
    xcb_disconnect(connection);
    if (error != XCB_CONN_ERROR || attempt == static_cast<int>(std::size(kPausesMs))) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPausesMs[attempt]));
  }
}

// Qt ends the process when its platform cannot connect; ask first. The
// probe stays connected until Qt has its own connection, so that the
// server has a client and does not reset in between.
class X11Probe {
 public:
  explicit X11Probe(bool is_wanted) : connection_(is_wanted && IsSet("DISPLAY") ? ConnectToDisplay() : nullptr) {}
  ~X11Probe() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }
  X11Probe(const X11Probe&) = delete;
  X11Probe& operator=(const X11Probe&) = delete;
  bool is_open() const { return connection_ != nullptr; }

 private:
  xcb_connection_t* connection_;
};

}  // namespace

bool EnsureTextApplication() {
  if (QGuiApplication::instance() != nullptr) return true;
  if (!IsSet("QT_QPA_PLATFORM")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    started_for_text = true;
  }
  StartApplication();
  return QGuiApplication::instance() != nullptr;
}

bool EnsureDisplayApplication() {
  if (QGuiApplication::instance() != nullptr) return !started_for_text;
  const bool allow_wayland = std::getenv("PLAT_ALLOW_WAYLAND") != nullptr && std::strcmp(std::getenv("PLAT_ALLOW_WAYLAND"), "1") == 0;
  const bool is_platform_chosen = IsSet("QT_QPA_PLATFORM");
  const std::string platform = is_platform_chosen ? std::getenv("QT_QPA_PLATFORM") : allow_wayland ? "" : "xcb";
  const bool needs_x11 = platform.rfind("xcb", 0) == 0 || (platform.empty() && !IsSet("WAYLAND_DISPLAY"));
  const X11Probe x11(needs_x11);
  if (needs_x11 && !x11.is_open()) return false;
  if (platform.rfind("wayland", 0) == 0 && !IsSet("WAYLAND_DISPLAY")) return false;
  // Named only once the display is known to open: after a refusal, text
  // may still start its offscreen application, which X11 would end.
  if (!is_platform_chosen && !platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  static const char* const kScalingVariables[] = {"QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                                  "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCALE_FACTOR_ROUNDING_POLICY",
                                                  "QT_USE_PHYSICAL_DPI"};
  bool wants_scaling = false;
  for (const char* variable : kScalingVariables) wants_scaling = wants_scaling || IsSet(variable);
  if (!wants_scaling) setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  StartApplication();
  return QGuiApplication::instance() != nullptr;
}

}  // namespace plat::qt
