// The queue: retrieval order, dead windows, WM_QUIT through nested loops,
// wake-ups from worker threads and the restricted loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "plat/dialog.h"
#include "plat/last_error.h"
#include "plat/testing.h"
#include "plat/user.h"
#include "user/tests/recorder.h"

namespace plat::test {
namespace {

using QueueTest = WindowTest;

constexpr UINT kPosted = WM_USER + 1;

enum class Source { kPosted, kInput, kQuit, kPaint, kTimer };

TEST_F(QueueTest, RetrievalOrderDoesNotDependOnArrival) {
  const std::vector<std::vector<Source>> arrivals = {
      {Source::kPosted, Source::kInput, Source::kQuit, Source::kPaint, Source::kTimer},
      {Source::kTimer, Source::kPaint, Source::kQuit, Source::kInput, Source::kPosted},
      {Source::kPaint, Source::kTimer, Source::kPosted, Source::kQuit, Source::kInput},
      {Source::kQuit, Source::kPosted, Source::kTimer, Source::kInput, Source::kPaint},
  };
  for (const auto& arrival : arrivals) {
    SCOPED_TRACE(static_cast<int>(arrival.front()));
    const HWND parent = Recorder::Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 210, 160});
    const HWND child = Recorder::Create(WS_CHILD | WS_VISIBLE, RECT{5, 5, 55, 55}, parent);
    SetFocus(parent);
    Pump();
    for (Source source : arrival) {
      switch (source) {
        case Source::kPosted: PostMessage(parent, kPosted, 0, 0); break;
        case Source::kInput: {
          backend::InputEvent key;
          key.kind = backend::EventKind::kKeyDown;
          key.virtual_key = 'A';
          Inject(key);
          break;
        }
        case Source::kQuit: PostQuitMessage(3); break;
        case Source::kPaint:
          // The child is invalidated first; its parent still paints first.
          InvalidateRect(child, nullptr, TRUE);
          InvalidateRect(parent, nullptr, TRUE);
          break;
        case Source::kTimer:
          SetTimer(parent, 1, 10, nullptr);
          GuiClock().Advance(10);
          break;
      }
    }
    std::vector<std::pair<HWND, UINT>> order;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      order.emplace_back(msg.hwnd, msg.message);
      if (msg.message == WM_TIMER) KillTimer(parent, 1);
      DispatchMessage(&msg);
    }
    const std::vector<std::pair<HWND, UINT>> expected = {{parent, kPosted},   {parent, WM_KEYDOWN}, {nullptr, WM_QUIT},
                                                         {parent, WM_PAINT},  {child, WM_PAINT},    {parent, WM_TIMER}};
    EXPECT_EQ(order, expected);
    KeyUp('A');
    DestroyWindow(parent);
  }
}

TEST_F(QueueTest, MessagesForDeadWindowsAreDropped) {
  const HWND hwnd = Recorder::Create(WS_OVERLAPPED, RECT{0, 0, 100, 100});
  PostMessage(hwnd, kPosted, 1, 0);
  DestroyWindow(hwnd);
  EXPECT_FALSE(PostMessage(hwnd, kPosted, 2, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessage(hwnd, kPosted, 3, 0), 0);
  Recorder::Log().clear();
  Pump();
  EXPECT_TRUE(Recorder::Only({kPosted}).empty());
}

TEST_F(QueueTest, QuitInsideModalLoopEndsItAndReachesTheOuterLoop) {
  const HWND owner = Recorder::Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200});
  const HWND modal = Recorder::Create(WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{50, 50, 150, 120}, owner);
  SetIdleScript({[] { PostQuitMessage(7); }});
  EXPECT_FALSE(RunModalLoop(modal, owner, [] { return false; }));
  EXPECT_TRUE(IsWindowEnabled(owner));
  MSG msg;
  EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.wParam, 7u);

  // A modal window destroyed from outside its loop ends the loop too.
  SetIdleScript({[modal] { DestroyWindow(modal); }});
  EXPECT_FALSE(RunModalLoop(modal, owner, [] { return false; }));
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(GetJournal().empty());
  DestroyWindow(owner);
}

TEST_F(QueueTest, DefaultModalResponsePressesTheDefaultButtonAndIsJournalled) {
  const HWND modal = Recorder::Create(WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{50, 50, 150, 120});
  SetWindowText(modal, "Ask");
  int pressed = 0;
  Recorder::Handlers()[modal] = [&](HWND, UINT message, WPARAM wparam, LPARAM, LRESULT*) {
    if (message == WM_COMMAND) pressed = LOWORD(wparam);
    return false;
  };
  EXPECT_TRUE(RunModalLoop(modal, nullptr, [&] { return pressed != 0; }));
  EXPECT_EQ(pressed, IDOK);
  EXPECT_EQ(GetJournal(), (std::vector<JournalEntry>{{"modal", "Ask: pressed 1"}}));
  DestroyWindow(modal);
}

