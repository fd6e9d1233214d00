// Window objects: handlers reached from the window's messages, the window's
// own handling behind Default, subclassing, temporary objects, owners and
// the wait cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ctl/dc.h"
#include "plat/ctl/dialog.h"
#include "plat/ctl/wnd.h"
#include "plat/testing.h"

namespace plat {
namespace {

using test::GuiTest;
using test::ModalContext;
using test::SetModalResponder;
using WndTest = GuiTest;

// Formats up to three long arguments into a 128-byte buffer. Every format used in this file takes
// %ld conversions, so each argument must be passed as a long.
std::string Format(const char* format, long a = 0, long b = 0, long c = 0) {
  char text[128];
  std::snprintf(text, sizeof(text), format, a, b, c);
  return text;
}

// Window object that writes one text line to log for each handler it receives, so tests can
// compare the exact order and the decoded arguments. keeps_open makes OnClose skip the default
// close. post_nc_destroys counts PostNcDestroy calls and never deletes the object, which lets
// stack instances outlive their windows.
class RecordingWnd : public CWnd {
 public:
  std::vector<std::string> log;
  bool keeps_open = false;
  int post_nc_destroys = 0;

  int OnCreate(CREATESTRUCT* create) override {
    log.push_back(std::string("Create ") + create->lpszName);
    return CWnd::OnCreate(create);
  }
  void OnDestroy() override {
    log.push_back("Destroy");
    CWnd::OnDestroy();
  }
  void OnClose() override {
    log.push_back("Close");
    if (!keeps_open) CWnd::OnClose();
  }
  void PostNcDestroy() override { ++post_nc_destroys; }
  // Constructing the CPaintDC validates the window, as a later test checks. The logged right and
  // bottom of the paint rectangle show the area to repaint: the whole 200 by 100 client after
  // Invalidate.
  void OnPaint() override {
    CPaintDC dc(this);
    log.push_back(Format("Paint %ld,%ld", dc.m_ps.rcPaint.right, dc.m_ps.rcPaint.bottom));
  }
  void OnSize(UINT type, int cx, int cy) override { log.push_back(Format("Size %ld %ldx%ld", type, cx, cy)); }
  void OnMove(int x, int y) override { log.push_back(Format("Move %ld,%ld", x, y)); }
  void OnTimer(UINT_PTR id) override { log.push_back(Format("Timer %ld", static_cast<long>(id))); }
  void OnHScroll(UINT code, UINT pos, CWnd* bar) override {
    log.push_back(Format("HScroll %ld %ld %ld", code, pos, bar != nullptr));
  }
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override { log.push_back(Format("KeyDown %ld %ld %ld", key, repeat, flags)); }
  void OnChar(UINT ch, UINT, UINT) override { log.push_back(Format("Char %ld", ch)); }
  void OnLButtonDown(UINT flags, CPoint p) override { log.push_back(Format("LDown %ld %ld,%ld", flags, p.x, p.y)); }
  void OnLButtonUp(UINT flags, CPoint p) override { log.push_back(Format("LUp %ld %ld,%ld", flags, p.x, p.y)); }
  void OnRButtonDblClk(UINT flags, CPoint p) override { log.push_back(Format("RDbl %ld %ld,%ld", flags, p.x, p.y)); }
  void OnMouseMove(UINT flags, CPoint p) override { log.push_back(Format("Move* %ld %ld,%ld", flags, p.x, p.y)); }
  BOOL OnMouseWheel(UINT flags, short delta, CPoint p) override {
    log.push_back(Format("Wheel %ld %ld %ld", flags, delta, p.x));
    return TRUE;
  }
  // Returns TRUE only for command 7. Any other id makes OnWndMsg call Default for the message.
  BOOL OnCommand(WPARAM wparam, LPARAM) override {
    log.push_back(Format("Command %ld", static_cast<long>(LOWORD(wparam))));
    return LOWORD(wparam) == 7;
  }
  // Returns 5 rather than TRUE, so the test can see the handler's value come back unchanged as the
  // message result.
  BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message) override {
    log.push_back(Format("SetCursor %ld %ld %ld", wnd == this, hit, message));
    return 5;
  }
};

// A 200 by 100 rectangle at 40,30. The first Size entry after creation reports these same 200x100.
CRect TopRect() { return CRect(40, 30, 240, 130); }

TEST_F(WndTest, MessagesReachTheirHandlersWithDecodedArguments) {
  RecordingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "rec", WS_POPUP | WS_VISIBLE, TopRect(), nullptr, 0));
  // Creation: the object was attached before the first message.
  ASSERT_GE(wnd.log.size(), 2u);
  EXPECT_EQ(wnd.log[0], "Create rec");
  EXPECT_EQ(wnd.log[1], "Size 0 200x100");
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);

  struct Case {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    const char* expected;
    LRESULT expected_result;
  };
  // Worked decodings: MK_LBUTTON with MK_SHIFT gives flags 5, and x 0xFFFF reads signed as -1. The
  // HScroll case gives code 5 and position 300, with 0 because lparam names no bar. KeyDown splits
  // lparam into repeat 3 and flags 0x1E, that is 30. The wheel delta reads signed as -120, and
  // OnMouseWheel's TRUE comes back as 1. Command 7 is handled, so its result stays 0.
  const Case cases[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(3, 4), "LDown 5 3,4", 0},
      {WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(0xFFFF, 9), "RDbl 2 -1,9", 0},
      {WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(-5), 7), "Move -5,7", 0},
      {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 300), 0, "HScroll 5 300 0", 0},
      {WM_KEYDOWN, 'A', MAKELPARAM(3, 0x1E), "KeyDown 65 3 30", 0},
      {WM_CHAR, 0x3042, 1, "Char 12354", 0},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), MAKELPARAM(100, 50), "Wheel 8 -120 100", 1},
      {WM_COMMAND, 7, 0, "Command 7", 0},
      {WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "SetCursor 0 1 512", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    wnd.log.clear();
    EXPECT_EQ(wnd.SendMessage(c.message, c.wparam, c.lparam), c.expected_result);
    ASSERT_EQ(wnd.log.size(), 1u);
    EXPECT_EQ(wnd.log[0], c.expected);
  }
  // WM_SETCURSOR names the window under the pointer.
  wnd.log.clear();
  // Passing the window's own handle makes FromHandle give this object, so the first field is 1.
  // WM_LBUTTONDOWN appears as 513.
  wnd.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd.m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(wnd.log, std::vector<std::string>{"SetCursor 1 1 513"});
}

