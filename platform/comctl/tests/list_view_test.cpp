// The report list view: columns and sub-item texts (cut at characters),
// images and states, selection by mouse and keys with what the parent
// hears, sorting by the caller's comparison (stable, and safe with one that
// contradicts itself), column clicks, deletion notices and scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/image_list.h"
#include "plat/list_view.h"
#include "plat/testing.h"
#include "plat/testing/pixels.h"

namespace plat::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace list_view_test_cases {
namespace {

// A parent that records the list view's notices and answers
// LVN_DELETEALLITEMS as the test says.
class ListViewHost {
 public:
  // The class is registered once per process through a static initializer. The this pointer passed
  // at creation is stored at WM_NCCREATE so Proc can find the host.
  ListViewHost() {
    static const bool registered = [] {
      WNDCLASSEX wc;
      wc.lpfnWndProc = &Proc;
      wc.lpszClassName = "ListViewHost";
      wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
      return RegisterClassEx(&wc) != 0;
    }();
    (void)registered;
    hwnd_ = CreateWindowEx(0, "ListViewHost", "Host", WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr,
                           nullptr, this);
  }
  ~ListViewHost() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  }
  // Copies are deleted because the window holds this object's address in its user data.
  ListViewHost(const ListViewHost&) = delete;
  ListViewHost& operator=(const ListViewHost&) = delete;

  // Every view is a visible report-style child of the host with control id 7; rect is in host
  // client coordinates.
  HWND Add(DWORD style, RECT rect = {0, 0, 300, 200}) {
    return CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, hwnd_, reinterpret_cast<HMENU>(7), nullptr,
                          nullptr);
  }
  // Copies of every NMLISTVIEW the host receives, in arrival order; click notices keep only their
  // header.
  std::vector<NMLISTVIEW> notices;
  std::vector<UINT> codes() const {
    std::vector<UINT> all;
    for (const NMLISTVIEW& notice : notices) all.push_back(notice.hdr.code);
    return all;
  }
  // Value returned for LVN_DELETEALLITEMS; TRUE asks the view to skip the notice for each item.
  LRESULT delete_all_answer = FALSE;

 private:
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // Runs before any other use of the user data; messages that arrive before it find no host and
    // go to DefWindowProc.
    if (message == WM_NCCREATE) {
      SetWindowLongPtr(hwnd, GWLP_USERDATA,
                       reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCT*>(lparam)->lpCreateParams));
    }
    auto* host = reinterpret_cast<ListViewHost*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (host != nullptr && message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // For NM_CLICK and NM_DBLCLK only the header is copied; the other fields of these entries
      // are not filled.
      if (header->code == NM_CLICK || header->code == NM_DBLCLK) {
        NMLISTVIEW plain;
        plain.hdr = *header;
        host->notices.push_back(plain);
        return 0;
      }
      host->notices.push_back(*reinterpret_cast<const NMLISTVIEW*>(lparam));
      return header->code == LVN_DELETEALLITEMS ? host->delete_all_answer : 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  HWND hwnd_ = nullptr;
};