TEST_F(QueueTest, WorkerPostWakesBlockedLoops) {
  const HWND hwnd = Recorder::Create(WS_OVERLAPPED, RECT{0, 0, 100, 100});
  const auto post_later = [hwnd](UINT message) {
    return std::thread([hwnd, message] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      PostMessage(hwnd, message, 0, 0);
    });
  };
  std::thread first = post_later(kPosted);
  MSG msg;
  ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, kPosted);
  first.join();

  bool is_done = false;
  Recorder::Handlers()[hwnd] = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message == kPosted + 1) is_done = true;
    return false;
  };
  std::thread second = post_later(kPosted + 1);
  EXPECT_TRUE(RunRestrictedLoop([&] { return is_done; }));
  second.join();
  DestroyWindow(hwnd);
}

TEST_F(QueueTest, SendFromAnotherThreadFailsWithoutCallingTheWindow) {
  const HWND hwnd = Recorder::Create(WS_OVERLAPPED, RECT{0, 0, 100, 100});
  LRESULT result = -1;
  DWORD error = 0;
  std::thread worker([&] {
    result = SendMessage(hwnd, kPosted, 0, 0);
    error = GetLastError();
  });
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
  EXPECT_TRUE(Recorder::Only({kPosted}).empty());
  DestroyWindow(hwnd);
}

TEST_F(QueueTest, RestrictedLoopPaintsButDropsInput) {
  const HWND hwnd = Recorder::Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 150});
  Pump();
  Recorder::Log().clear();
  InvalidateRect(hwnd, nullptr, TRUE);
  std::atomic<bool> is_done{false};
  std::thread worker([&] {
    backend::InputEvent press;
    press.kind = backend::EventKind::kMouseDown;
    press.window = hwnd;
    press.screen = POINT{100, 100};
    PostInputEvent(press);
    press.kind = backend::EventKind::kMouseUp;
    PostInputEvent(press);
    backend::InputEvent key;
    key.kind = backend::EventKind::kKeyDown;
    key.virtual_key = VK_RETURN;
    PostInputEvent(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    is_done = true;
    PostMessage(hwnd, kPosted, 0, 0);
  });
  EXPECT_TRUE(RunRestrictedLoop([&] { return is_done.load(); }));
  worker.join();
  Pump();
  EXPECT_TRUE(Recorder::Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_MOUSEACTIVATE}).empty());
  EXPECT_FALSE(Recorder::Only({WM_PAINT}).empty());
  KeyUp(VK_RETURN);
  DestroyWindow(hwnd);
}

// A window manager's close of a window that waits in a restricted loop
// (asked twice, also from a loop inside it) is neither dropped nor acted on
// inside the call the loops wait for: the window is asked once, after them.
TEST_F(QueueTest, ACloseFromTheSystemDuringARestrictedLoopIsAskedAfterIt) {
  for (const int loops : {1, 2}) {
    SCOPED_TRACE(loops);
    const HWND hwnd = Recorder::Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 150});
    Pump();
    const auto ask_to_close = [hwnd] {
      backend::InputEvent close;
      close.kind = backend::EventKind::kCloseRequested;
      close.window = hwnd;
      PostInputEvent(close);
    };
    int depth = 0;
    std::vector<int> asked_at_depth;
    std::atomic<bool> is_inner_done{false};
    // Each loop waits for a worker that asks to close; with two, the outer
    // worker has the window open the inner loop (kPosted + 1) and waits for it.
    std::function<void(int)> wait = [&](int level) {
      ++depth;
      std::atomic<bool> is_done{false};
      std::thread worker([&] {
        ask_to_close();
        if (level < loops) {
          PostMessage(hwnd, kPosted + 1, 0, 0);
          while (!is_inner_done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ask_to_close();
        is_done = true;
        PostMessage(hwnd, kPosted, 0, 0);
      });
      EXPECT_TRUE(RunRestrictedLoop([&] { return is_done.load(); }));
      worker.join();
      --depth;
    };
    Recorder::Handlers()[hwnd] = [&](HWND, UINT message, WPARAM wparam, LPARAM, LRESULT* result) {
      if (message == kPosted + 1) {
        wait(2);
        is_inner_done = true;
        return true;
      }
      if (message != WM_SYSCOMMAND || (wparam & 0xFFF0) != SC_CLOSE) return false;
      asked_at_depth.push_back(depth);
      *result = 0;  // kept open: a form's close query may say no
      return true;
    };
    wait(1);
    Pump();
    EXPECT_EQ(asked_at_depth, std::vector<int>{0});
    Recorder::Handlers().erase(hwnd);
    DestroyWindow(hwnd);
  }
}

