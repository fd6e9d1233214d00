// LISTBOX and COMBOBOX: the item messages of both (append with -1, a bad
// index changing nothing, byte lengths of multibyte items), a subclass that
// sees and changes what passes, the drop-down list as a top-level pop-up
// choosing with a click, and the owner-drawn selection field.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "control_host.h"
#include "plat/controls.h"
#include "plat/testing.h"
#include "plat/testing/pixels.h"

namespace plat::test {
namespace {

using ListComboTest = GuiTest;

// Identifier passed to host.Add and to CodesFrom. Tests that add a second control give it
// kControlId + 1, so the two controls keep distinct ids.
constexpr int kControlId = 200;

// The messages of one item interface: a list box's or a combo box's.
struct ItemMessages {
  const char* class_name;
  // Style each control is created with: a vertical bar for the list box, and a drop-down list for
  // the combo box so that it has no edit of its own.
  DWORD style;
  // The codes are filled by position in kListBox and kComboBox below, so their order here must
  // match those initializers; a swapped pair would still compile but send the wrong message.
  UINT add, insert, remove, count, get_text, get_text_len, set_cur_sel, get_cur_sel, find_exact;
  // What the control returns when it refuses a call; the bad-call loop compares every refused
  // result against it.
  LRESULT error;
};

// Aggregate initialized by position: class, style, then the nine message codes in field order,
// then the error value.
const ItemMessages kListBox{kListBoxClass, WS_VSCROLL,       LB_ADDSTRING,  LB_INSERTSTRING,
                            LB_DELETESTRING, LB_GETCOUNT,    LB_GETTEXT,    LB_GETTEXTLEN,
                            LB_SETCURSEL,  LB_GETCURSEL,     LB_FINDSTRINGEXACT, LB_ERR};
const ItemMessages kComboBox{kComboBoxClass, CBS_DROPDOWNLIST, CB_ADDSTRING,  CB_INSERTSTRING,
                             CB_DELETESTRING, CB_GETCOUNT,     CB_GETLBTEXT,  CB_GETLBTEXTLEN,
                             CB_SETCURSEL,  CB_GETCURSEL,      CB_FINDSTRINGEXACT, CB_ERR};

// Hands a C string to SendMessage as LPARAM; the text must stay alive until the call returns.
LPARAM Text(const char* text) { return reinterpret_cast<LPARAM>(text); }

// Reads every item back as text in index order, so whole contents can be compared in one
// expectation.
std::vector<std::string> Items(HWND control, const ItemMessages& messages) {
  std::vector<std::string> items;
  const auto count = SendMessage(control, messages.count, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // Asks for the byte length first and allocates one byte more for the terminator; for "日本語", 9
    // bytes give a 10-byte buffer.
    std::string text(static_cast<size_t>(SendMessage(control, messages.get_text_len, static_cast<WPARAM>(i), 0)) + 1, '\0');
    // Shrinks the buffer to the byte count the text message reports, which drops the terminator
    // (10 bytes become 9).
    text.resize(static_cast<size_t>(SendMessage(control, messages.get_text, static_cast<WPARAM>(i), Text(text.data()))));
    items.push_back(text);
  }
  return items;
}

TEST_F(ListComboTest, ItemMessagesAppendRefuseBadIndexesAndCountBytes) {
  for (const ItemMessages& messages : {kListBox, kComboBox}) {
    SCOPED_TRACE(messages.class_name);
    ControlHost host;
    HWND control = host.Add(messages.class_name, "", messages.style, kControlId);
    // Into an empty control the add lands at index 0.
    EXPECT_EQ(SendMessage(control, messages.add, 0, Text("日本語")), 0);
    EXPECT_EQ(SendMessage(control, messages.insert, static_cast<WPARAM>(-1), Text("end")), 1);  // -1 appends
    // Inserting at 0 shifts the other two items one along, so "日本語" moves to 1 and "end" to 2.
    EXPECT_EQ(SendMessage(control, messages.insert, 0, Text("first")), 0);
    // Selects "日本語"; a successful call returns the index it selected.
    EXPECT_EQ(SendMessage(control, messages.set_cur_sel, 1, 0), 1);
    const std::vector<std::string> before{"first", "日本語", "end"};
    ASSERT_EQ(Items(control, messages), before);

    struct BadCall {
      const char* name;
      UINT message;
      WPARAM wparam;
      LPARAM lparam;
    };
    // With three items, valid insert indexes are 0 to 3 and -1, and valid item indexes are 0 to 2;
    // each entry steps just outside one of these or passes a null pointer.
    const BadCall bad_calls[] = {
        {"insert past the end", messages.insert, 4, Text("x")},
        {"insert below -1", messages.insert, static_cast<WPARAM>(-2), Text("x")},
        {"insert null text", messages.insert, 0, 0},
        {"add null text", messages.add, 0, 0},
        {"delete past the end", messages.remove, 3, 0},
        {"select past the end", messages.set_cur_sel, 3, 0},
        {"text of a bad index", messages.get_text, 7, Text("buffer")},
        {"text into no buffer", messages.get_text, 0, 0},
        {"length of a bad index", messages.get_text_len, 3, 0},
        {"find no text", messages.find_exact, static_cast<WPARAM>(-1), 0},
    };
    for (const BadCall& call : bad_calls) {
      SCOPED_TRACE(call.name);
      // Each refused call must return the error value, leave the three texts as they were and keep
      // index 1 selected.
      EXPECT_EQ(SendMessage(control, call.message, call.wparam, call.lparam), messages.error);
      EXPECT_EQ(Items(control, messages), before);
      EXPECT_EQ(SendMessage(control, messages.get_cur_sel, 0, 0), 1);
    }
    // The length is what the text message writes: 9 bytes and the terminator.
    EXPECT_EQ(SendMessage(control, messages.get_text_len, 1, 0), 9);
    // Filled with 'X' so the test can tell whether the control wrote past the terminator.
    char buffer[12];
    std::memset(buffer, 'X', sizeof(buffer));
    EXPECT_EQ(SendMessage(control, messages.get_text, 1, Text(buffer)), 9);
    // The 9 text bytes fill buffer[0..8] and the terminator sits at buffer[9].
    EXPECT_STREQ(buffer, "日本語");
    // buffer[10] still holding 'X' shows nothing was written after the terminator.
    EXPECT_EQ(buffer[10], 'X');
    // Starting index -1 searches from the first item; "END" finds "end" at index 2, so the exact
    // match ignores case.
    EXPECT_EQ(SendMessage(control, messages.find_exact, static_cast<WPARAM>(-1), Text("END")), 2);
    // Deleting the selected item leaves no selection.
    EXPECT_EQ(SendMessage(control, messages.remove, 1, 0), 2);
    EXPECT_EQ(SendMessage(control, messages.get_cur_sel, 0, 0), -1);
  }
}

TEST_F(ListComboTest, SortedListsInsertInOrderIgnoringCase) {
  ControlHost host;
  HWND list = host.Add(kListBoxClass, "", LBS_SORT, kControlId);
  // "Apple" and "apple" are equal when case is ignored; "Apple" was added first and stays first,
  // so an equal newcomer goes after the items already there.
  for (const char* item : {"pear", "Apple", "banana", "apple"}) SendMessage(list, LB_ADDSTRING, 0, Text(item));
  EXPECT_EQ(Items(list, kListBox), (std::vector<std::string>{"Apple", "apple", "banana", "pear"}));
  HWND combo = host.Add(kComboBoxClass, "", CBS_DROPDOWNLIST | CBS_SORT, kControlId + 1);
  for (const char* item : {"b", "a"}) SendMessage(combo, CB_ADDSTRING, 0, Text(item));
  EXPECT_EQ(Items(combo, kComboBox), (std::vector<std::string>{"a", "b"}));
}

// Function-local static because Bracketing is a plain callback without context. It is shared by
// every test, so it must be cleared before use.
std::vector<UINT>& Seen() {
  static std::vector<UINT> seen;
  return seen;
}

// Records item messages; turns every added text into "<text>".
LRESULT Bracketing(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (message == CB_ADDSTRING || message == LB_ADDSTRING || message == CB_SETCURSEL || message == LB_SETCURSEL) {
    Seen().push_back(message);
  }
  if (message == CB_ADDSTRING && lparam != 0) {
    // The bracketed copy lives only until this function returns; the expected "<one>" later shows
    // the control keeps its own copy.
    const std::string bracketed = "<" + std::string(reinterpret_cast<const char*>(lparam)) + ">";
    return DefSubclassProc(hwnd, message, wparam, reinterpret_cast<LPARAM>(bracketed.c_str()));
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

TEST_F(ListComboTest, SubclassesOfTheComboAndItsListSeeWhatPasses) {
  ControlHost host;
  HWND combo = host.Add(kComboBoxClass, "", CBS_DROPDOWNLIST, kControlId);
  COMBOBOXINFO info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  // Subclass ids 1 and 2 let RemoveWindowSubclass take off exactly these two subclasses at the
  // end.
  ASSERT_TRUE(SetWindowSubclass(combo, &Bracketing, 1, 0));
  ASSERT_TRUE(SetWindowSubclass(info.hwndList, &Bracketing, 2, 0));
  // Cleared after subclassing so only the two calls below are recorded.
  Seen().clear();
  EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, Text("one")), 0);
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  // Each combo message is seen first, then the list message the combo derives from it, so the
  // combo hands items and selection to its list.
  EXPECT_EQ(Seen(), (std::vector<UINT>{CB_ADDSTRING, LB_ADDSTRING, CB_SETCURSEL, LB_SETCURSEL}));
  EXPECT_EQ(Items(combo, kComboBox), std::vector<std::string>{"<one>"});
  // Selecting an item puts its text, as stored after the subclass rewrote it, into the combo's
  // window text.
  EXPECT_EQ(WindowTextOf(combo), "<one>");
  RemoveWindowSubclass(combo, &Bracketing, 1);
  RemoveWindowSubclass(info.hwndList, &Bracketing, 2);
}

TEST_F(ListComboTest, ClickOnADroppedItemSelectsItAndClosesTheList) {
  ControlHost host;
  // For a drop-down list the height of 190 is the room for the dropped list, not the field.
  HWND combo = host.Add(kComboBoxClass, "", CBS_DROPDOWNLIST | WS_VSCROLL, kControlId, RECT{10, 10, 160, 200});
  for (const char* item : {"zero", "one", "two", "three"}) SendMessage(combo, CB_ADDSTRING, 0, Text(item));
  COMBOBOXINFO info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  // The list is a top-level pop-up, hidden until dropped.
  EXPECT_EQ(GetWindowLongPtr(info.hwndList, GWL_STYLE) & (WS_CHILD | WS_POPUP), static_cast<LONG_PTR>(WS_POPUP));
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
  host.notices.clear();
  // Point 8 pixels down lies in the selection field. Notices were cleared just before, so focus
  // and drop-down both show up below.
  Click(combo, POINT{20, 8});
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  RECT list_rect{};
  RECT combo_rect{};
  GetWindowRect(info.hwndList, &list_rect);
  GetWindowRect(combo, &combo_rect);
  // The pop-up opens directly below the combo's window, with no gap or overlap.
  EXPECT_EQ(list_rect.top, combo_rect.bottom);
  RECT item{};
  // LB_GETITEMRECT gives list client coordinates, which Click takes, so the click lands on the
  // centre of "two".
  ASSERT_EQ(SendMessage(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item)), LB_OKAY);
  Click(info.hwndList, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  // CBN_SETFOCUS comes first because the opening click also gives the combo the keyboard.
  EXPECT_EQ(CodesFrom(host.notices, kControlId),
            (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(WindowTextOf(combo), "two");
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
  // Once the list closes, no window may keep the mouse capture.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ListComboTest, DroppedListKeysAndOutsideClicks) {
  struct Case {
    const char* name;
    std::vector<UINT> keys;  // after dropping with F4
    bool clicks_outside;
    LRESULT want_sel;
    std::vector<WORD> want_codes;
  };
  // With "escape", Down moves the choice to 1 and raises CBN_SELCHANGE, but Esc restores the
  // choice of 0 that was made before the list dropped.
  const Case cases[] = {
      {"arrow then enter", {VK_DOWN, VK_RETURN}, false, 1, {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
      {"arrow then escape", {VK_DOWN, VK_ESCAPE}, false, 0,
       {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP}},
      {"press outside", {}, true, 0, {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    ControlHost host;
    HWND combo = host.Add(kComboBoxClass, "", CBS_DROPDOWNLIST, kControlId, RECT{10, 10, 160, 200});
    for (const char* item : {"zero", "one", "two"}) SendMessage(combo, CB_ADDSTRING, 0, Text(item));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    // Cleared after the setup calls, so only notices from the drop onward are compared.
    host.notices.clear();
    Key(0x73);  // F4
    ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    for (UINT key : test_case.keys) Key(key);
    if (test_case.clicks_outside) {
      COMBOBOXINFO info;
      GetComboBoxInfo(combo, &info);
      // The point lies above and left of the list's client area, so this is a press outside the
      // dropped list.
      Click(info.hwndList, POINT{-30, -30});
    }
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), test_case.want_sel);
    EXPECT_EQ(CodesFrom(host.notices, kControlId), test_case.want_codes);
  }
}

// A click on the box takes the keyboard whoever had it, also nobody (the
// focused field was disabled meanwhile): the dropped list then answers Home,
// Enter and Esc.
TEST_F(ListComboTest, AClickTakesTheKeyboardEvenFromNobody) {
  struct Case {
    const char* name;
    bool is_focus_lost;  // the field with the keyboard disabled and enabled again
  };
  const Case cases[] = {{"from a field", false}, {"from nobody", true}};
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    ControlHost host;
    HWND field = host.Add(kEditClass, "", WS_BORDER, kControlId + 1, RECT{200, 10, 300, 30});
    HWND combo = host.Add(kComboBoxClass, "", CBS_DROPDOWNLIST, kControlId, RECT{10, 10, 160, 200});
    for (const char* item : {"zero", "one", "two"}) SendMessage(combo, CB_ADDSTRING, 0, Text(item));
    // Item 2 is chosen first, so Home must move the choice for Enter to have something to confirm.
    SendMessage(combo, CB_SETCURSEL, 2, 0);
    SetFocus(field);
    if (test_case.is_focus_lost) {
      // Disabling the focused field leaves no window with the keyboard, and enabling it again does
      // not give the keyboard back; the assertion guards this precondition.
      EnableWindow(field, FALSE);
      EnableWindow(field, TRUE);
      ASSERT_EQ(GetFocus(), nullptr);
    }
    Click(combo, POINT{20, 8});
    ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetFocus(), combo);
    Key(VK_HOME);
    Key(VK_RETURN);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    // Home then Enter moved the choice from 2 to 0.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    Click(combo, POINT{20, 8});
    ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    Key(VK_END);
    Key(VK_ESCAPE);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    // End then Esc undoes the move to item 2, so the choice made before this drop, 0, remains.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  }
}

TEST_F(ListComboTest, OwnerDrawnFieldIsDrawnAsTheComboEdit) {
  ControlHost host;
  // The host gives this height for measured items; CB_GETITEMHEIGHT with -1 (the selection field)
  // and with 0 (list items) must both report it.
  host.measured_height = 20;
  HWND combo = host.Add(kComboBoxClass, "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, kControlId, RECT{10, 10, 160, 200});
  EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0), 20);
  // Without CBS_HASSTRINGS the items are data.
  EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, 0x1234), 0);
  EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, 0x5678), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0), 0x5678);
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  // Cleared just before the repaint so the last recorded draw is the selection field's.
  host.draws.clear();
  UpdateWindow(combo);
  ASSERT_FALSE(host.draws.empty());
  EXPECT_EQ(host.draws.back().type, ODT_COMBOBOX);
  // The field draws the chosen item, index 1, and marks the draw with ODS_COMBOBOXEDIT.
  EXPECT_EQ(host.draws.back().item, 1u);
  EXPECT_NE(host.draws.back().state & ODS_COMBOBOXEDIT, 0u);
  // The dropped list draws its items for the same owner, without the mark.
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO info;
  GetComboBoxInfo(combo, &info);
  host.draws.clear();
  UpdateWindow(info.hwndList);
  // Exactly one draw per item in item order, so draws[1] is item 1, the chosen one.
  ASSERT_EQ(host.draws.size(), 2u);
  EXPECT_EQ(host.draws[0].state & ODS_COMBOBOXEDIT, 0u);
  EXPECT_NE(host.draws[1].state & ODS_SELECTED, 0u);
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// The wheel scrolls a list three lines a notch: two notches in one message
// scroll six, eight of a touchpad's eighths one notch.
TEST_F(ListComboTest, ListBoxScrollsByWholeWheelNotches) {
  ControlHost host;
  HWND list = host.Add(kListBoxClass, "", WS_VSCROLL, kControlId, RECT{10, 10, 160, 110});
  for (int i = 0; i < 40; ++i) SendMessage(list, LB_ADDSTRING, 0, Text(std::to_string(i).c_str()));
  SetFocus(list);
  // -240 is two notches of 120, so three lines each gives top index 6.
  Wheel(list, POINT{20, 20}, -240);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 6);
  // Seven eighths of a notch add up to -105, short of a whole notch, so the list must not move
  // yet.
  for (int i = 0; i < 7; ++i) Wheel(list, POINT{20, 20}, -15);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 6);
  // The eighth eighth brings the sum to -120, one notch, so the top index goes from 6 to 9:
  // partial deltas are kept between messages.
  Wheel(list, POINT{20, 20}, -15);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 9);
}