// The index the column was given.
LRESULT AddColumn(HWND view, int index, const char* text, int width, int format = LVCFMT_LEFT) {
  LVCOLUMN column;
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  column.pszText = const_cast<char*>(text);
  column.cx = width;
  column.fmt = format;
  return SendMessage(view, LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

// Appends at the current item count. Texts in subs go to columns 1, 2, and so on; returns the
// index the view reports.
int AddItem(HWND view, const std::string& caption, LPARAM param, int image = -1, std::vector<std::string> subs = {}) {
  LVITEM item;
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
  item.iItem = static_cast<int>(SendMessage(view, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = const_cast<char*>(caption.c_str());
  item.lParam = param;
  item.iImage = image;
  const int index = static_cast<int>(SendMessage(view, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
  for (size_t i = 0; i < subs.size(); ++i) {
    LVITEM sub;
    sub.iSubItem = static_cast<int>(i + 1);
    sub.pszText = const_cast<char*>(subs[i].c_str());
    SendMessage(view, LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
  }
  return index;
}

// The text is cut to fit buffer_bytes, terminator included. The returned byte count sets the
// length, so an empty sub-item gives "".
std::string TextOf(HWND view, int index, int sub_item, int buffer_bytes = 256) {
  std::string buffer(static_cast<size_t>(buffer_bytes), '\0');
  LVITEM item;
  item.iSubItem = sub_item;
  item.pszText = buffer.data();
  item.cchTextMax = buffer_bytes;
  const LRESULT copied = SendMessage(view, LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return buffer.substr(0, static_cast<size_t>(copied));
}

std::vector<LPARAM> Params(HWND view) {
  std::vector<LPARAM> params;
  const int count = static_cast<int>(SendMessage(view, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = i;
    SendMessage(view, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    params.push_back(item.lParam);
  }
  return params;
}

std::vector<int> Selected(HWND view) {
  std::vector<int> selected;
  // Index -1 starts the search before the first item; the loop ends when no further selected item
  // is found and the result is negative.
  for (LRESULT i = SendMessage(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); i >= 0;
       i = SendMessage(view, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)) {
    selected.push_back(static_cast<int>(i));
  }
  return selected;
}

POINT RowPoint(HWND view, int index) {
  RECT rect{};
  // The view reads left as the part of the row to measure, here the label.
  rect.left = LVIR_LABEL;
  SendMessage(view, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  // Five pixels inside the label's left edge, at the row's vertical middle.
  return POINT{rect.left + 5, (rect.top + rect.bottom) / 2};
}

class ListViewTest : public GuiTest {};

TEST_F(ListViewTest, ColumnsHoldTheSubItemTexts) {
  ListViewHost host;
  HWND view = host.Add(0);
  AddColumn(view, 0, "名前", 96);
  AddColumn(view, 1, "サイズ", 84, LVCFMT_RIGHT);
  // Only two columns exist, so index 5 appends at 2.
  EXPECT_EQ(AddColumn(view, 5, "種類", 60), 2);  // past the end: appended
  AddItem(view, "a.txt", 1, -1, {"1 KB", "テキスト"});
  AddItem(view, "b", 2);
  EXPECT_EQ(SendMessage(view, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(TextOf(view, 0, 0), "a.txt");
  EXPECT_EQ(TextOf(view, 0, 1), "1 KB");
  EXPECT_EQ(TextOf(view, 0, 2), "テキスト");
  EXPECT_EQ(TextOf(view, 1, 2), "");
  // "テキスト" is four characters of three bytes. Eight bytes leave seven for text, which hold two
  // whole characters (6 bytes); a third would need 9.
  EXPECT_EQ(TextOf(view, 0, 2, 8), "テキ");  // 7 bytes and the terminator: two whole characters

  char caption[32] = {};
  LVCOLUMN column;
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  column.pszText = caption;
  // The caption buffer is 32 bytes, enough for "サイズ" (9 bytes) and its terminator.
  column.cchTextMax = sizeof caption;
  ASSERT_TRUE(SendMessage(view, LVM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&column)));
  EXPECT_STREQ(caption, "サイズ");
  EXPECT_EQ(column.cx, 84);
  EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
  EXPECT_EQ(SendMessage(view, LVM_GETCOLUMNWIDTH, 2, 0), 60);

  // A column put in before the second moves the sub-items one along; removing it moves them back.
  EXPECT_EQ(AddColumn(view, 1, "新", 30), 1);
  // The new column at 1 has no text, and "1 KB" moved to column 2.
  EXPECT_EQ(TextOf(view, 0, 1), "");
  EXPECT_EQ(TextOf(view, 0, 2), "1 KB");
  EXPECT_TRUE(SendMessage(view, LVM_DELETECOLUMN, 1, 0));
  EXPECT_EQ(TextOf(view, 0, 1), "1 KB");
  // The widest text of a column, with its padding.
  EXPECT_TRUE(SendMessage(view, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE));
  const LRESULT fitted = SendMessage(view, LVM_GETCOLUMNWIDTH, 1, 0);
  EXPECT_GT(fitted, 0);
  // Fitted to "1 KB" and the empty text of item 1 with padding, which is narrower than the 84 set
  // before.
  EXPECT_LT(fitted, 84);

  // Bad indexes and null arguments change nothing.
  LVITEM item;
  // Only items 0 and 1 exist.
  item.iItem = 2;
  EXPECT_FALSE(SendMessage(view, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_FALSE(SendMessage(view, LVM_GETITEM, 0, 0));
  EXPECT_FALSE(SendMessage(view, LVM_DELETEITEM, 2, 0));
  EXPECT_FALSE(SendMessage(view, LVM_DELETECOLUMN, 3, 0));
  EXPECT_FALSE(SendMessage(view, LVM_GETCOLUMN, 3, reinterpret_cast<LPARAM>(&column)));
  item.iItem = 0;
  item.iSubItem = 1;
  // Inserting needs sub-item 0; an insert naming a sub-item is refused with -1.
  EXPECT_EQ(SendMessage(view, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), -1);  // sub-item 1
  EXPECT_EQ(SendMessage(view, LVM_INSERTITEM, 0, 0), -1);
  EXPECT_EQ(SendMessage(view, LVM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(ListViewTest, ImagesAndStatesShowAndRoundTrip) {
  ListViewHost host;
  HWND view = host.Add(LVS_SHOWSELALWAYS);
  AddColumn(view, 0, "Name", 120);
  // A strip of two 16 x 16 images: red, then blue.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 2, 0);
  HDC screen = GetDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(screen, 32, 16);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(strip));
  const RECT red{0, 0, 16, 16};
  const RECT blue{16, 0, 32, 16};
  HBRUSH red_brush = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue_brush = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &red, red_brush);
  FillRect(dc, &blue, blue_brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(red_brush);
  DeleteObject(blue_brush);
  // The 32-pixel strip is cut into two images; the result is the index of the first, 0.
  ASSERT_EQ(ImageList_Add(images, strip, nullptr), 0);
  DeleteObject(strip);
  // No list was set before, so the previous one returned is null.
  EXPECT_EQ(SendMessage(view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)), 0);
  EXPECT_EQ(SendMessage(view, LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(images));
  // "first" shows image 1 (blue) and "second" image 0 (red).
  AddItem(view, "first", 10, 1);
  AddItem(view, "second", 20, 0);

  LVITEM states;
  states.state = INDEXTOOVERLAYMASK(2) | INDEXTOSTATEIMAGEMASK(1) | LVIS_SELECTED;
  states.stateMask = LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK | LVIS_SELECTED;
  EXPECT_TRUE(SendMessage(view, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&states)));
  EXPECT_EQ(SendMessage(view, LVM_GETITEMSTATE, 1, LVIS_OVERLAYMASK), static_cast<LRESULT>(INDEXTOOVERLAYMASK(2)));
  EXPECT_EQ(SendMessage(view, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(1)));
  // Only the masked state bits are returned; focus was never set on item 1.
  EXPECT_EQ(SendMessage(view, LVM_GETITEMSTATE, 1, LVIS_FOCUSED), 0);
  LVITEM got;
  got.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  got.iItem = 0;
  // Asks for every state bit; item 0 had none set.
  got.stateMask = ~0u;
  ASSERT_TRUE(SendMessage(view, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.iImage, 1);
  EXPECT_EQ(got.lParam, 10);
  EXPECT_EQ(got.state, 0u);

  // Each row shows its image at its icon rectangle; the selected row's
  // label lies on the face colour, the other's on the window colour.
  Pump();
  const Image shot = Snapshot(view);
  // Pixels read as 0xRRGGBB: 0x0000FF is blue and 0xFF0000 red.
  for (const auto& [index, colour] : {std::pair{0, 0x0000FFu}, std::pair{1, 0xFF0000u}}) {
    SCOPED_TRACE(index);
    RECT icon{};
    icon.left = LVIR_ICON;
    ASSERT_TRUE(SendMessage(view, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&icon)));
    EXPECT_EQ(icon.right - icon.left, 16);
    EXPECT_EQ(shot.At(icon.left + 8, icon.top + 8), colour);
  }
  // x of 115 is within the 120-wide label but right of the short texts. LVS_SHOWSELALWAYS paints
  // the selected row 1 without focus.
  EXPECT_EQ(shot.At(115, RowPoint(view, 1).y), ImagePixel(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(shot.At(115, RowPoint(view, 0).y), ImagePixel(GetSysColor(COLOR_WINDOW)));
  DestroyWindow(view);
  ImageList_Destroy(images);
}

TEST_F(ListViewTest, ClicksAndKeysSelectAndThePartnerHears) {
  ListViewHost host;
  HWND view = host.Add(0);
  AddColumn(view, 0, "Name", 150);
  for (int i = 0; i < 5; ++i) AddItem(view, "item " + std::to_string(i), 100 + i);
  Pump();
  host.notices.clear();
  Click(view, RowPoint(view, 1));
  EXPECT_EQ(Selected(view), (std::vector<int>{1}));
  EXPECT_EQ(SendMessage(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
  ASSERT_FALSE(host.notices.empty());
  EXPECT_EQ(host.notices.front().hdr.code, LVN_ITEMCHANGED);
  EXPECT_EQ(host.notices.front().iItem, 1);
  EXPECT_EQ(host.notices.front().lParam, 101);
  EXPECT_EQ(host.notices.front().uNewState & LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(host.notices.front().uOldState & LVIS_SELECTED, 0u);
  EXPECT_EQ(host.codes().back(), NM_CLICK);

  // Shift extends from the anchor at row 1 to row 3.
  KeyDown(VK_SHIFT);
  Click(view, RowPoint(view, 3));
  KeyUp(VK_SHIFT);
  EXPECT_EQ(Selected(view), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(SendMessage(view, LVM_GETSELECTEDCOUNT, 0, 0), 3);
  // Control toggles row 2 off and leaves the others.
  KeyDown(VK_CONTROL);
  Click(view, RowPoint(view, 2));
  KeyUp(VK_CONTROL);
  EXPECT_EQ(Selected(view), (std::vector<int>{1, 3}));
  // Focus is on row 2 after the last click, so Down moves it to row 3 and selects only that row.
  Key(VK_DOWN);
  EXPECT_EQ(Selected(view), (std::vector<int>{3}));
  Key(VK_END);
  EXPECT_EQ(Selected(view), (std::vector<int>{4}));
  // Below the last row: nothing selected.
  Click(view, POINT{20, 190});
  EXPECT_TRUE(Selected(view).empty());

  // One selected at most with LVS_SINGLESEL, whatever the keys.
  HWND single = host.Add(LVS_SINGLESEL, RECT{0, 200, 300, 300});
  AddColumn(single, 0, "Name", 150);
  for (int i = 0; i < 3; ++i) AddItem(single, "x", i);
  LVITEM select;
  select.state = LVIS_SELECTED;
  select.stateMask = LVIS_SELECTED;
  // Index -1 applies the state to every item; single selection keeps only the last, 2.
  SendMessage(single, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&select));
  EXPECT_EQ(Selected(single), (std::vector<int>{2}));
  KeyDown(VK_SHIFT);
  Click(single, RowPoint(single, 0));
  KeyUp(VK_SHIFT);
  EXPECT_EQ(Selected(single), (std::vector<int>{0}));
}

// Orders by tens only, so 31 and 32 compare equal.
int CompareAscending(LPARAM first, LPARAM second, LPARAM) { return static_cast<int>(first / 10 - second / 10); }
// LVM_SORTITEMS passes its wParam as the third argument; -1 reverses the order.
int CompareDescending(LPARAM first, LPARAM second, LPARAM sort) { return sort * CompareAscending(first, second, 0); }
// Not a consistent order: for 0 and 0 it gives -2, calling an item less than itself.
int CompareContradicting(LPARAM first, LPARAM second, LPARAM) { return (first * 7 + second * 3) % 5 - 2; }

TEST_F(ListViewTest, SortingFollowsTheComparisonStablyAndKeepsStates) {
  ListViewHost host;
  HWND view = host.Add(0);
  AddColumn(view, 0, "Name", 150);
  // Tens decide the order; the units show that equal items keep theirs.
  for (LPARAM param : {31, 10, 32, 20, 11}) AddItem(view, std::to_string(param), param);
  LVITEM select;
  select.state = LVIS_SELECTED;
  select.stateMask = LVIS_SELECTED;
  // Item 0 is the one added with 31.
  SendMessage(view, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));  // 31
  EXPECT_TRUE(SendMessage(view, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CompareAscending)));
  // 10 stays ahead of 11 and 31 ahead of 32, the order they were added in.
  EXPECT_EQ(Params(view), (std::vector<LPARAM>{10, 11, 20, 31, 32}));
  EXPECT_EQ(TextOf(view, 3, 0), "31");
  // The selection moved with 31 to index 3.
  EXPECT_EQ(Selected(view), (std::vector<int>{3}));
  EXPECT_TRUE(SendMessage(view, LVM_SORTITEMS, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&CompareDescending)));
  // Descending keeps equal items in their present order: 31 before 32 and 10 before 11.
  EXPECT_EQ(Params(view), (std::vector<LPARAM>{31, 32, 20, 10, 11}));
  EXPECT_FALSE(SendMessage(view, LVM_SORTITEMS, 0, 0));

  // A comparison that contradicts itself leaves every item there, once.
  for (LPARAM param = 0; param < 40; ++param) AddItem(view, "n", 100 + param);
  // Both sides are sorted below, so only the multiset of params is compared, not their order.
  std::vector<LPARAM> before = Params(view);
  EXPECT_TRUE(SendMessage(view, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CompareContradicting)));
  std::vector<LPARAM> after = Params(view);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

TEST_F(ListViewTest, AClickOnAColumnCaptionIsReported) {
  ListViewHost host;
  HWND view = host.Add(0);
  AddColumn(view, 0, "Name", 100);
  AddColumn(view, 1, "Size", 80);
  Pump();
  host.notices.clear();
  // Row y of 5 is in the header; x of 120 falls in the second column, which spans 100 to 180.
  Click(view, POINT{120, 5});
  ASSERT_EQ(host.codes(), (std::vector<UINT>{LVN_COLUMNCLICK}));
  EXPECT_EQ(host.notices[0].iSubItem, 1);
  // Pressed on one caption and released on another: nothing.
  host.notices.clear();
  // Pressed in column 0 and released in column 1.
  MouseDown(view, POINT{20, 5});
  MouseUp(view, POINT{120, 5});
  EXPECT_TRUE(host.notices.empty());
  // Beyond the last column: nothing.
  Click(view, POINT{250, 5});
  EXPECT_TRUE(host.notices.empty());

  // Placed 200 pixels lower and reporting to the same host, so an empty list shows that it sent
  // nothing.
  HWND quiet = host.Add(LVS_NOSORTHEADER, RECT{0, 200, 300, 300});
  AddColumn(quiet, 0, "Name", 100);
  Click(quiet, POINT{20, 5});
  EXPECT_TRUE(host.notices.empty());
}

TEST_F(ListViewTest, EveryItemThatGoesIsReported) {
  ListViewHost host;
  HWND view = host.Add(0);
  AddColumn(view, 0, "Name", 100);
  for (LPARAM param : {1, 2, 3}) AddItem(view, "x", param);
  host.notices.clear();
  EXPECT_TRUE(SendMessage(view, LVM_DELETEITEM, 1, 0));
  ASSERT_EQ(host.codes(), (std::vector<UINT>{LVN_DELETEITEM}));
  EXPECT_EQ(host.notices[0].iItem, 1);
  // The notice carries the deleted item's index and its lParam.
  EXPECT_EQ(host.notices[0].lParam, 2);
  EXPECT_EQ(Params(view), (std::vector<LPARAM>{1, 3}));

  host.notices.clear();
  EXPECT_TRUE(SendMessage(view, LVM_DELETEALLITEMS, 0, 0));
  // With the answer FALSE, one LVN_DELETEITEM follows for each of the two remaining items.
  EXPECT_EQ(host.codes(), (std::vector<UINT>{LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM}));
  EXPECT_EQ(SendMessage(view, LVM_GETITEMCOUNT, 0, 0), 0);
  // TRUE to LVN_DELETEALLITEMS: no notice per item.
  for (LPARAM param : {1, 2}) AddItem(view, "x", param);
  host.notices.clear();
  host.delete_all_answer = TRUE;
  EXPECT_TRUE(SendMessage(view, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(host.codes(), (std::vector<UINT>{LVN_DELETEALLITEMS}));
}

TEST_F(ListViewTest, RowsScrollIntoViewAndHitTestsFindThem) {
  ListViewHost host;
  HWND view = host.Add(0, RECT{0, 0, 300, 120});
  AddColumn(view, 0, "Name", 100);
  AddColumn(view, 1, "Size", 80);
  for (int i = 0; i < 30; ++i) AddItem(view, "row " + std::to_string(i), i, -1, {std::to_string(i)});
  // Rows fully visible in the 120-high view, below its header.
  const LRESULT per_page = SendMessage(view, LVM_GETCOUNTPERPAGE, 0, 0);
  ASSERT_GT(per_page, 0);
  ASSERT_LT(per_page, 30);
  EXPECT_EQ(SendMessage(view, LVM_GETTOPINDEX, 0, 0), 0);
  EXPECT_TRUE(SendMessage(view, LVM_ENSUREVISIBLE, 20, 0));
  // The view scrolls just far enough to make row 20 the last full row; with 5 rows per page the
  // top becomes 16.
  EXPECT_EQ(SendMessage(view, LVM_GETTOPINDEX, 0, 0), 20 - per_page + 1);
  LVHITTESTINFO hit;
  hit.pt = RowPoint(view, 20);
  // x of 120 lies in column 1, which spans 100 to 180.
  hit.pt.x = 120;  // in the second column
  EXPECT_EQ(SendMessage(view, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 20);
  EXPECT_EQ(hit.iSubItem, 1);
  EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
  // x of 250 is past the last column, which ends at 180.
  hit.pt = POINT{250, RowPoint(view, 20).y};  // beyond the columns
  EXPECT_EQ(SendMessage(view, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  EXPECT_EQ(hit.flags, LVHT_NOWHERE);
  SendMessage(view, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(view, LVM_GETTOPINDEX, 0, 0), 0);
}

}  // namespace
}  // namespace list_view_test_cases
}  // namespace plat::test