TEST_F(WndTest, QueuedInputTimersPaintAndPostedMessagesArrive) {
  RecordingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "rec", WS_POPUP | WS_VISIBLE, TopRect(), nullptr, 0));
  // The first Pump drains the messages left from creation, so the log starts empty.
  test::Pump();
  wnd.log.clear();

  // The click also causes mouse-move and set-cursor messages. The filter below drops their entries
  // to keep the list stable.
  test::Click(wnd.m_hWnd, POINT{12, 13});
  // A 50 ms timer over 120 ms fires twice. After KillTimer the next 120 ms add no Timer entry.
  wnd.SetTimer(3, 50);
  test::AdvanceTime(120);
  wnd.KillTimer(3);
  test::AdvanceTime(120);
  // The posted command and the invalidation are handled on the next Pump, command first, with
  // paint last.
  wnd.PostMessage(WM_COMMAND, 9);
  wnd.Invalidate();
  test::Pump();
  std::vector<std::string> seen;
  for (const std::string& entry : wnd.log) {
    if (entry.rfind("Move*", 0) != 0 && entry.rfind("SetCursor", 0) != 0) seen.push_back(entry);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"LDown 1 12,13", "LUp 0 12,13", "Timer 3", "Timer 3", "Command 9",
                                            "Paint 200,100"}));
  // CPaintDC validated the window: nothing more to paint.
  wnd.log.clear();
  test::Pump();
  EXPECT_TRUE(wnd.log.empty());
}

TEST_F(WndTest, DefaultRunsTheWindowsOwnHandling) {
  // The default close destroys the window; the object is detached and told.
  RecordingWnd closing;
  ASSERT_TRUE(closing.CreateEx(0, nullptr, "a", WS_POPUP, TopRect(), nullptr, 0));
  HWND hwnd = closing.m_hWnd;
  closing.SendMessage(WM_CLOSE);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(closing.m_hWnd, nullptr);
  EXPECT_EQ(closing.post_nc_destroys, 1);
  // Destroy is the last entry: OnNcDestroy and PostNcDestroy log nothing.
  EXPECT_EQ(closing.log.back(), "Destroy");
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);

  // A handler that does not call the default keeps the window.
  RecordingWnd staying;
  staying.keeps_open = true;
  ASSERT_TRUE(staying.CreateEx(0, nullptr, "b", WS_POPUP, TopRect(), nullptr, 0));
  staying.SendMessage(WM_CLOSE);
  EXPECT_TRUE(IsWindow(staying.m_hWnd));
  // Its destructor destroys it.
}