// A dropped list that holds every item shows no scroll bar: its items reach
// its right edge. One with more items than lines shows the bar there.
TEST_F(ListComboTest, ADroppedListShowsItsBarOnlyWhenItemsAreHidden) {
  // 4 items fit in the dropped list; 20 do not.
  for (const int count : {4, 20}) {
    SCOPED_TRACE(count);
    ControlHost host;
    // Room for eight items below the field, as the class library asks for.
    HWND combo = host.Add(kComboBoxClass, "", CBS_DROPDOWNLIST | WS_VSCROLL, kControlId, RECT{10, 10, 160, 160});
    for (int i = 0; i < count; ++i) SendMessage(combo, CB_ADDSTRING, 0, Text(("item " + std::to_string(i)).c_str()));
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info;
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    UpdateWindow(info.hwndList);
    // Lets pending painting finish before the snapshot is taken.
    Pump();
    RECT window{}, item{};
    GetWindowRect(info.hwndList, &window);
    ASSERT_EQ(SendMessage(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item)), LB_OKAY);
    const Image shot = Snapshot(info.hwndList);
    // Inside the border, where a bar would sit, on an unselected item's row.
    const uint32_t at_right = shot.At(shot.width_px - 4, 1 + (item.top + item.bottom) / 2);
    const uint32_t ground = ImagePixel(GetSysColor(COLOR_WINDOW));
    if (count == 4) {
      EXPECT_EQ(at_right, ground) << "a scroll bar cuts the items";
      // With no bar the item spans the whole client width: the window width less the two border
      // pixels.
      EXPECT_EQ(item.right, window.right - window.left - 2);
    } else {
      EXPECT_NE(at_right, ground) << "no scroll bar over hidden items";
    }
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
  }
}

