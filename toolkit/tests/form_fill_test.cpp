// The form fill on a small headless form: the list's image tiled over the
// client area, owner drawing over the form's colour, the erase answered
// only while something was painted, and nothing of its own while disabled.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pixel_rows.h"
#include "plat/forms/forms.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "zlk/containers.h"
#include "zlk/form_fill.h"
#include "zlk/image_list_item.h"

namespace zlk::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace form_fill_test_cases {
namespace {

constexpr plat::COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kFormColor = 0x336699;
const Legend kInks{{'r', kRed}, {'g', kGreen}, {'b', kBlue}, {'f', kFormColor}, {'k', 0}};

// A form that counts the erases reaching it.
class WatchedForm : public plat::TForm {
 public:
  using plat::TForm::TForm;
  int erases = 0;
  void WndProc(plat::TMessage& msg) override {
    if (msg.Msg == plat::WM_ERASEBKGND) ++erases;
    plat::TForm::WndProc(msg);
  }
};

class FormFillTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form = new WatchedForm(plat::Application);
    form->SetBounds(100, 100, 120, 90);
    form->SetColor(static_cast<plat::TColor>(kFormColor));
    form->Show();
    plat::test::Pump();
  }
  void TearDown() override {
    delete form;
    ToolkitTest::TearDown();
  }
  // A list with one 3 x 2 image: two periods fit in the first 6 x 4 pixels.
  TZLKImageList* TileList() {
    auto* list = new TZLKImageList(form);
    TZLKImageListItem* item = list->ImageLists(list->Add());
    item->SetWidth(3);
    item->SetHeight(2);
    item->Add(Paint({"rgb", "bbr"}, kInks).get(), nullptr);
    return list;
  }
  // The top-left corner of the client area after the form has painted.
  Rows Corner(int width, int height) {
    plat::UpdateWindow(form->Handle());
    plat::test::Pump();
    plat::HDC dc = plat::GetDC(form->Handle());
    Rows rows = Render(dc, plat::RECT{0, 0, width, height}, kInks);
    plat::ReleaseDC(form->Handle(), dc);
    return rows;
  }
  // An erase on the form's client DC: its answer, and whether the form
  // itself saw it.
  std::pair<plat::LRESULT, bool> Erase() {
    plat::HDC dc = plat::GetDC(form->Handle());
    const int before = form->erases;
    const plat::LRESULT result = plat::SendMessage(form->Handle(), plat::WM_ERASEBKGND, reinterpret_cast<plat::WPARAM>(dc), 0);
    plat::ReleaseDC(form->Handle(), dc);
    return {result, form->erases > before};
  }
  static constexpr std::pair<plat::LRESULT, bool> kAnswered{1, false};
  static constexpr std::pair<plat::LRESULT, bool> kFormErases{1, true};
  WatchedForm* form = nullptr;
};

TEST_F(FormFillTest, TheListsImageIsTiledAndTheEraseIsAnswered) {
  auto* back = new TZLKBack(form);
  back->SetImageList(TileList());
  back->Init();
  ASSERT_TRUE(back->Hooked());
  EXPECT_EQ(Corner(6, 4), (Rows{"rgbrgb", "bbrbbr", "rgbrgb", "bbrbbr"}));
  EXPECT_EQ(Erase(), kAnswered);
  // Grown, the whole client area is tiled again, the new part included.
  EXPECT_FALSE(back->Resized());
  form->SetBounds(100, 100, 160, 120);
  EXPECT_TRUE(back->Resized());
  const plat::RECT client = form->ClientRect();
  plat::UpdateWindow(form->Handle());
  plat::test::Pump();
  plat::HDC dc = plat::GetDC(form->Handle());
  const Rows far_corner = Render(dc, plat::RECT{client.right - 3, client.bottom - 2, client.right, client.bottom}, kInks);
  plat::ReleaseDC(form->Handle(), dc);
  const Rows tile{"rgb", "bbr"};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const int at_x = client.right - 3 + x, at_y = client.bottom - 2 + y;
      EXPECT_EQ(far_corner[y][x], tile[at_y % 2][at_x % 3]) << at_x << "," << at_y;
    }
  }
  // A list index without an image leaves the background to the form.
  back->SetIndex(TZLKImageListLink::kImageIndex, 1);
  EXPECT_EQ(Corner(6, 2), (Rows{"ffffff", "ffffff"}));
  EXPECT_EQ(Erase(), kFormErases) << "the form's own erase";
}

TEST_F(FormFillTest, OwnerDrawPaintsOverTheFormsColourUnlessDefaultFillIsOff) {
  auto* back = new TZLKBack(form);
  back->SetPaintMode(pcOwnerDraw);
  plat::RECT painted{};
  back->OnPaint = [&](plat::TObject*, plat::TCanvas* canvas, const plat::RECT& rect) {
    painted = rect;
    canvas->Brush()->SetColor(static_cast<plat::TColor>(kRed));
    canvas->FillRect(plat::RECT{1, 1, 3, 2});
  };
  back->Init();
  EXPECT_EQ(Corner(4, 3), (Rows{"ffff", "frrf", "ffff"}));
  const plat::RECT client = form->ClientRect();
  EXPECT_EQ((std::vector<long>{painted.left, painted.top, painted.right, painted.bottom}),
            (std::vector<long>{client.left, client.top, client.right, client.bottom}));
  // Without the default fill only the event paints: what lay there stays.
  back->SetDefaultFill(false);
  back->OnPaint = [&](plat::TObject*, plat::TCanvas* canvas, const plat::RECT&) {
    canvas->Brush()->SetColor(static_cast<plat::TColor>(kBlue));
    canvas->FillRect(plat::RECT{0, 0, 1, 1});
  };
  plat::InvalidateRect(form->Handle(), nullptr, TRUE);
  EXPECT_EQ(Corner(4, 3), (Rows{"bfff", "frrf", "ffff"}));
  // pcOwnerDraw without an event paints nothing: the form erases.
  back->OnPaint = nullptr;
  EXPECT_EQ(Erase(), kFormErases);
}

TEST_F(FormFillTest, DisabledItLeavesTheFormAloneAndEnabledAgainItPaints) {
  auto* back = new TZLKBack(form);
  back->SetImageList(TileList());
  back->Init();
  back->SetEnabled(false);
  EXPECT_FALSE(back->Hooked());
  EXPECT_EQ(Corner(3, 2), (Rows{"fff", "fff"})) << "unhooking repaints the form";
  EXPECT_EQ(Erase(), kFormErases);
  back->SetEnabled(true);
  EXPECT_EQ(Corner(3, 2), (Rows{"rgb", "bbr"}));
}

TEST_F(FormFillTest, AFreedListIsForgottenAndTheFormPaintsItself) {
  auto* back = new TZLKBack(form);
  TZLKImageList* list = TileList();
  back->SetImageList(list);
  back->Init();
  EXPECT_EQ(Corner(3, 1), (Rows{"rgb"}));
  delete list;
  EXPECT_EQ(back->ImageList(), nullptr);
  EXPECT_EQ(Corner(3, 1), (Rows{"fff"}));
}

}  // namespace
}  // namespace form_fill_test_cases
}  // namespace zlk::test