TEST_F(WndTest, AWindowObjectMayDeleteItselfAfterItsLastMessage) {
  struct SelfDeleting : CWnd {
    explicit SelfDeleting(int* deleted) : deleted_(deleted) {}
    ~SelfDeleting() override { ++*deleted_; }
    // The object deletes itself from its last message. Route touches nothing after PostNcDestroy,
    // so this delete is the last use of the object.
    void PostNcDestroy() override { delete this; }
    int* deleted_;
  };
  int deleted = 0;
  auto* wnd = new SelfDeleting(&deleted);
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "self", WS_POPUP, TopRect(), nullptr, 0));
  // A child object of its own goes with it.
  RecordingWnd child;
  // Create adds WS_CHILD, so the window is a child with id 5 under wnd.
  ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 10, 10), wnd, 5));
  EXPECT_EQ(wnd->GetDlgItem(5), &child);
  EXPECT_EQ(child.GetParent(), wnd);
  // Destroying the parent also destroys the child window. The child's object is detached by its
  // own last message and, being on the stack, is not deleted.
  wnd->DestroyWindow();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(child.m_hWnd, nullptr);
  EXPECT_EQ(child.post_nc_destroys, 1);
}

// A window class that is not the framework's: it answers WM_USER + 1 with
// 42 and counts the left-button downs it sees.
int g_foreign_downs = 0;
// Window procedure of a class the framework did not register. It answers WM_USER + 1 with 42,
// which shows when a message reached it.
LRESULT ForeignProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER + 1) return 42;
  if (message == WM_LBUTTONDOWN) ++g_foreign_downs;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// Registers the foreign class for the life of the object and unregisters it in the destructor, so
// each test that needs the class owns it.
class ForeignClass {
 public:
  ForeignClass() {
    WNDCLASSEX wc;
    wc.lpfnWndProc = &ForeignProc;
    wc.lpszClassName = "WndTestForeign";
    RegisterClassEx(&wc);
  }
  ~ForeignClass() { UnregisterClass("WndTestForeign", nullptr); }
};

// Counts left-button downs into the int passed as reference data, then passes every message on
// down the chain.
LRESULT OtherHook(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR ref_data) {
  if (message == WM_LBUTTONDOWN) ++*reinterpret_cast<int*>(ref_data);
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

TEST_F(WndTest, SubclassingRoutesAWindowOfAnotherClassAndUnsubclassingStops) {
  ForeignClass foreign;
  g_foreign_downs = 0;
  HWND hwnd = CreateWindowEx(0, "WndTestForeign", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  RecordingWnd wnd;
  ASSERT_TRUE(wnd.SubclassWindow(hwnd));
  // One object per window, one window per object, live windows only.
  RecordingWnd second;
  EXPECT_FALSE(second.SubclassWindow(hwnd));
  EXPECT_FALSE(wnd.SubclassWindow(hwnd));
  // A handle with no window behind it is refused, just like a window that already has an object,
  // or an object that already has a window.
  EXPECT_FALSE(second.SubclassWindow(HandleFromId<HWND>(0x00FFFFF0)));

  // A hook installed later stays in the chain when ours goes.
  int other_downs = 0;
  // The test expects this later hook to see the click even though our handler stops it. It
  // therefore runs before ours in the chain.
  ASSERT_TRUE(SetWindowSubclass(hwnd, &OtherHook, 1, reinterpret_cast<DWORD_PTR>(&other_downs)));

  SendMessage(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2));
  // The handler ran; it did not call the default, so the window's procedure did not see it.
  EXPECT_EQ(wnd.log, std::vector<std::string>{"LDown 0 1,2"});
  EXPECT_EQ(g_foreign_downs, 0);
  EXPECT_EQ(other_downs, 1);
  // Unhandled messages go on to the window's own procedure.
  EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 0, 0), 42);

  // UnsubclassWindow removes the hook and the map entry and returns the handle.
  EXPECT_EQ(wnd.UnsubclassWindow(), hwnd);
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  wnd.log.clear();
  SendMessage(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 2));
  EXPECT_TRUE(wnd.log.empty());
  EXPECT_EQ(g_foreign_downs, 1);
  EXPECT_EQ(other_downs, 2);
  // A second UnsubclassWindow finds no hook and returns nullptr.
  EXPECT_EQ(wnd.UnsubclassWindow(), nullptr);
  RemoveWindowSubclass(hwnd, &OtherHook, 1);

  // Subclassed again, the window's destruction detaches the object.
  ASSERT_TRUE(second.SubclassWindow(hwnd));
  DestroyWindow(hwnd);
  EXPECT_EQ(second.m_hWnd, nullptr);
  EXPECT_EQ(second.post_nc_destroys, 1);
}