// A dropped list of more items than rows scrolls by its own bar (an arrow, a
// press on the track) and by the wheel while it stays down, the choice as
// it was; the capture comes back to it, so a press outside still closes it.
TEST_F(ListComboTest, ADroppedListScrollsByItsBarAndTheWheelWithoutClosing) {
  constexpr int kItems = 20;
  constexpr int kRows = 8;
  ControlHost host;
  // Only 30 pixels high, so the dropped height comes from CB_SETMINVISIBLE rather than from the
  // window rect.
  HWND combo = host.Add(kComboBoxClass, "", CBS_DROPDOWNLIST | WS_VSCROLL, kControlId, RECT{10, 10, 160, 40});
  for (int i = 0; i < kItems; ++i) SendMessage(combo, CB_ADDSTRING, 0, Text(("item " + std::to_string(i)).c_str()));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  EXPECT_TRUE(SendMessage(combo, CB_SETMINVISIBLE, kRows, 0));
  EXPECT_EQ(SendMessage(combo, CB_GETMINVISIBLE, 0, 0), kRows);
  COMBOBOXINFO info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  const HWND list = info.hwndList;
  Click(combo, POINT{20, 8});
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  RECT client{};
  GetClientRect(list, &client);
  // The dropped client area holds exactly kRows whole items.
  ASSERT_EQ(client.bottom, kRows * SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  // The bar's parts, in the list's client coordinates: right of its items.
  const int bar_x = client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  const POINT up_arrow{bar_x, arrow / 2};
  const POINT down_arrow{bar_x, client.bottom - arrow / 2};
  // Two pixels above the down arrow, so it is below the thumb while the list shows its top lines.
  const POINT low_track{bar_x, client.bottom - arrow - 2};  // below the thumb while the top lines show
  const auto press_bar = [&](POINT at) {
    // The release is queued to run when the message loop goes idle during the press, so MouseDown
    // returns once tracking ends.
    SetIdleScript({[=] { MouseUp(list, at); }});  // the bar tracks the press until the button is let go
    MouseDown(list, at);
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    LRESULT top;
  };
  // The top index goes 0 to 1 (arrow), 1 to 9 (a page of kRows), 9 to 8 (arrow), 8 to 11 (three
  // lines per notch) and back to 8.
  const Step steps[] = {
      {"the down arrow", [&] { press_bar(down_arrow); }, 1},
      {"the track below the thumb", [&] { press_bar(low_track); }, 1 + kRows},
      {"the up arrow", [&] { press_bar(up_arrow); }, kRows},
      {"a notch of the wheel down", [&] { Wheel(list, POINT{20, 20}, -120); }, kRows + 3},
      {"a notch of the wheel up", [&] { Wheel(list, POINT{20, 20}, 120); }, kRows},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) << "the list closed";
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), step.top);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    // After each bar or wheel action the dropped list must hold the capture again, or a later
    // outside press would not reach it.
    EXPECT_EQ(GetCapture(), list);
  }
  // A line of the scrolled list is chosen by a click.
  const int item_height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  // Row 2 of the view with the top at 8 is item 10, that is kRows + 2.
  Click(list, POINT{20, 2 * item_height + item_height / 2});
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), kRows + 2);
  // After a scroll, a press outside the list closes it and keeps the choice.
  Click(combo, POINT{20, 8});
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  press_bar(down_arrow);
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The point lies above and left of the list, so this is a press outside it.
  Click(list, POINT{-30, -30});
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), kRows + 2);
  EXPECT_EQ(GetCapture(), nullptr);
}

