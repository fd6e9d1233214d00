// TListBox and TComboBox: indexes outside the list raise and change nothing,
// with and without a window; the items survive a new window of the control
// and of its parent; an owner-drawn combo box draws its field and its
// dropped list through DrawItem, an owner-drawn list box its items; the list
// box's window styles follow Columns, IntegralHeight and BorderStyle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/testing/forms_fixture.h"
#include "plat/testing/pixels.h"
#include "plat/controls.h"
#include "plat/forms/listctrls.h"

namespace plat::test {
namespace {

using ListControlsTest = FormsTest;

std::vector<std::string> Lines(TStrings* items) {
  std::vector<std::string> lines;
  for (int i = 0; i < items->Count(); ++i) lines.push_back(items->Get(i));
  return lines;
}

template <class T>
void CheckBadIndexes(T* control) {
  const std::vector<std::string> before = Lines(control->Items());
  const int selected = control->ItemIndex();
  const int count = control->Items()->Count();
  struct Operation {
    const char* name;
    std::function<void(int)> run;
    bool raises_list_error;  // EListError rather than EStringListError
  };
  const Operation operations[] = {
      {"Get", [&](int i) { control->Items()->Get(i); }, false},
      {"Put", [&](int i) { control->Items()->Put(i, "x"); }, false},
      {"Delete", [&](int i) { control->Items()->Delete(i); }, false},
      {"GetObject", [&](int i) { control->Items()->GetObject(i); }, false},
      {"PutObject", [&](int i) { control->Items()->PutObject(i, nullptr); }, false},
      {"SetItemIndex", [&](int i) { control->SetItemIndex(i); }, true},
  };
  for (const Operation& op : operations) {
    for (int index : {-1, count, count + 1, -2}) {
      if (op.raises_list_error && index == -1) continue;  // -1 clears the selection
      SCOPED_TRACE(std::string(op.name) + " " + std::to_string(index));
      try {
        op.run(index);
        ADD_FAILURE() << "no exception";
      } catch (const EListError& e) {
        EXPECT_TRUE(op.raises_list_error);
        EXPECT_NE(std::string(e.what()).find(std::to_string(index)), std::string::npos) << e.what();
      } catch (const EStringListError& e) {
        EXPECT_FALSE(op.raises_list_error);
        EXPECT_NE(std::string(e.what()).find(std::to_string(index)), std::string::npos) << e.what();
      }
      EXPECT_EQ(Lines(control->Items()), before);
      EXPECT_EQ(control->ItemIndex(), selected);
    }
  }
  // Inserting at Count appends; beyond it raises.
  EXPECT_THROW(control->Items()->Insert(count + 1, "late"), EStringListError);
  EXPECT_EQ(Lines(control->Items()), before);
}

TEST_F(ListControlsTest, IndexesOutsideTheListRaiseAndChangeNothing) {
  auto* form = new TForm(Application);
  auto* list = new TListBox(form);
  auto* combo = new TComboBox(form);
  for (TCustomListControl* control : {static_cast<TCustomListControl*>(list), static_cast<TCustomListControl*>(combo)}) {
    control->Items()->Add("one");
    control->Items()->Add("two");
    control->Items()->Add("three");
    control->SetItemIndex(1);
  }
  {
    SCOPED_TRACE("without a window");
    CheckBadIndexes(list);
    CheckBadIndexes(combo);
  }
  list->SetParent(form);
  combo->SetParent(form);
  form->Show();
  ASSERT_TRUE(list->HandleAllocated());
  {
    SCOPED_TRACE("with a window");
    EXPECT_EQ(Lines(list->Items()), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(combo->ItemIndex(), 1);
    CheckBadIndexes(list);
    CheckBadIndexes(combo);
  }
  delete form;
}

TEST_F(ListControlsTest, ItemsSurviveNewWindows) {
  auto* form = new TForm(Application);
  auto* combo = new TComboBox(form);
  combo->SetParent(form);
  form->Show();
  TObject tag;
  combo->Items()->AddObject("b", &tag);
  combo->Items()->Add("a");
  combo->SetItemIndex(0);
  combo->SetSorted(true);  // a new window of the control
  EXPECT_EQ(Lines(combo->Items()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(combo->Items()->GetObject(1), &tag);
  form->SetBorderStyle(bsDialog);  // a new window of the parent takes the child's along
  ASSERT_TRUE(combo->HandleAllocated());
  EXPECT_EQ(Lines(combo->Items()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(combo->Items()->GetObject(1), &tag);
  delete form;
}

TEST_F(ListControlsTest, SelectingAnItemFiresTheEvents) {
  auto* form = new TForm(Application);
  auto* list = new TListBox(form);
  list->SetParent(form);
  list->SetBounds(10, 10, 100, 80);
  for (const char* line : {"red", "green", "blue"}) list->Items()->Add(line);
  int clicks = 0;
  list->OnClick = [&](TObject*) { ++clicks; };
  form->Show();
  const RECT second = list->ItemRect(1);
  Click(list->Handle(), POINT{5, (second.top + second.bottom) / 2});
  EXPECT_EQ(list->ItemIndex(), 1) << second.top << " " << second.bottom;
  EXPECT_EQ(clicks, 1);
  delete form;
}

// A combo box that asks for owner draw in its own CreateParams.
class OwnerDrawCombo : public TCustomComboBox {
 public:
  explicit OwnerDrawCombo(TComponent* owner) : TCustomComboBox(owner) {}

 protected:
  void CreateParams(TCreateParams& params) override {
    TCustomComboBox::CreateParams(params);
    params.Style |= CBS_OWNERDRAWFIXED;
  }
};

TEST_F(ListControlsTest, OwnerDrawnComboDrawsFieldAndListThroughDrawItem) {
  auto* form = new TForm(Application);
  auto* combo = new OwnerDrawCombo(form);
  combo->SetParent(form);
  combo->SetStyle(csDropDownList);
  combo->Font()->SetColor(clMaroon);
  combo->SetColor(clAqua);
  for (const char* line : {"one", "two", "three"}) combo->Items()->Add(line);
  combo->SetItemIndex(1);
  struct Call {
    int index;
    TOwnerDrawState state;
    TColor brush;
    TColor text;
  };
  std::vector<Call> calls;
  combo->OnDrawItem = [&](TObject* sender, int index, const RECT&, TOwnerDrawState state) {
    EXPECT_EQ(sender, combo);
    TCanvas* canvas = static_cast<OwnerDrawCombo*>(sender)->Canvas();
    calls.push_back({index, state, canvas->Brush()->Color(), canvas->Font()->Color()});
  };
  combo->OnMeasureItem = [](TObject*, int index, int& height) { height = index < 0 ? 19 : 21; };
  form->Show();
  Pump();
  // The heights come from MeasureItem, though the window asked before the control had it.
  EXPECT_EQ(SendMessage(combo->Handle(), CB_GETITEMHEIGHT, 0, 0), 21);
  EXPECT_EQ(SendMessage(combo->Handle(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 19);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().index, 1);
  EXPECT_TRUE(calls.back().state.Contains(odComboBoxEdit));

  calls.clear();
  combo->SetDroppedDown(true);
  Pump();
  combo->SetDroppedDown(false);
  bool saw_selected = false;
  bool saw_plain = false;
  for (const Call& call : calls) {
    if (call.state.Contains(odComboBoxEdit)) continue;
    SCOPED_TRACE(call.index);
    const bool is_selected = call.state.Contains(odSelected);
    EXPECT_EQ(is_selected, call.index == 1);
    EXPECT_EQ(call.brush, is_selected ? clHighlight : clAqua);
    EXPECT_EQ(call.text, is_selected ? clHighlightText : clMaroon);
    (is_selected ? saw_selected : saw_plain) = true;
  }
  EXPECT_TRUE(saw_selected);
  EXPECT_TRUE(saw_plain);
  delete form;
}

// A disabled drop-down list shows its item in the grey of every disabled
// field's text, whatever colour its font has.
TEST_F(ListControlsTest, ADisabledOwnerDrawnComboShowsItsItemInGrey) {
  auto* form = new TForm(Application);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 200, 60);
  auto* combo = new OwnerDrawCombo(form);
  combo->SetParent(form);
  combo->SetStyle(csDropDownList);
  combo->SetBounds(10, 10, 150, 24);
  combo->Font()->SetColor(clBlack);
  combo->SetColor(clWhite);
  for (const char* line : {"WWW", "MMM"}) combo->Items()->Add(line);
  combo->SetItemIndex(0);
  combo->SetEnabled(false);
  form->Show();
  Pump();
  const Image shot = Snapshot(form->Handle());
  const uint32_t grey = ImagePixel(GetSysColor(COLOR_GRAYTEXT));
  int grey_pixels = 0;
  for (int y = 13; y < 31; ++y) {
    for (int x = 13; x < 100; ++x) {
      EXPECT_NE(shot.At(x, y), 0x000000u) << x << "," << y;
      grey_pixels += shot.At(x, y) == grey ? 1 : 0;
    }
  }
  EXPECT_GT(grey_pixels, 0);
  delete form;
}

TEST_F(ListControlsTest, OwnerDrawnListBoxDrawsItsItemsThroughDrawItem) {
  auto* form = new TForm(Application);
  auto* list = new TListBox(form);
  list->SetParent(form);
  list->SetStyle(lbOwnerDrawFixed);
  list->Font()->SetColor(clMaroon);
  list->SetColor(clAqua);
  for (const char* line : {"one", "two", "three"}) list->Items()->Add(line);
  list->SetItemIndex(2);
  struct Call {
    int index;
    RECT rect;
    bool is_selected;
    TColor brush;
    TColor text;
  };
  std::vector<Call> calls;
  list->OnDrawItem = [&](TObject* sender, int index, const RECT& rect, TOwnerDrawState state) {
    EXPECT_EQ(sender, list);
    calls.push_back({index, rect, state.Contains(odSelected), list->Canvas()->Brush()->Color(),
                     list->Canvas()->Font()->Color()});
  };
  list->OnMeasureItem = [](TObject*, int, int& height) { height = 23; };
  form->Show();
  Pump();
  // The height comes from MeasureItem, though the window asked before the control had it.
  EXPECT_EQ(SendMessage(list->Handle(), LB_GETITEMHEIGHT, 0, 0), 23);
  std::vector<bool> drawn(3, false);
  for (const Call& call : calls) {
    SCOPED_TRACE(call.index);
    ASSERT_GE(call.index, 0);
    ASSERT_LT(call.index, 3);
    drawn[static_cast<size_t>(call.index)] = true;
    EXPECT_EQ(call.rect.top, call.index * 23);
    EXPECT_EQ(call.rect.bottom - call.rect.top, 23);
    EXPECT_EQ(call.is_selected, call.index == 2);
    EXPECT_EQ(call.brush, call.is_selected ? clHighlight : clAqua);
    EXPECT_EQ(call.text, call.is_selected ? clHighlightText : clMaroon);
  }
  EXPECT_EQ(drawn, std::vector<bool>(3, true));
  delete form;
}

TEST_F(ListControlsTest, ListBoxStylesFollowColumnsIntegralHeightAndBorder) {
  auto* form = new TForm(Application);
  auto* list = new TListBox(form);
  list->SetParent(form);
  for (const char* line : {"a", "b"}) list->Items()->Add(line);
  list->SetItemIndex(1);
  form->Show();
  const auto style = [&] { return static_cast<DWORD>(GetWindowLongPtr(list->Handle(), GWL_STYLE)); };
  const auto ex_style = [&] { return static_cast<DWORD>(GetWindowLongPtr(list->Handle(), GWL_EXSTYLE)); };
  EXPECT_EQ(list->Columns(), 0);
  EXPECT_FALSE(list->IntegralHeight());
  EXPECT_EQ(list->BorderStyle(), bsSingle);
  EXPECT_EQ(style() & (LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT), LBS_NOINTEGRALHEIGHT);
  EXPECT_NE(ex_style() & WS_EX_CLIENTEDGE, 0u);

  list->SetColumns(3);
  list->SetIntegralHeight(true);
  list->SetBorderStyle(bsNone);
  EXPECT_EQ(style() & (LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT), LBS_MULTICOLUMN);
  EXPECT_EQ(ex_style() & WS_EX_CLIENTEDGE, 0u);
  // The new windows kept the items and the selection.
  EXPECT_EQ(Lines(list->Items()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list->ItemIndex(), 1);
  list->SetColumns(-2);
  EXPECT_EQ(list->Columns(), 0);
  EXPECT_EQ(style() & LBS_MULTICOLUMN, 0u);
  delete form;
}

}  // namespace
}  // namespace plat::test
