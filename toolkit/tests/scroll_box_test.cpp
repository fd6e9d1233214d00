// The toolkit's scroll box on a headless form, inside a panel that offers a
// background bitmap: the scrolled message every Delta-th step and at the
// end, a transparent panel in the box showing the background behind it,
// and the corner between both scroll bars.
#include <gtest/gtest.h>

#include <vector>

#include "plat/forms/forms.h"
#include "plat/messages.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "zlk/font_metrics.h"
#include "zlk/parent_panel.h"
#include "zlk/scroll_box.h"

namespace zlk::test {
namespace {

// A panel that offers a background of its own: each pixel's colour tells
// where it came from.
class BackPanel : public TZLKCustomPanel {
 public:
  explicit BackPanel(plat::TComponent* owner) : TZLKCustomPanel(owner) {
    back_.SetSize(256, 256);
    back_.SetPixelFormat(plat::TPixelFormat::pf24bit);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) back_.Canvas()->SetPixels(x, y, static_cast<plat::TColor>(x | y << 8));
    }
  }
  bool BackBitmapCheck() override { return true; }
  plat::TBitmap* BackBitmap() override { return &back_; }
  plat::POINT BackMapPoint(plat::POINT point) override { return point; }

 protected:
  void Paint() override { Canvas()->Draw(0, 0, &back_); }

 private:
  plat::TBitmap back_;
};

// A transparent panel that counts the scrolled messages it is sent.
class CountingPanel : public TZLKCustomPanel {
 public:
  explicit CountingPanel(plat::TComponent* owner) : TZLKCustomPanel(owner) { SetTransparent(true); }
  std::vector<int>* log = nullptr;
  int step = 0;

 protected:
  void Dispatch(plat::TMessage& msg) override {
    if (msg.Msg == CM_ZLKSCROLLBOXSCROLLED && log != nullptr) log->push_back(step);
    TZLKCustomPanel::Dispatch(msg);
  }
};

class ScrollBoxTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form = new plat::TForm(plat::Application);
    form->SetBounds(100, 100, 320, 300);
    back = new BackPanel(form);
    back->SetParent(form);
    back->SetBounds(0, 0, 256, 256);
    box = new TZLKCustomScrollBox(form);
    box->SetParent(back);
    box->SetBounds(20, 30, 150, 120);
    box->SetTransparent(true);
    form->Show();
    plat::test::Pump();
  }
  void TearDown() override {
    delete form;
    ToolkitTest::TearDown();
  }
  plat::TForm* form = nullptr;
  BackPanel* back = nullptr;
  TZLKCustomScrollBox* box = nullptr;
};

TEST_F(ScrollBoxTest, ScrolledIsSentEveryDeltaStepsAndAtTheEnd) {
  auto* child = new CountingPanel(form);
  child->SetParent(box);
  child->SetBounds(0, 0, 40, 400);  // taller than the box: a vertical range
  plat::test::Pump();
  std::vector<int> log;
  child->log = &log;
  box->SetDelta(0);
  EXPECT_EQ(box->Delta(), 1) << "0 is ignored";
  box->SetDelta(3);
  for (int step = 1; step <= 7; ++step) {
    child->step = step;
    plat::SendMessage(box->Handle(), plat::WM_VSCROLL, plat::SB_LINEDOWN, 0);
  }
  child->step = 8;
  plat::SendMessage(box->Handle(), plat::WM_VSCROLL, plat::SB_ENDSCROLL, 0);
  EXPECT_EQ(log, (std::vector<int>{3, 6, 8}));
  box->SetTransparent(false);
  log.clear();
  plat::SendMessage(box->Handle(), plat::WM_VSCROLL, plat::SB_ENDSCROLL, 0);
  EXPECT_TRUE(log.empty()) << "an opaque box passes no background on";
}

TEST_F(ScrollBoxTest, TransparentPanelInTheBoxShowsTheBackgroundBehindIt) {
  auto* panel = new TZLKCustomPanel(form);
  panel->SetParent(box);
  panel->SetBounds(10, 12, 50, 40);
  panel->SetTransparent(true);
  plat::test::Pump();
  panel->Repaint();
  plat::test::Pump();
  const plat::test::Image image = plat::test::Snapshot(panel->Handle());
  ASSERT_GT(image.width_px, 20);
  // The panel's client (5, 6) lies at box client (15, 18); the box's client
  // starts 2 pixels in (its 3D border) at (20, 30) of the background.
  const plat::POINT expected{20 + 2 + 10 + 5, 30 + 2 + 12 + 6};
  const uint32_t pixel = image.At(5, 6);
  EXPECT_EQ(pixel >> 16 & 0xFF, static_cast<uint32_t>(expected.x)) << std::hex << pixel;
  EXPECT_EQ(pixel >> 8 & 0xFF, static_cast<uint32_t>(expected.y)) << std::hex << pixel;
}