// A drop-down list made taller than its field draws the field over its
// whole height: no row of it is left unpainted.
TEST_F(ListComboTest, AComboTallerThanItsFieldFillsItsWholeWindow) {
  ControlHost host;
  HWND combo = host.Add(kComboBoxClass, "", CBS_DROPDOWNLIST, kControlId, RECT{10, 10, 160, 160});
  SendMessage(combo, CB_ADDSTRING, 0, Text("item"));
  RECT field{};
  GetWindowRect(combo, &field);
  const int field_height = field.bottom - field.top;
  // Three pixels taller than the field alone; the width of 150 is the original width.
  SetWindowPos(combo, nullptr, 0, 0, 150, field_height + 3, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  const Image shot = Snapshot(combo);
  // The shot covers the whole combo window, the three extra rows included.
  ASSERT_EQ(shot.height_px, field_height + 3);
  const uint32_t ground = ImagePixel(GetSysColor(COLOR_WINDOW));
  // Left of the text, between the frame's lines, from top to bottom.
  for (int y = 2; y < shot.height_px - 2; ++y) EXPECT_EQ(shot.At(4, y), ground) << y;
}

TEST_F(ListComboTest, ListBoxSelectionByClicksAndKeys) {
  struct Case {
    DWORD style;
    std::vector<int> clicked;  // rows clicked in order
    std::vector<int> want_selected;
  };
  // Multiple selection toggles each click, so 1 on, 3 on, 1 off leaves {3}. Extended selection
  // without modifier keys replaces, so the click on 0 leaves {0}.
  const Case cases[] = {
      {LBS_NOTIFY, {1, 3}, {3}},
      {LBS_NOTIFY | LBS_MULTIPLESEL, {1, 3, 1}, {3}},
      {LBS_NOTIFY | LBS_EXTENDEDSEL, {2, 0}, {0}},
  };
  for (const Case& test_case : cases) {
    ControlHost host;
    HWND list = host.Add(kListBoxClass, "", test_case.style, kControlId);
    for (const char* item : {"a", "b", "c", "d"}) SendMessage(list, LB_ADDSTRING, 0, Text(item));
    const int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    // Client x of 5 and the middle of the given row.
    for (int row : test_case.clicked) Click(list, POINT{5, row * height + height / 2});
    std::vector<int> selected;
    for (int i = 0; i < 4; ++i) {
      if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) selected.push_back(i);
    }
    EXPECT_EQ(selected, test_case.want_selected);
    // The first click gives the list focus before any selection notice.
    EXPECT_EQ(CodesFrom(host.notices, kControlId).front(), LBN_SETFOCUS);
  }
  ControlHost host;
  HWND list = host.Add(kListBoxClass, "", LBS_NOTIFY, kControlId);
  for (const char* item : {"apple", "banana", "cherry"}) SendMessage(list, LB_ADDSTRING, 0, Text(item));
  SetFocus(list);
  Key(VK_DOWN);
  Key(VK_END);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  // Typing "b" jumps to the first item starting with it, "banana" at 1.
  Type("b");
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  const auto codes = CodesFrom(host.notices, kControlId);
  // One change each for Down (from no selection), End and the typed "b".
  EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 3);
}

}  // namespace
}  // namespace plat::test