// A move to `client` of `hwnd`, a press and a release there, queued and not
// pumped: a click that waits while the program is busy.
void QueueClick(HWND hwnd, POINT client) {
  backend::InputEvent event;
  event.window = GetAncestor(hwnd, GA_ROOT);
  event.screen = client;
  ClientToScreen(hwnd, &event.screen);
  for (const auto kind : {backend::EventKind::kMouseMove, backend::EventKind::kMouseDown, backend::EventKind::kMouseUp}) {
    event.kind = kind;
    Inject(event);
  }
}

// A click whose handler waits for a worker in a restricted loop, with a
// second click and a key already queued behind it (two quick clicks that
// arrive together): neither the loop nor the loop after it hands them to
// their window; input given later is taken again.
TEST_F(QueueTest, InputQueuedBeforeARestrictedLoopNeverReachesItsWindow) {
  const HWND top = Recorder::Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200});
  const HWND busy = Recorder::Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 60}, top);
  const HWND other = Recorder::Create(WS_CHILD | WS_VISIBLE, RECT{150, 10, 250, 60}, top);
  SetFocus(other);
  Pump();
  bool has_waited = false;
  Recorder::Handlers()[busy] = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message != WM_LBUTTONUP) return false;
    std::atomic<bool> is_done{false};
    std::thread worker([&] {
      is_done = true;
      PostMessage(top, kPosted, 0, 0);
    });
    has_waited = RunRestrictedLoop([&] { return is_done.load(); }) != FALSE;
    worker.join();
    return true;
  };
  Recorder::Log().clear();
  QueueClick(busy, POINT{20, 20});
  QueueClick(other, POINT{20, 20});
  backend::InputEvent key;
  key.kind = backend::EventKind::kKeyDown;
  key.virtual_key = 'X';
  key.text = "x";
  Inject(key);
  key.kind = backend::EventKind::kKeyUp;
  key.text.clear();
  Inject(key);
  Pump();
  EXPECT_TRUE(has_waited);
  const auto other_got = [&](std::initializer_list<UINT> messages) {
    size_t count = 0;
    for (const Seen& seen : Recorder::Only(messages)) count += seen.hwnd == other ? 1 : 0;
    return count;
  };
  EXPECT_EQ(other_got({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP, WM_CHAR}), 0u);
  Click(other, POINT{20, 20});
  EXPECT_EQ(other_got({WM_LBUTTONDOWN}), 1u);
  DestroyWindow(top);
}

// A message box opened while a restricted loop waits (a handler of the
// worker's message asks the user) is answered by a click on its button; a
// click on another window meanwhile reaches nothing.
TEST_F(QueueTest, AMessageBoxInsideARestrictedLoopTakesItsOwnClicks) {
  const HWND top = Recorder::Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200});
  const HWND bystander = Recorder::Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{500, 300, 700, 500});
  Pump();
  int answer = 0;
  Recorder::Handlers()[top] = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message != kPosted) return false;
    answer = MessageBox(top, "Go on?", "Busy", MB_OKCANCEL);
    return true;
  };
  // The user, once the box waits: a click beside it, then one on its OK button.
  bool has_clicked = false;
  SetIdleScript({[&] {
    const HWND box = GetActiveWindow();
    const HWND ok = GetDlgItem(box, IDOK);
    if (ok == nullptr) return;
    has_clicked = true;
    RECT button{};
    GetClientRect(ok, &button);
    QueueClick(bystander, POINT{50, 50});
    QueueClick(ok, POINT{button.right / 2, button.bottom / 2});
  }});
  Recorder::Log().clear();
  PostMessage(top, kPosted, 0, 0);  // as the worker's message arrives
  EXPECT_TRUE(RunRestrictedLoop([&] { return answer != 0; }));
  EXPECT_TRUE(has_clicked);
  EXPECT_EQ(answer, IDOK);
  for (const Seen& seen : Recorder::Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEACTIVATE})) {
    EXPECT_NE(seen.hwnd, bystander);
  }
  DestroyWindow(bystander);
  DestroyWindow(top);
}

TEST_F(QueueTest, RegisteredMessagesAreStableAndCaseInsensitive) {
  const UINT first = RegisterWindowMessage("Qrvc_Thumb_SelChangeMsg");
  EXPECT_GE(first, kFirstRegisteredMessage);
  EXPECT_EQ(RegisterWindowMessage("QRVC_THUMB_SELCHANGEMSG"), first);
  EXPECT_NE(RegisterWindowMessage("Qrvc_Thumb_ItemDblclkMsg"), first);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(QueueTest, TranslateMessagePostsTheAttachedCharacters) {
  const HWND hwnd = Recorder::Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 150});
  SetFocus(hwnd);
  Type("aé日");
  std::vector<WPARAM> chars;
  for (const Seen& seen : Recorder::Only({WM_CHAR})) chars.push_back(seen.wparam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0xE9, 0x65E5}));
  DestroyWindow(hwnd);
}

}  // namespace
}  // namespace plat::test
