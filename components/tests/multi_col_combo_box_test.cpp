// The multi-column combo box: how item lines split into fields, the full
// line beside the target field in the native list, the two lists kept in
// step (or both left alone on a bad index), text queries that never write
// past the caller's buffer, the dropped width, the columns following the
// box's colour and font, and the colours of a drawn item.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/multi_col_combo_box.h"
#include "components_fixture.h"
#include "plat/controls.h"
#include "plat/forms/bitmap.h"
#include "plat/testing/pixels.h"

namespace components::test {
namespace {

using namespace plat;
using namespace plat::test;

using MultiColComboBoxTest = ComponentsTest;

// The texts of the window's own list (the target fields).
std::vector<std::string> NativeItems(TMultiColComboBox* combo) {
  COMBOBOXINFO info;
  info.cbSize = sizeof(info);
  EXPECT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessage(info.hwndList, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::string text(static_cast<size_t>(SendMessage(info.hwndList, LB_GETTEXTLEN, i, 0)) + 1, '\0');
    SendMessage(info.hwndList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.pop_back();
    items.push_back(text);
  }
  return items;
}

std::vector<std::string> FullLines(TMultiColComboBox* combo) {
  std::vector<std::string> lines;
  for (int i = 0; i < combo->Items()->Count(); ++i) lines.push_back(combo->Items()->Get(i));
  return lines;
}

TMultiColComboBox* MakeCombo(TForm* form) {
  auto* combo = new TMultiColComboBox(form);
  combo->SetParent(form);
  combo->SetBounds(10, 10, 100, 24);
  return combo;
}

TEST_F(MultiColComboBoxTest, LinesSplitIntoFieldsAsCommaText) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  const Case kCases[] = {
      {"A4,210x297", {"A4", "210x297"}},
      {"  lead blanks ,  x ", {"lead", "blanks", "x"}},  // a blank ends an unquoted field
      {"\"a, b\",c", {"a, b", "c"}},
      {"\"say \"\"hi\"\"\", x", {"say \"hi\"", "x"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"one", {"one"}},
      {"ｽｷｬﾝ解像度,300 dpi", {"ｽｷｬﾝ解像度", "300", "dpi"}},  // UTF-8 bytes are never blanks
      {"\"unclosed, x", {"unclosed, x"}},
      {"", {}},
  };
  TMultiColComboBox* combo = MakeCombo(form_);
  for (const Case& c : kCases) combo->Items()->Add(c.line);
  for (const bool has_window : {false, true}) {
    if (has_window) form_->Show();
    SCOPED_TRACE(has_window ? "with a window" : "without a window");
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
      SCOPED_TRACE(kCases[i].line);
      const std::vector<std::string>& fields = kCases[i].fields;
      for (int k = 0; k <= static_cast<int>(fields.size()); ++k) {
        EXPECT_EQ(combo->GetColumnText(i, k), k < static_cast<int>(fields.size()) ? fields[k] : "") << k;
      }
    }
  }
  EXPECT_EQ(combo->GetColumnText(-1, 0), "");
  EXPECT_EQ(combo->GetColumnText(static_cast<int>(std::size(kCases)), 0), "");
}

TEST_F(MultiColComboBoxTest, TheNativeListHoldsTheTargetFieldAndItemsReadBackWhole) {
  TMultiColComboBox* combo = MakeCombo(form_);
  combo->Items()->Add("A4,210x297");
  combo->Items()->Add("B5,182x257");
  form_->Show();
  EXPECT_EQ(FullLines(combo), (std::vector<std::string>{"A4,210x297", "B5,182x257"}));
  EXPECT_EQ(NativeItems(combo), (std::vector<std::string>{"A4", "B5"}));
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "B5");  // the edit part shows the target field
  EXPECT_EQ(combo->GetSelectedText(), "B5");

  // Choosing with the keyboard puts the full line in the edit part (the
  // class library reads the item back), yet the selection is the target field.
  combo->SetFocus();
  Key(VK_UP);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), "A4,210x297");
  EXPECT_EQ(combo->GetSelectedText(), "A4");
  // Typed text is the selection as it stands.
  Type("x");
  EXPECT_EQ(combo->GetSelectedText(), combo->Text());

  // Another target column; a line without that field puts an empty item in the list.
  auto* second = MakeCombo(form_);
  second->SetTargetColumn(1);
  second->Items()->Add("A4,210x297");
  second->Items()->Add("Letter");
  EXPECT_EQ(NativeItems(second), (std::vector<std::string>{"210x297", ""}));
  EXPECT_EQ(FullLines(second), (std::vector<std::string>{"A4,210x297", "Letter"}));
}