TEST_F(ScrollBoxTest, CornerBetweenBothBarsIsPainted) {
  box->SetTransparent(false);
  box->SetColor(0x0000FF);
  auto* child = new TZLKCustomPanel(form);
  child->SetParent(box);
  child->SetBounds(0, 0, 400, 400);  // beyond both edges
  plat::test::Pump();
  const auto style = static_cast<plat::DWORD>(plat::GetWindowLongPtr(box->Handle(), plat::GWL_STYLE));
  ASSERT_EQ(style & (plat::WS_HSCROLL | plat::WS_VSCROLL), plat::WS_HSCROLL | plat::WS_VSCROLL);
  plat::RedrawWindow(box->Handle(), nullptr, nullptr, plat::RDW_FRAME | plat::RDW_INVALIDATE | plat::RDW_UPDATENOW);
  plat::test::Pump();
  const plat::test::Image image = plat::test::Snapshot(box->Handle());
  const int x = box->Width() - 2 - plat::GetSystemMetrics(plat::SM_CXVSCROLL) / 2;
  const int y = box->Height() - 2 - plat::GetSystemMetrics(plat::SM_CYHSCROLL) / 2;
  EXPECT_EQ(image.At(x, y), 0xFF0000u) << "the box's colour in the corner";
}

// A panel fill that counts how often it draws its cache.
class CountingFill : public TZLKCustomPanelFill {
 public:
  using TZLKCustomPanelFill::TZLKCustomPanelFill;
  int draws = 0;

 protected:
  void DrawBackContent(plat::TCanvas* canvas, const plat::RECT& rect) override {
    ++draws;
    TZLKCustomPanelFill::DrawBackContent(canvas, rect);
  }
};

TEST_F(ScrollBoxTest, ShrunkPanelRedrawsItsCacheOnlyWhenItsFillNeedsIt) {
  struct Case {
    const char* name;
    TZLKFillStyle style;
    int draws_after_shrink;  // beyond the draws before it
  };
  const Case cases[] = {
      {"a brush looks the same smaller", sfBrush, 0},
      {"a gradient spreads over the new size", sfGradient, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* panel = new CountingFill(form);
    panel->SetParent(form);
    panel->SetBounds(260, 10, 50, 50);
    panel->FillObject()->SetStyle(c.style);
    plat::test::Pump();
    ASSERT_NE(panel->Back(), nullptr);
    const int before = panel->draws;
    panel->SetBounds(260, 10, 40, 40);
    EXPECT_EQ(panel->draws - before, c.draws_after_shrink);
    panel->SetBounds(260, 10, 55, 55);
    EXPECT_EQ(panel->draws - before, c.draws_after_shrink + 1) << "growing always draws";
    delete panel;
  }
}

TEST_F(ScrollBoxTest, PanelWithoutAnImageHasNoCacheAndPassesTheBackgroundOn) {
  auto* middle = new TZLKCustomParentPanel(form);
  middle->SetParent(back);
  middle->SetBounds(180, 150, 60, 60);
  middle->SetTransparent(true);
  auto* child = new TZLKCustomPanel(form);
  child->SetParent(middle);
  child->SetBounds(5, 5, 30, 30);
  child->SetTransparent(true);
  plat::test::Pump();
  EXPECT_EQ(middle->Back(), nullptr);
  child->Repaint();
  plat::test::Pump();
  const plat::test::Image image = plat::test::Snapshot(child->Handle());
  ASSERT_GT(image.width_px, 10);
  // Child (4, 3) lies at middle (9, 8), which lies at back (189, 158); the
  // panels have no border of their own.
  const uint32_t pixel = image.At(4, 3);
  EXPECT_EQ(pixel >> 16 & 0xFF, 189u) << std::hex << pixel;
  EXPECT_EQ(pixel >> 8 & 0xFF, 158u) << std::hex << pixel;
}

TEST_F(ScrollBoxTest, ARotatedCaptionKeepsToTrueTypeFonts) {
  auto* panel = new TZLKCustomPanelFill(form);
  panel->SetParent(form);
  panel->SetBounds(260, 10, 50, 100);
  panel->SetCaption("Scan");
  panel->Font()->SetName("PlatTest Raster");  // the test engine's font that is not TrueType
  ASSERT_FALSE(ZLKIsTrueTypeFont(*panel->Font()));
  // Turning the caption switches the font to the toolkit's TrueType face.
  panel->CaptionFx()->SetAngle(90);
  EXPECT_EQ(panel->CaptionFx()->Angle(), 90);
  EXPECT_EQ(panel->Font()->Name(), kZLKTrueTypeFace);
  EXPECT_TRUE(ZLKIsTrueTypeFont(*panel->Font()));
  // Choosing a font that cannot turn puts the caption upright.
  panel->Font()->SetName("PlatTest Raster");
  EXPECT_EQ(panel->CaptionFx()->Angle(), 0);
  EXPECT_EQ(panel->Font()->Name(), "PlatTest Raster");
  // A TrueType font keeps its angle and its face.
  panel->Font()->SetName("PlatTest");
  panel->CaptionFx()->SetAngle(270);
  panel->Font()->SetSize(14);
  EXPECT_EQ(panel->CaptionFx()->Angle(), 270);
  EXPECT_EQ(panel->Font()->Name(), "PlatTest");
  delete panel;
}

}  // namespace
}  // namespace zlk::test
