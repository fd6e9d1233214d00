// The three hooks that dress one form (background, title-bar styler, shape)
// taken off in every order: whatever stays on keeps doing its part, each
// one gone leaves its message to the form, and at the end the form answers
// as a plain one. While its window is destroyed every message still
// reaches the form, and its next window is dressed again.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "pixel_rows.h"
#include "plat/forms/forms.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/sys_colors.h"
#include "plat/user.h"
#include "owned_region.h"
#include "toolkit_fixture.h"
#include "zlk/containers.h"
#include "zlk/form_fill.h"
#include "zlk/form_shape.h"
#include "zlk/form_styler.h"
#include "zlk/image_list_item.h"

namespace zlk::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace form_hooks_test_cases {
namespace {

using plat::COLORREF;
using plat::POINT;

constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kFormColor = 0x336699;
constexpr plat::UINT kWhileDestroying = plat::WM_APP + 7;

// A form that counts what reaches its own window procedure.
class WatchedForm : public plat::TForm {
 public:
  using plat::TForm::TForm;
  int sizes = 0;
  int after_destroy = 0;  // kWhileDestroying seen
  using plat::TForm::RecreateWnd;  // the form's own way to a new window
  void WndProc(plat::TMessage& msg) override {
    if (msg.Msg == plat::WM_SIZE) ++sizes;
    if (msg.Msg == kWhileDestroying) ++after_destroy;
    plat::TForm::WndProc(msg);
    // A form that still talks to its window while it goes.
    if (msg.Msg == plat::WM_DESTROY) plat::SendMessage(Handle(), kWhileDestroying, 0, 0);
  }
};

class FormHooksTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form = new WatchedForm(plat::Application);
    form->SetBorderStyle(plat::bsSizeable);
    form->SetBounds(100, 80, 240, 160);
    form->SetColor(static_cast<plat::TColor>(kFormColor));
    form->SetCaption("Scan");
    form->Show();
    plat::SetActiveWindow(form->Handle());
    plat::test::Pump();
    // A 2 x 1 tile: red on even columns, green on odd ones.
    list = new TZLKImageList(form);
    TZLKImageListItem* item = list->ImageLists(list->Add());
    item->SetWidth(2);
    item->SetHeight(1);
    item->Add(Paint({"rg"}, {{'r', kRed}, {'g', kGreen}}).get(), nullptr);
  }
  void TearDown() override {
    delete form;
    ToolkitTest::TearDown();
  }

  // The three hooks, hooked oldest first: background, styler, shape.
  void HookAll() {
    back = new TZLKBack(form);
    back->SetImageList(list);
    styler = new TZLKFormStyler(form);
    styler->SetOptions(TZLKFormStyler::kDefaultOptions - TZLKFormStyleOptions{fsUseFormCaption});
    shape = new TZLKFormShape(form);
    shape->Region()->SetRegionShape(rsRect);
    shape->FillObject()->SetStyle(sfNone);  // so the erase goes on down to the background
    back->Init();
    styler->Init();
    shape->Init();
    ASSERT_TRUE(back->Hooked() && styler->Hooked() && shape->Hooked());
  }

  // Client pixel (21, 10), painted blue, after an erase of the client area.
  COLORREF ErasedPixel() {
    const plat::HDC dc = plat::GetDC(form->Handle());
    plat::SetPixelV(dc, 21, 10, kBlue);
    plat::SendMessage(form->Handle(), plat::WM_ERASEBKGND, reinterpret_cast<plat::WPARAM>(dc), 0);
    const COLORREF colour = plat::GetPixel(dc, 21, 10);
    plat::ReleaseDC(form->Handle(), dc);
    return colour;
  }
  // The left end of the title bar after the frame is painted again, on a
  // row below the system's icon and buttons.
  COLORREF TitleBarStart() {
    plat::SendMessage(form->Handle(), plat::WM_NCPAINT, 1, 0);
    const int frame_x = plat::GetSystemMetrics(plat::SM_CXFRAME);
    const int row = plat::GetSystemMetrics(plat::SM_CYFRAME) + plat::GetSystemMetrics(plat::SM_CYCAPTION) - 2;
    const plat::HDC dc = plat::GetWindowDC(form->Handle());
    const COLORREF colour = plat::GetPixel(dc, frame_x, row);
    plat::ReleaseDC(form->Handle(), dc);
    return colour;
  }
  // The window text as a WM_GETTEXT to the window answers it.
  std::string WindowText() {
    char text[32] = {};
    const plat::LRESULT copied = plat::SendMessage(form->Handle(), plat::WM_GETTEXT, sizeof text,
                                                   reinterpret_cast<plat::LPARAM>(text));
    EXPECT_EQ(plat::SendMessage(form->Handle(), plat::WM_GETTEXTLENGTH, 0, 0), copied);
    return std::string(text, static_cast<size_t>(copied));
  }
  plat::LRESULT HitTest(POINT client) {
    const POINT screen = form->ClientToScreen(client);
    return plat::SendMessage(form->Handle(), plat::WM_NCHITTEST, 0, plat::MAKELPARAM(screen.x, screen.y));
  }
  // Wider by 10 pixels: whether the form saw the size message, and whether
  // the shape was cut again for the new width.
  std::pair<bool, bool> Widen() {
    const int sizes_before = form->sizes;
    form->SetBounds(form->Left(), form->Top(), form->Width() + 10, form->Height());
    plat::test::Pump();
    const int frame_x = plat::GetSystemMetrics(plat::SM_CXFRAME);
    const bool is_cut_again = shape != nullptr && shape->InnerRect().right == form->Width() - 2 * frame_x + 1;
    return {form->sizes > sizes_before, is_cut_again};
  }