TEST_F(MultiColComboBoxTest, InsertAndDeleteKeepBothListsInStep) {
  TMultiColComboBox* combo = MakeCombo(form_);
  form_->Show();
  HWND hwnd = combo->Handle();
  const auto insert = [&](intptr_t at, const char* line) {
    return SendMessage(hwnd, CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(line));
  };
  const auto remove = [&](intptr_t at) { return SendMessage(hwnd, CB_DELETESTRING, static_cast<WPARAM>(at), 0); };
  struct Step {
    const char* name;
    std::function<LRESULT()> run;
    LRESULT result;
    std::vector<std::string> lines;
  };
  const Step kSteps[] = {
      {"add", [&] { return SendMessage(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a,1")); }, 0, {"a,1"}},
      {"insert at -1 appends", [&] { return insert(-1, "b,2"); }, 1, {"a,1", "b,2"}},
      {"insert at 0", [&] { return insert(0, "c,3"); }, 0, {"c,3", "a,1", "b,2"}},
      {"insert at the end", [&] { return insert(3, "d,4"); }, 3, {"c,3", "a,1", "b,2", "d,4"}},
      {"insert past the end", [&] { return insert(5, "e,5"); }, CB_ERR, {"c,3", "a,1", "b,2", "d,4"}},
      {"insert below -1", [&] { return insert(-2, "e,5"); }, CB_ERR, {"c,3", "a,1", "b,2", "d,4"}},
      {"delete 1", [&] { return remove(1); }, 3, {"c,3", "b,2", "d,4"}},
      {"delete past the end", [&] { return remove(3); }, CB_ERR, {"c,3", "b,2", "d,4"}},
      {"delete -1", [&] { return remove(-1); }, CB_ERR, {"c,3", "b,2", "d,4"}},
      {"reset", [&] { return SendMessage(hwnd, CB_RESETCONTENT, 0, 0); }, CB_OKAY, {}},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(step.run(), step.result);
    EXPECT_EQ(FullLines(combo), step.lines);
    std::vector<std::string> fields;
    for (const std::string& line : step.lines) fields.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(NativeItems(combo), fields);
  }
}

TEST_F(MultiColComboBoxTest, TextQueriesAnswerTheWholeLineAndWriteNoFurther) {
  TMultiColComboBox* combo = MakeCombo(form_);
  const std::string long_line = "head," + std::string(5000, 'x');
  combo->Items()->Add("\"q\"\"uoted\",second");
  combo->Items()->Add(long_line);
  form_->Show();
  HWND hwnd = combo->Handle();
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    const std::string expected = index == 0 ? "\"q\"\"uoted\",second" : long_line;
    const LRESULT length = SendMessage(hwnd, CB_GETLBTEXTLEN, index, 0);
    ASSERT_EQ(length, static_cast<LRESULT>(expected.size()));
    // Exactly the buffer the length asks for (the sanitizer sees a byte
    // more), then one with a guard after it.
    std::vector<char> exact(static_cast<size_t>(length) + 1);
    EXPECT_EQ(SendMessage(hwnd, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(exact.data())), length);
    EXPECT_EQ(std::string(exact.data()), expected);
    std::vector<char> guarded(static_cast<size_t>(length) + 1 + 16, '#');
    SendMessage(hwnd, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(guarded.data()));
    EXPECT_EQ(std::string(guarded.end() - 16, guarded.end()), std::string(16, '#'));
  }
  EXPECT_EQ(SendMessage(hwnd, CB_GETLBTEXTLEN, 2, 0), CB_ERR);
  char untouched[4] = "abc";
  EXPECT_EQ(SendMessage(hwnd, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(untouched)), CB_ERR);
  EXPECT_STREQ(untouched, "abc");
  EXPECT_EQ(combo->Items()->Get(1), long_line);
}

TEST_F(MultiColComboBoxTest, TheListDropsAsWideAsTheColumns) {
  TMultiColComboBox* combo = MakeCombo(form_);
  combo->Columns()->Items(0)->SetWidth(112);
  combo->Columns()->Add()->SetWidth(70);
  combo->Items()->Add("A4,210x297");
  int drops = 0;
  combo->OnDropDown = [&](TObject*) { ++drops; };
  form_->Show();
  combo->SetDroppedDown(true);
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(combo->DroppedWidth(), 182);
  COMBOBOXINFO info;
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
  RECT list{};
  GetWindowRect(info.hwndList, &list);
  EXPECT_EQ(list.right - list.left, 182);
  combo->SetDroppedDown(false);
}

// Placed lower than the field it draws, as the program places its lists,
// with 14 rows to drop: a list of 14 lines drops all of them, 15 pixels
// each inside its border, from the first; one of 20 drops 14 rows and
// scrolls to show the chosen line.
TEST_F(MultiColComboBoxTest, TheListDropsAsManyRowsAsItsDropDownCount) {
  constexpr int kItemHeight = 15;
  constexpr int kRows = 14;
  struct Case {
    int lines;
    int chosen;
    int top;  // the first line shown
  };
  const Case cases[] = {{14, 7, 0}, {14, 13, 0}, {20, 0, 0}, {20, 19, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines, line " << c.chosen << " chosen");
    auto* combo = new TMultiColComboBox(form_);
    combo->SetParent(form_);
    combo->SetBounds(10, 10, 136, 18);
    combo->SetCanEdit(false);
    combo->SetDropDownCount(kRows);
    for (int i = 0; i < c.lines; ++i) combo->Items()->Add("line " + std::to_string(i) + ",value");
    combo->SetItemIndex(c.chosen);
    form_->Show();
    combo->SetDroppedDown(true);
    COMBOBOXINFO info;
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
    RECT list{};
    GetWindowRect(info.hwndList, &list);
    EXPECT_EQ(list.bottom - list.top, std::min(c.lines, kRows) * kItemHeight + 2);
    EXPECT_EQ(SendMessage(info.hwndList, LB_GETTOPINDEX, 0, 0), c.top);
    combo->SetDroppedDown(false);
    delete combo;
  }
}

TEST_F(MultiColComboBoxTest, ColumnsFollowTheBoxUntilGivenTheirOwn) {
  TMultiColComboBox* combo = MakeCombo(form_);
  TCBColumn* follower = combo->Columns()->Items(0);
  TCBColumn* own = combo->Columns()->Add();
  own->SetColor(clSilver);
  own->Font()->SetSize(20);  // from outside: the font is the column's own now
  EXPECT_FALSE(own->ParentColor());
  EXPECT_FALSE(own->ParentFont());
  for (const int size : {12, 14}) {
    combo->Font()->SetSize(size);
    combo->SetColor(size == 12 ? clYellow : clAqua);
    EXPECT_EQ(follower->Font()->Size(), size);
    EXPECT_TRUE(follower->ParentFont());
    EXPECT_EQ(own->Font()->Size(), 20);
  }
  EXPECT_EQ(follower->Color(), clAqua);
  EXPECT_EQ(own->Color(), clSilver);
  own->SetParentFont(true);  // takes the box's font at once and keeps following
  own->SetParentColor(true);
  EXPECT_EQ(own->Font()->Size(), 14);
  EXPECT_EQ(own->Color(), clAqua);
  EXPECT_TRUE(own->ParentFont());

  // Assign copies every property, the parent flags last.
  TCBColumn* copy = combo->Columns()->Add();
  own->SetWidth(33);
  own->SetAlignment(taRightJustify);
  own->SetColor(clRed);
  copy->Assign(own);
  EXPECT_EQ(copy->Width(), 33);
  EXPECT_EQ(copy->Alignment(), taRightJustify);
  EXPECT_EQ(copy->Color(), clRed);
  EXPECT_FALSE(copy->ParentColor());
  EXPECT_TRUE(copy->ParentFont());
}

TEST_F(MultiColComboBoxTest, AnItemIsDrawnCellByCellInTheColumnsColours) {
  TMultiColComboBox* combo = MakeCombo(form_);
  combo->Columns()->Items(0)->SetWidth(112);
  combo->Columns()->Items(0)->SetColor(clSilver);
  combo->Columns()->Add()->SetWidth(70);
  combo->Columns()->Items(1)->SetColor(clWhite);
  combo->Items()->Add("A4,210x297");
  combo->Items()->Add("Letter");  // one field: the second cell empty in its colour
  form_->Show();
  TBitmap surface;
  surface.SetSize(200, 15);
  struct Case {
    int index;
    UINT state;
    uint32_t first_cell, second_cell, rest;
  };
  const uint32_t highlight = ImagePixel(GetSysColor(COLOR_HIGHLIGHT));
  const Case kCases[] = {
      {0, 0, 0xC0C0C0, 0xFFFFFF, 0xFFFFFF},
      {1, 0, 0xC0C0C0, 0xFFFFFF, 0xFFFFFF},
      {0, ODS_SELECTED, highlight, highlight, highlight},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.index * 10 + static_cast<int>(c.state));
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_COMBOBOX;
    draw.itemID = static_cast<UINT>(c.index);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = c.state;
    draw.hwndItem = combo->Handle();
    draw.hDC = surface.Canvas()->Handle();
    draw.rcItem = RECT{0, 0, 200, 15};
    SendMessage(form_->Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
    const Image drawn = CaptureDc(surface.Canvas()->Handle(), RECT{0, 0, 200, 15});
    // Right edges of the cells, past any text; the rest after 182.
    EXPECT_EQ(drawn.At(110, 7), c.first_cell);
    EXPECT_EQ(drawn.At(180, 7), c.second_cell);
    EXPECT_EQ(drawn.At(195, 7), c.rest);
    EXPECT_GT(ColoursIn(drawn, RECT{0, 0, 112, 15}).size(), 1u) << "no text in the first cell";
  }
}

}  // namespace
}  // namespace components::test