// With a class that is not the framework's, CreateEx makes the window normally and subclasses it
// afterwards. The object therefore misses the creation messages but gets every later one.
TEST_F(WndTest, CreatingOverAnotherClassSubclassesTheNewWindow) {
  ForeignClass foreign;
  g_foreign_downs = 0;
  RecordingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, "WndTestForeign", "", WS_POPUP, TopRect(), nullptr, 0));
  EXPECT_EQ(wnd.SendMessage(WM_USER + 1), 42);
  wnd.SendMessage(WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(wnd.log.back(), "LDown 0 0,0");
  EXPECT_EQ(g_foreign_downs, 0);
  EXPECT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST_F(WndTest, TemporaryObjectsAndSafeOwners) {
  // The class is the framework's, but no CreateEx has an object pending, so FrameworkProc finds no
  // object and the window gets only the default handling.
  HWND raw = CreateWindowEx(0, CWnd::RegisterWindowClass(0), "", WS_POPUP, 0, 0, 80, 80, nullptr, nullptr, nullptr,
                            nullptr);
  ASSERT_NE(raw, nullptr);
  HWND raw_child = CreateWindowEx(0, CWnd::RegisterWindowClass(0), "", WS_CHILD, 0, 0, 8, 8, raw,
                                  reinterpret_cast<HMENU>(3), nullptr, nullptr);
  // FromHandle makes a temporary object on first request and returns the same one on a repeat. It
  // never enters the permanent map.
  CWnd* temporary = CWnd::FromHandle(raw);
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(temporary->m_hWnd, raw);
  EXPECT_EQ(CWnd::FromHandle(raw), temporary);
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  EXPECT_EQ(temporary->GetDlgItem(3)->m_hWnd, raw_child);
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

  // The owner of a pop-up is the top-level window, never a child.
  CWnd* child = CWnd::FromHandle(raw_child);
  EXPECT_EQ(CWnd::GetSafeOwner(child)->m_hWnd, raw);
  EXPECT_EQ(CWnd::GetSafeOwner(nullptr), nullptr);
  // With no parent given, the main window is used. Even though the main window is the child, its
  // root, raw, is returned.
  CWnd::SetMainWnd(child);
  EXPECT_EQ(CWnd::GetSafeOwnerHwnd(nullptr), raw);
  CWnd::SetMainWnd(nullptr);

  // A temporary object never destroys its window; a dead window has none.
  CWnd::DeleteTempMap();
  EXPECT_TRUE(IsWindow(raw));
  DestroyWindow(raw);
  // A handle whose window is gone maps to no object at all.
  EXPECT_EQ(CWnd::FromHandle(raw), nullptr);
}

TEST_F(WndTest, PreTranslationOffersInputToTheWindowAndItsParents) {
  struct ArrowTaker : CWnd {
    BOOL PreTranslateMessage(MSG* msg) override {
      return msg->message == WM_KEYDOWN && msg->wParam == VK_LEFT ? TRUE : FALSE;
    }
  };
  ArrowTaker parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, TopRect(), nullptr, 0));
  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1));
  struct Case {
    UINT key;
    HWND stop;
    BOOL expected;
  };
  // The walk offers the message to child, then parent, and stops after the window equal to stop.
  // With stop at the child, the parent is never asked. With stop at the parent, the parent is
  // still asked before the walk stops.
  const Case cases[] = {
      {VK_LEFT, nullptr, TRUE},           // the parent takes it
      {VK_RIGHT, nullptr, FALSE},         // nobody does
      {VK_LEFT, child.m_hWnd, FALSE},     // the walk stops below the parent
      {VK_LEFT, parent.m_hWnd, TRUE},
  };
  for (const Case& c : cases) {
    MSG msg;
    msg.hwnd = child.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = c.key;
    EXPECT_EQ(CWnd::WalkPreTranslateTree(c.stop, &msg), c.expected) << c.key;
  }
}