namespace plat::test {
namespace {

TEST_F(ListComboTest, DropDownComboEditsAndSelectsThroughItsEdit) {
  ControlHost host;
  HWND combo = host.Add(kComboBoxClass, "", CBS_DROPDOWN | CBS_AUTOHSCROLL, kControlId, RECT{10, 10, 160, 200});
  for (const char* item : {"赤", "緑", "青"}) SendMessage(combo, CB_ADDSTRING, 0, Text(item));
  COMBOBOXINFO info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  // A drop-down combo has a separate edit child holding its text.
  ASSERT_NE(info.hwndItem, combo);  // the edit
  SetFocus(combo);
  // Focus given to the combo passes on to its edit.
  EXPECT_EQ(GetFocus(), info.hwndItem);
  host.notices.clear();
  // With no choice yet, Down chooses the first item.
  Key(VK_DOWN);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(WindowTextOf(combo), "赤");
  Key(VK_DOWN);
  EXPECT_EQ(WindowTextOf(info.hwndItem), "緑");
  Type("x");  // replaces the selected text
  EXPECT_EQ(WindowTextOf(combo), "x");
  // The typed "x" is one byte.
  EXPECT_EQ(SendMessage(combo, WM_GETTEXTLENGTH, 0, 0), 1);
  const auto codes = CodesFrom(host.notices, kControlId);
  // The two Down presses change the choice; text set by a choice raises no edit notices, so only
  // the typed "x" gives one CBN_EDITCHANGE and one CBN_EDITUPDATE.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELCHANGE), 2);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITUPDATE), 1);
  // Enter with the list down closes the list, not the dialog around it.
  Key(0x73);
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  MSG enter{};
  enter.hwnd = info.hwndItem;
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_RETURN;
  // WM_GETDLGCODE with the pending message asks whether the edit wants this Enter;
  // DLGC_WANTMESSAGE tells a dialog to deliver it to the edit rather than use it itself.
  EXPECT_NE(SendMessage(info.hwndItem, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE, 0);
  Key(VK_RETURN);
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ListComboTest, PaintedSelectionsShowInTheHighlightColour) {
  ControlHost host;
  HWND list = host.Add(kListBoxClass, "", 0, kControlId, RECT{10, 10, 110, 110});
  // ES_NOHIDESEL keeps the edit's selection painted while another window has focus.
  HWND edit = host.Add(kEditClass, "選択された", ES_NOHIDESEL, kControlId + 1, RECT{120, 10, 300, 40});
  SendMessage(list, LB_ADDSTRING, 0, Text("a"));
  SendMessage(list, LB_ADDSTRING, 0, Text("b"));
  SendMessage(list, LB_SETCURSEL, 1, 0);
  SendMessage(edit, EM_SETSEL, 0, 6);
  UpdateWindow(host.hwnd());
  Pump();
  // Built as 0xRRGGBB, the layout shot.At returns.
  const uint32_t highlight = (GetRValue(GetSysColor(COLOR_HIGHLIGHT)) << 16) |
                             (GetGValue(GetSysColor(COLOR_HIGHLIGHT)) << 8) | GetBValue(GetSysColor(COLOR_HIGHLIGHT));
  const Image shot = Snapshot(host.hwnd());
  // Converts the control's screen rect into coordinates of the host's snapshot. top and bottom are
  // rows measured from the control's own top, and points outside the shot are skipped.
  const auto has_highlight_in = [&](HWND control, int top, int bottom) {
    RECT rect{};
    GetWindowRect(control, &rect);
    RECT host_rect{};
    GetWindowRect(host.hwnd(), &host_rect);
    for (int y = rect.top + top - host_rect.top; y < rect.top + bottom - host_rect.top; ++y) {
      for (int x = rect.left - host_rect.left; x < rect.right - host_rect.left; ++x) {
        if (x >= 0 && y >= 0 && x < shot.width_px && y < shot.height_px && shot.At(x, y) == highlight) return true;
      }
    }
    return false;
  };
  const int item_height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_FALSE(has_highlight_in(list, 0, item_height));
  // Item 1 is selected, so its row, the second item height, must contain the highlight and row 0
  // must not.
  EXPECT_TRUE(has_highlight_in(list, item_height, 2 * item_height));
  EXPECT_TRUE(has_highlight_in(edit, 0, 30));
}

}  // namespace
}  // namespace plat::test

namespace plat::test {
namespace {

TEST_F(ListComboTest, SimpleComboShowsItsListAsAChild) {
  ControlHost host;
  HWND combo = host.Add(kComboBoxClass, "", CBS_SIMPLE, kControlId, RECT{10, 10, 160, 200});
  for (const char* item : {"一", "二", "三"}) SendMessage(combo, CB_ADDSTRING, 0, Text(item));
  COMBOBOXINFO info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  // In a simple combo the list is a child of the combo and always visible, unlike the drop-down
  // pop-up.
  EXPECT_EQ(GetParent(info.hwndList), combo);
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  host.notices.clear();
  RECT item{};
  SendMessage(info.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  // Five pixels inside the left edge of item 1, "二", at its vertical middle.
  Click(info.hwndList, POINT{item.left + 5, (item.top + item.bottom) / 2});
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(WindowTextOf(info.hwndItem), "二");
  const auto codes = CodesFrom(host.notices, kControlId);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELCHANGE), 1);
  // A choice made in the list sets the edit's text without an edit-change notice.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 0);
}

}  // namespace
}  // namespace plat::test
