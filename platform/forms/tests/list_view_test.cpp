// TListView: rows and columns set before the window exist in it and come
// back whole after a new window, selection included; sorting by OnCompare
// orders Items as the window shows them; clicks on a caption name its
// column; every row that goes is told first; freed image lists are let go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/controls.h"
#include "plat/forms/comctrls.h"
#include "plat/forms/exceptions.h"
#include "plat/list_view.h"
#include "plat/testing/forms_fixture.h"

namespace plat::test {
namespace {

using ListViewTest = FormsTest;

std::string WindowText(TListView* view, int index, int sub_item) {
  char text[64] = {};
  LVITEM item;
  item.iSubItem = sub_item;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessage(view->Handle(), LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return text;
}

std::vector<std::string> Captions(TListView* view) {
  std::vector<std::string> captions;
  for (int i = 0; i < view->Items()->Count(); ++i) captions.push_back(view->Items()->Item(i)->Caption());
  return captions;
}

TListView* MakeView(TForm* form) {
  auto* view = new TListView(form);
  view->SetParent(form);
  view->SetBounds(0, 0, 300, 200);
  TListColumn* name = view->Columns()->Add();
  name->SetCaption("Name");
  name->SetWidth(100);
  TListColumn* size = view->Columns()->Add();
  size->SetCaption("Size");
  size->SetAlignment(taRightJustify);
  for (const auto& [caption, sub] : {std::pair{"beta", "2"}, std::pair{"alpha", "10"}, std::pair{"gamma", "1"}}) {
    TListItem* item = view->Items()->Add();
    item->SetCaption(caption);
    item->SubItems()->Add(sub);
    item->SetImageIndex(3);
  }
  return view;
}

TEST_F(ListViewTest, RowsSetBeforeTheWindowShowAndSurviveANewOne) {
  auto* form = new TForm(Application);
  TListView* view = MakeView(form);
  view->Items()->Item(1)->SetSelected(true);
  view->Items()->Item(2)->SetOverlayIndex(2);
  form->Show();
  HWND hwnd = view->Handle();
  EXPECT_EQ(SendMessage(hwnd, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(WindowText(view, 1, 0), "alpha");
  EXPECT_EQ(WindowText(view, 1, 1), "10");
  LVCOLUMN column;
  column.mask = LVCF_FMT | LVCF_WIDTH;
  ASSERT_TRUE(SendMessage(hwnd, LVM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
  EXPECT_EQ(SendMessage(hwnd, LVM_GETCOLUMNWIDTH, 0, 0), 100);
  EXPECT_EQ(view->Selected(), view->Items()->Item(1));
  EXPECT_EQ(SendMessage(hwnd, LVM_GETITEMSTATE, 2, LVIS_OVERLAYMASK), static_cast<LRESULT>(INDEXTOOVERLAYMASK(2)));

  // Changes while the window exists reach it; a shorter sub-item list empties the rest.
  view->Items()->Item(0)->SubItems()->Clear();
  view->Items()->Item(0)->SetCaption("delta");
  EXPECT_EQ(WindowText(view, 0, 0), "delta");
  EXPECT_EQ(WindowText(view, 0, 1), "");
  view->Items()->Item(2)->SetFocused(true);
  view->Columns()->Items(0)->SetCaption("名前");

  // A new window (multi-select changes its style) keeps rows, texts and states.
  view->SetMultiSelect(true);
  EXPECT_NE(view->Handle(), nullptr);
  EXPECT_EQ(WindowText(view, 1, 1), "10");
  EXPECT_EQ(WindowText(view, 2, 0), "gamma");
  EXPECT_EQ(view->Selected(), view->Items()->Item(1));
  EXPECT_EQ(view->ItemFocused(), view->Items()->Item(2));
  view->Items()->Item(0)->SetSelected(true);
  EXPECT_EQ(view->SelCount(), 2);
  char caption[32] = {};
  column.mask = LVCF_TEXT;
  column.pszText = caption;
  column.cchTextMax = sizeof caption;
  SendMessage(view->Handle(), LVM_GETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
  EXPECT_STREQ(caption, "名前");
  EXPECT_THROW(view->Items()->Item(3), EListError);
  EXPECT_THROW(view->Items()->Delete(-1), EListError);
  delete form;
}

TEST_F(ListViewTest, CustomSortOrdersTheItemsAsTheWindowShowsThem) {
  auto* form = new TForm(Application);
  TListView* view = MakeView(form);
  std::vector<LPARAM> seen_data;
  view->OnCompare = [&](TObject* sender, TListItem* first, TListItem* second, LPARAM data, int& compare) {
    EXPECT_EQ(sender, view);
    seen_data.push_back(data);
    compare = std::stoi(first->SubItems()->Get(0)) - std::stoi(second->SubItems()->Get(0));
  };
  for (const auto& [caption, sub] : {std::pair{"zeta", "12"}, std::pair{"delta", "5"}, std::pair{"epsilon", "7"}}) {
    TListItem* item = view->Items()->Add();
    item->SetCaption(caption);
    item->SubItems()->Add(sub);
  }
  EXPECT_FALSE(view->CustomSort(nullptr, 5));  // no window yet
  form->Show();
  view->Items()->Item(0)->SetSelected(true);  // beta
  EXPECT_TRUE(view->CustomSort(nullptr, 5));
  const std::vector<std::string> by_number{"gamma", "beta", "delta", "epsilon", "alpha", "zeta"};
  EXPECT_EQ(Captions(view), by_number);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(WindowText(view, i, 0), by_number[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(view->Items()->Item(1)->Index(), 1);
  EXPECT_EQ(view->Selected()->Caption(), "beta");
  ASSERT_FALSE(seen_data.empty());
  for (LPARAM data : seen_data) EXPECT_EQ(data, 5);
  // A sort function of the caller's own gets the items and the value.
  EXPECT_TRUE(view->CustomSort(
      [](LPARAM first, LPARAM second, LPARAM descending) {
        const int order = reinterpret_cast<TListItem*>(first)->Caption().compare(reinterpret_cast<TListItem*>(second)->Caption());
        return static_cast<int>(descending) != 0 ? -order : order;
      },
      1));
  EXPECT_EQ(Captions(view), (std::vector<std::string>{"zeta", "gamma", "epsilon", "delta", "beta", "alpha"}));
  EXPECT_TRUE(view->CustomSort([](LPARAM first, LPARAM second, LPARAM) {
    return reinterpret_cast<TListItem*>(first)->Caption().compare(reinterpret_cast<TListItem*>(second)->Caption());
  }, 0));
  EXPECT_EQ(Captions(view), (std::vector<std::string>{"alpha", "beta", "delta", "epsilon", "gamma", "zeta"}));
  delete form;
}

TEST_F(ListViewTest, CaptionClicksNameTheirColumnAndGoneRowsAreTold) {
  auto* form = new TForm(Application);
  TListView* view = MakeView(form);
  form->Show();
  std::vector<TListColumn*> clicked;
  view->OnColumnClick = [&](TObject*, TListColumn* column) { clicked.push_back(column); };
  Click(view->Handle(), POINT{130, 5});
  EXPECT_EQ(clicked, (std::vector<TListColumn*>{view->Columns()->Items(1)}));
  view->SetColumnClick(false);
  Click(view->Handle(), POINT{130, 5});
  EXPECT_EQ(clicked.size(), 1u);

  std::vector<std::string> gone;
  view->OnDeletion = [&](TObject*, TListItem* item) { gone.push_back(item->Caption()); };
  view->Items()->Item(1)->Delete();
  EXPECT_EQ(gone, (std::vector<std::string>{"alpha"}));
  EXPECT_EQ(Captions(view), (std::vector<std::string>{"beta", "gamma"}));
  EXPECT_EQ(SendMessage(view->Handle(), LVM_GETITEMCOUNT, 0, 0), 2);
  view->Items()->Clear();
  EXPECT_EQ(gone, (std::vector<std::string>{"alpha", "gamma", "beta"}));
  EXPECT_EQ(SendMessage(view->Handle(), LVM_GETITEMCOUNT, 0, 0), 0);
  delete form;
}

// A view whose rows carry their own data.
class OwnDataItem : public TListItem {
 public:
  using TListItem::TListItem;
  std::string note = "own";
};

class OwnDataView : public TListView {
 public:
  using TListView::TListView;

 protected:
  TListItem* CreateListItem() override { return new OwnDataItem(Items()); }
};

TEST_F(ListViewTest, ASubclassMakesItsOwnItemsAndFreedImageListsAreLetGo) {
  auto* form = new TForm(Application);
  auto* view = new OwnDataView(form);
  view->SetParent(form);
  EXPECT_EQ(dynamic_cast<OwnDataItem*>(view->Items()->Add())->note, "own");
  auto* small = new TImageList(form);
  view->SetSmallImages(small);
  form->Show();
  EXPECT_EQ(SendMessage(view->Handle(), LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(small->Handle()));
  delete small;
  EXPECT_EQ(view->SmallImages(), nullptr);
  EXPECT_EQ(SendMessage(view->Handle(), LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
  delete form;
}

}  // namespace
}  // namespace plat::test