  WatchedForm* form = nullptr;
  TZLKImageList* list = nullptr;
  TZLKBack* back = nullptr;
  TZLKFormStyler* styler = nullptr;
  TZLKFormShape* shape = nullptr;
};

enum Hook { kBack, kStyler, kShape };
const char* const kHookNames[] = {"background", "styler", "shape"};

TEST_F(FormHooksTest, EachHookWorksUntilItGoesInEveryOrderOfRemoval) {
  const std::array<Hook, 3> orders[] = {
      {kBack, kStyler, kShape}, {kBack, kShape, kStyler}, {kStyler, kBack, kShape},
      {kStyler, kShape, kBack}, {kShape, kBack, kStyler}, {kShape, kStyler, kBack},
  };
  const COLORREF system_bar = plat::GetSysColor(plat::COLOR_ACTIVECAPTION);
  for (const auto& order : orders) {
    SCOPED_TRACE(std::string("removed: ") + kHookNames[order[0]] + ", " + kHookNames[order[1]] + ", " +
                 kHookNames[order[2]]);
    HookAll();
    std::array<bool, 3> is_on{true, true, true};
    for (size_t step = 0; step <= order.size(); ++step) {
      SCOPED_TRACE(testing::Message() << step << " removed");
      // The tile's green at an odd column; else the form's own erase.
      EXPECT_EQ(ErasedPixel(), is_on[kBack] ? kGreen : kFormColor);
      EXPECT_EQ(TitleBarStart(), is_on[kStyler] ? 0x000000u : system_bar) << "the gradient starts black";
      EXPECT_EQ(WindowText(), is_on[kStyler] ? " " : "Scan");
      EXPECT_EQ(HitTest(POINT{60, 40}), is_on[kShape] ? plat::HTCAPTION : plat::HTCLIENT);
      EXPECT_EQ(Widen(), std::make_pair(true, is_on[kShape]));
      if (step == order.size()) break;
      switch (order[step]) {
        case kBack: delete back, back = nullptr; break;
        case kStyler: delete styler, styler = nullptr; break;
        case kShape: delete shape, shape = nullptr; break;
      }
      is_on[order[step]] = false;
    }
    // Plain again: the caption is the form's to change.
    form->SetCaption("Scan 2");
    EXPECT_EQ(WindowText(), "Scan 2");
    form->SetCaption("Scan");
    form->SetBounds(100, 80, 240, 160);
  }
}

TEST_F(FormHooksTest, TheFormsNextWindowIsDressedAgainAndItsOldOnesEndReachesTheForm) {
  const struct Case {
    const char* name;
    bool is_from_outside;
  } cases[] = {{"made again by the form", false}, {"destroyed from outside", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HookAll();
    form->after_destroy = 0;
    if (c.is_from_outside) {
      plat::DestroyWindow(form->Handle());
      EXPECT_EQ(form->after_destroy, 1) << "the form's own message while its window goes";
    } else {
      form->RecreateWnd();
    }
    form->Show();
    plat::SetActiveWindow(form->Handle());
    plat::test::Pump();
    const Region next_window(WindowRegionOf(form->Handle()));
    EXPECT_TRUE(SameRegion(next_window.handle, shape->WindowRegion())) << "shaped again";
    EXPECT_EQ(ErasedPixel(), kGreen);
    EXPECT_EQ(TitleBarStart(), 0x000000u);
    EXPECT_EQ(WindowText(), " ");
    EXPECT_EQ(HitTest(POINT{60, 40}), plat::HTCAPTION);
    EXPECT_EQ(Widen(), std::make_pair(true, true));
    // Taken off, they leave the new window a plain form's.
    delete styler, styler = nullptr;
    delete shape, shape = nullptr;
    delete back, back = nullptr;
    EXPECT_EQ(ErasedPixel(), kFormColor);
    EXPECT_EQ(TitleBarStart(), plat::GetSysColor(plat::COLOR_ACTIVECAPTION));
    EXPECT_EQ(WindowText(), "Scan");
    EXPECT_EQ(HitTest(POINT{60, 40}), plat::HTCLIENT);
  }
}

}  // namespace
}  // namespace form_hooks_test_cases
}  // namespace zlk::test
