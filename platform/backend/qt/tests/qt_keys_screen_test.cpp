// Text typed on the Qt backend, given to its window as Qt gives it (under
// Xvfb, by scripts/screen-tests.sh; no input method runs there): a key whose
// character no key code names, a key AltGr changes, and an input method's
// commit string each reach the focused edit as their characters.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QString>
#include <QWindow>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plat/controls.h"
#include "plat/dialog.h"
#include "plat/testing/fixture.h"
#include "plat/user.h"

namespace plat::test {
namespace {

// The host window's title; NativeWindowTitled finds the Qt side's window by comparing this UTF-8
// text with each window's title.
constexpr char kTitle[] = "キー入力の試験";

// The host has no behaviour of its own: every message goes to the default procedure.
LRESULT HostProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// Runs the display's events and the window system's queue until `is_done`
// or 5 s have passed (a guard).
bool RunUntil(const std::function<bool()>& is_done) {
  // The deadline is taken on the steady clock, so changes to the wall clock neither shorten nor
  // stretch the 5 s.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  MSG msg;
  while (std::chrono::steady_clock::now() < limit) {
    // Each pass drains Qt's pending events, then every queued window message, then asks `is_done`;
    // between passes it sleeps 10 ms.
    QCoreApplication::processEvents();
    // A null window takes messages for every window of the thread; TranslateMessage turns key-down
    // messages into WM_CHAR before dispatch.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (is_done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Reads into a 256-byte buffer, so at most 255 bytes; the steps here add up to 19 bytes of UTF-8
// (ä 2, ß 2, Ä 2, € 3, @ 1, é 2, 日本 6, a 1).
std::string TextOf(HWND hwnd) {
  char text[256] = {};
  GetWindowText(hwnd, text, sizeof(text));
  return text;
}

// Gives nullptr until a window with that title exists on the Qt side, so RunUntil can poll it.
QWindow* NativeWindowTitled(const char* title) {
  for (QWindow* window : QGuiApplication::allWindows()) {
    if (window->title() == QString::fromUtf8(title)) return window;
  }
  return nullptr;
}

// Builds one QKeyEvent with the text converted from UTF-8 and delivers it at once with sendEvent,
// not through Qt's event queue.
void Send(QWindow* window, QEvent::Type type, int key, const char* text,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(type, key, modifiers, QString::fromUtf8(text));
  QCoreApplication::sendEvent(window, &event);
}

// A press and its release, both with the same key, text and modifiers.
void Press(QWindow* window, int key, const char* text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  Send(window, QEvent::KeyPress, key, text, modifiers);
  Send(window, QEvent::KeyRelease, key, text, modifiers);
}

using QtKeysOnScreen = PlatformTest;

TEST_F(QtKeysOnScreen, TextWithoutAKeyCodeAndInputMethodCommitsReachTheFocusedEdit) {
  WNDCLASSEX wc;
  wc.lpfnWndProc = &HostProc;
  wc.lpszClassName = "QtKeysHost";
  // RegisterClassEx answers 0 when the class cannot be registered.
  ASSERT_NE(RegisterClassEx(&wc), 0);
  HWND host = CreateWindowEx(0, "QtKeysHost", kTitle, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 40, 40, 300, 120,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  HWND edit = CreateWindowEx(0, kEditClass, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 260, 24, host,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  // The edit holds the keyboard focus, so the key and input-method events sent to the top-level
  // QWindow are expected to end up as its text.
  SetFocus(edit);
  QWindow* window = nullptr;
  // `window` is assigned inside the lambda; the wait ends once it is found and also exposed.
  ASSERT_TRUE(RunUntil([&] { return (window = NativeWindowTitled(kTitle)) != nullptr && window->isExposed(); }))
      << "the window is not on the display: run under Xvfb with PLAT_BACKEND=qt";
  ASSERT_EQ(GetFocus(), edit);

  // `name` labels failures through SCOPED_TRACE, `act` sends the events, `typed` is the UTF-8 text
  // the step adds to the edit.
  struct Step {
    const char* name;
    std::function<void()> act;
    std::string typed;
  };
  const std::vector<Step> steps = {
      {"ä, a German keyboard's own key", [&] { Press(window, Qt::Key_Adiaeresis, "ä"); }, "ä"},
      {"ß", [&] { Press(window, Qt::Key_ssharp, "ß"); }, "ß"},
      {"Ä with Shift", [&] {
         // The Shift press itself carries no text; only the letter key sent with ShiftModifier
         // types Ä.
         Send(window, QEvent::KeyPress, Qt::Key_Shift, "");
         Press(window, Qt::Key_Adiaeresis, "Ä", Qt::ShiftModifier);
         Send(window, QEvent::KeyRelease, Qt::Key_Shift, "", Qt::ShiftModifier);
       }, "Ä"},
      {"€ with AltGr held", [&] {
         // AltGr is reported as GroupSwitchModifier; both keys pressed under it add their text, so
         // this step expects the two characters "€@".
         Send(window, QEvent::KeyPress, Qt::Key_AltGr, "");
         Press(window, Qt::Key_E, "€", Qt::GroupSwitchModifier);
         Press(window, Qt::Key_At, "@", Qt::GroupSwitchModifier);
         Send(window, QEvent::KeyRelease, Qt::Key_AltGr, "", Qt::GroupSwitchModifier);
       }, "€@"},
      {"an input method's commit", [&] {
         // The commit carries text with no key event at all, mixing a Latin letter with two CJK
         // characters.
         QInputMethodEvent commit;
         commit.setCommitString(QString::fromUtf8("é日本"));
         QCoreApplication::sendEvent(window, &commit);
       }, "é日本"},
      {"a plain letter still", [&] { Press(window, Qt::Key_A, "a"); }, "a"},
  };
  // Accumulates every step's text: after the first two steps it is "äß", after the fourth "äßÄ€@".
  std::string expected;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    expected += step.typed;
    EXPECT_TRUE(RunUntil([&] { return TextOf(edit) == expected; })) << "the edit holds " << TextOf(edit);
    if (TextOf(edit) != expected) SetWindowText(edit, expected.c_str());  // the next step from what it expects
    // Both ends of the selection go to expected.size(), the byte length of the UTF-8 text, so the
    // caret sits at the end before the next step.
    SendMessage(edit, EM_SETSEL, expected.size(), expected.size());
  }
  // Destroying the host also destroys its child edit.
  DestroyWindow(host);
  UnregisterClass("QtKeysHost", nullptr);
}

}  // namespace
}  // namespace plat::test