// The window system's modal loops (a dialog box, RunModalLoop) offer every
// message to the windows' pre-translation before they dispatch it, as a
// host's own loop does: a taken key never reaches the window, another one does.
TEST_F(WndTest, ModalLoopsOfferEachKeyToPreTranslationFirst) {
  struct ArrowTaker : CWnd {
    BOOL PreTranslateMessage(MSG* msg) override {
      if (msg->message != WM_KEYDOWN) return FALSE;
      offered.push_back(static_cast<UINT>(msg->wParam));
      return msg->wParam == VK_LEFT ? TRUE : FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
      if (message == WM_KEYDOWN) dispatched.push_back(static_cast<UINT>(wparam));
      return CWnd::WindowProc(message, wparam, lparam);
    }
    std::vector<UINT> offered;
    std::vector<UINT> dispatched;
  };
  // Inside the modal window: a child that takes the left arrow; the arrow
  // and the key A sent to it, then the loop ended by a click on Cancel.
  const auto send_keys = [](ArrowTaker& taker, ModalContext& context) {
    // The responder may be called again once the child exists. That call only cancels.
    if (taker.m_hWnd != nullptr) return context.Cancel();
    CWnd* modal = CWnd::FromHandle(context.modal());
    ASSERT_TRUE(taker.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), modal, 7));
    // Posted rather than sent, so the keys pass through the modal loop, which offers them to
    // pre-translation before dispatch.
    PostMessage(taker.m_hWnd, WM_KEYDOWN, VK_LEFT, 1);
    PostMessage(taker.m_hWnd, WM_KEYDOWN, 'A', 1);
    context.Cancel();
  };

  static const DialogTemplate empty{.cx = 100, .cy = 50, .title = "Modal", .items = {}};
  ArrowTaker in_dialog;
  SetModalResponder([&](ModalContext& context) { send_keys(in_dialog, context); });
  CDialog dialog(&empty);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Both keys were offered, but the left arrow was taken, so only 'A' reached the window
  // procedure.
  EXPECT_EQ(in_dialog.offered, (std::vector<UINT>{VK_LEFT, 'A'}));
  EXPECT_EQ(in_dialog.dispatched, (std::vector<UINT>{'A'}));

  ArrowTaker in_loop;
  SetModalResponder([&](ModalContext& context) { send_keys(in_loop, context); });
  CWnd modal;
  ASSERT_TRUE(modal.CreateEx(0, nullptr, "Modal", WS_POPUP | WS_VISIBLE, TopRect(), nullptr, 0));
  // The third argument is the loop's condition. Here it becomes true once 'A' has been dispatched.
  EXPECT_TRUE(RunModalLoop(modal.m_hWnd, nullptr, [&] { return !in_loop.dispatched.empty(); }));
  EXPECT_EQ(in_loop.offered, (std::vector<UINT>{VK_LEFT, 'A'}));
  EXPECT_EQ(in_loop.dispatched, (std::vector<UINT>{'A'}));
  // Clearing the responder keeps later tests from calling into the lambda that captures in_loop.
  SetModalResponder(nullptr);
  in_loop.DestroyWindow();
  modal.DestroyWindow();
}

TEST_F(WndTest, WaitCursorNestsAndHoldsOverFrameworkWindows) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, TopRect(), nullptr, 0));
  HCURSOR arrow = LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW));
  HCURSOR wait = LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT));
  // The arrow is the cursor the first wait saves and the last wait restores.
  SetCursor(arrow);
  {
    CWaitCursor outer;
    EXPECT_EQ(GetCursor(), wait);
    {
      // A nested wait does not save a new cursor. Restore puts the wait cursor back after
      // SetCursor(arrow) changed it.
      CWaitCursor inner;
      SetCursor(arrow);
      inner.Restore();
      EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_TRUE(CWaitCursor::IsWaiting());
    // During a wait, OnSetCursor over the client area sets the wait cursor and returns TRUE.
    EXPECT_EQ(wnd.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), wait);
  }
  EXPECT_FALSE(CWaitCursor::IsWaiting());
  // The outer destructor ends the last wait and restores the arrow saved at the start.
  EXPECT_EQ(GetCursor(), arrow);
  // Without a wait, the class cursor comes back through the window's own handling.
  SetCursor(nullptr);
  wnd.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
}  // namespace plat
