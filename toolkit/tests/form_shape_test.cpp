// The form shape on a headless form: the window region against the frame
// metrics of every border style, maximised, with a shadow and from a mask
// bitmap; client-area dragging through the hit test; the fill offered to a
// transparent panel; one shape per form while designing.
#include <gtest/gtest.h>

#include <string>

#include "plat/backend.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/bitmap.h"
#include "plat/forms/forms.h"
#include "plat/forms/streams.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/testing/design_mode.h"
#include "plat/testing/pixels.h"
#include "plat/user.h"
#include "owned_region.h"
#include "toolkit_fixture.h"
#include "zlk/application.h"
#include "zlk/container.h"
#include "zlk/custom_control.h"
#include "zlk/form_shape.h"
#include "zlk/region_builders.h"

namespace zlk::test {
namespace {

using plat::HRGN;
using plat::POINT;
using plat::RECT;

void Combine(HRGN dest, HRGN other, int mode) { plat::CombineRgn(dest, dest, other, mode); }

class FormShapeTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form = new plat::TForm(plat::Application);
    form->SetBounds(100, 80, 240, 180);
  }
  void TearDown() override {
    delete form;
    ToolkitTest::TearDown();
  }
  void ShowAs(plat::TFormBorderStyle style) {
    form->SetBorderStyle(style);
    form->Show();
    plat::test::Pump();
  }
  // The form's window region now; null when it has none.
  HRGN WindowRegion() { return WindowRegionOf(form->Handle()); }
  bool WindowRegionIs(HRGN expected) {
    Region got(WindowRegion());
    return got.handle != nullptr && plat::EqualRgn(got.handle, expected) != 0;
  }
  TZLKFormShape* NewRectShape() {
    auto* shape = new TZLKFormShape(form);
    shape->Region()->SetRegionShape(rsRect);
    return shape;
  }
  plat::LRESULT HitTest(POINT client) {
    const POINT screen = form->ClientToScreen(client);
    return plat::SendMessage(form->Handle(), plat::WM_NCHITTEST, 0, plat::MAKELPARAM(screen.x, screen.y));
  }
  plat::TForm* form = nullptr;
};

// The frame and caption each border style has, as the window system reports them.
struct StyleCase {
  const char* name;
  plat::TFormBorderStyle style;
  int frame_x_metric, frame_y_metric, caption_metric;  // -1: none
};

const StyleCase kStyles[] = {
    {"none", plat::bsNone, -1, -1, -1},
    {"single", plat::bsSingle, plat::SM_CXFIXEDFRAME, plat::SM_CYFIXEDFRAME, plat::SM_CYCAPTION},
    {"sizeable", plat::bsSizeable, plat::SM_CXFRAME, plat::SM_CYFRAME, plat::SM_CYCAPTION},
    {"dialog", plat::bsDialog, plat::SM_CXFIXEDFRAME, plat::SM_CYFIXEDFRAME, plat::SM_CYCAPTION},
    {"tool window", plat::bsToolWindow, plat::SM_CXFIXEDFRAME, plat::SM_CYFIXEDFRAME, plat::SM_CYSMCAPTION},
    {"sizeable tool window", plat::bsSizeToolWin, plat::SM_CXFRAME, plat::SM_CYFRAME, plat::SM_CYSMCAPTION},
};

int Metric(int index) { return index < 0 ? 0 : plat::GetSystemMetrics(index); }

TEST_F(FormShapeTest, WindowRegionFollowsTheFrameAndTheCaptionOfEveryBorderStyle) {
  form->Show();
  TZLKFormShape* shape = NewRectShape();
  for (const StyleCase& c : kStyles) {
    for (bool show_caption : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (show_caption ? ", caption shown" : ", caption hidden"));
      form->SetBorderStyle(c.style);  // a new window, not shown: its region is what counts
      shape->SetBoolean(TZLKFormShape::kShowFormCaption, show_caption);
      shape->ReRegion();
      const int fx = Metric(c.frame_x_metric), fy = Metric(c.frame_y_metric), caption = Metric(c.caption_metric);
      const int w = form->Width(), h = form->Height();
      // The client rectangle inflated by 1, moved past the frame and the caption.
      Region expected = RectRegion(fx - 1, caption + fy - 1, w - fx + 1, h - fy + 1);
      Region strip = RectRegion(0, 0, w, caption + fy);
      const bool has_strip = show_caption && c.style != plat::bsNone;
      Combine(expected.handle, strip.handle, has_strip ? plat::RGN_OR : plat::RGN_DIFF);
      EXPECT_TRUE(WindowRegionIs(expected.handle));
      EXPECT_EQ(shape->CaptionHeight(), caption);
      EXPECT_EQ(shape->InnerRect().right, w - 2 * fx + 1);
      EXPECT_TRUE(shape->WindowRegion() != nullptr && plat::EqualRgn(shape->WindowRegion(), expected.handle));
    }
  }
}

TEST_F(FormShapeTest, AMaximisedFormKeepsOnlyItsCaptionStrip) {
  ShowAs(plat::bsSizeable);
  TZLKFormShape* shape = NewRectShape();
  shape->Init();
  form->SetWindowState(plat::wsMaximized);  // the size message shapes it again
  plat::test::Pump();
  const int fy = plat::GetSystemMetrics(plat::SM_CYFRAME);
  const int caption = plat::GetSystemMetrics(plat::SM_CYCAPTION);
  Region strip = RectRegion(0, 0, form->Width(), caption + fy);
  EXPECT_TRUE(WindowRegionIs(strip.handle));
}

TEST_F(FormShapeTest, WhileLoadingNothingIsShapedAndLoadingEndsWithTheShapeAndTheHook) {
  ShowAs(plat::bsNone);
  form->BeginLoading();
  auto* shape = new TZLKFormShape(form);
  shape->Region()->SetRegionShape(rsElliptic);
  shape->ReRegion();
  EXPECT_EQ(WindowRegion(), nullptr);
  EXPECT_FALSE(shape->Hooked());
  form->EndLoading();
  EXPECT_TRUE(shape->Hooked());
  Region ellipse(plat::CreateEllipticRgn(-1, -1, form->Width() + 1, form->Height() + 1));
  EXPECT_TRUE(WindowRegionIs(ellipse.handle));
}

TEST_F(FormShapeTest, AShadowShrinksTheShapeAndJoinsTheWindowRegion) {
  ShowAs(plat::bsNone);
  TZLKFormShape* shape = NewRectShape();
  shape->Region()->Shadow()->SetStyle(hssSolid);
  shape->Region()->Shadow()->SetDepth(5);  // its change shapes the form again
  const int w = form->Width(), h = form->Height();
  Region expected = RectRegion(-1, -1, w + 1 - 5, h + 1 - 5);
  Region shadow = RectRegion(4, 4, w + 1, h + 1);
  Combine(expected.handle, shadow.handle, plat::RGN_OR);
  EXPECT_TRUE(WindowRegionIs(expected.handle));
}

TEST_F(FormShapeTest, AMaskBitmapSizesTheForm) {
  ShowAs(plat::bsSingle);
  auto* shape = new TZLKFormShape(form);
  TZLKRegion* region = shape->Region();
  region->SetRegionShape(rsBitmap);
  EXPECT_EQ(form->Width(), 240) << "no picture in the mask yet: the size stays";
  region->SetRegionShape(rsRect);
  region->Mask()->BorderBmp(TZLKRegionMask::kBorderBmp)->SetSize(60, 40);
  Region mask_shape(plat::CreateEllipticRgn(0, 0, 60, 40));
  region->Mask()->GetRegionData(mask_shape.handle);
  region->Shadow()->SetStyle(hssSolid);
  region->Shadow()->SetDepth(5);
  region->SetRegionShape(rsBitmap);
  const int fx = plat::GetSystemMetrics(plat::SM_CXFIXEDFRAME), fy = plat::GetSystemMetrics(plat::SM_CYFIXEDFRAME);
  const int caption = plat::GetSystemMetrics(plat::SM_CYCAPTION);
  EXPECT_EQ(form->Width(), 60 + 5 + 2 * fx);
  EXPECT_EQ(form->Height(), 40 + caption + 2 * fy + 5);
  EXPECT_EQ(form->Left(), 100) << "the position is kept";
  // The mask's region past the frame and caption, with its shadow, and the strip.
  Region expected(plat::CreateEllipticRgn(fx, caption + fy, fx + 60, caption + fy + 40));
  Region shadow(plat::CreateEllipticRgn(fx + 5, caption + fy + 5, fx + 65, caption + fy + 45));
  Region strip = RectRegion(0, 0, form->Width(), caption + fy);
  Combine(expected.handle, shadow.handle, plat::RGN_OR);
  Combine(expected.handle, strip.handle, plat::RGN_OR);
  EXPECT_TRUE(WindowRegionIs(expected.handle));
}

TEST_F(FormShapeTest, UserShapesByPointsAndByRegion) {
  ShowAs(plat::bsNone);
  auto* shape = new TZLKFormShape(form);
  shape->Region()->SetRegionShape(rsUserRegion);
  shape->SetPolygonShape({{0, 0}, {120, 0}, {0, 90}});
  Region triangle(plat::CreatePolygonRgn(std::vector<POINT>{{0, 0}, {120, 0}, {0, 90}}.data(), 3, plat::ALTERNATE));
  EXPECT_TRUE(WindowRegionIs(triangle.handle));
  Region ellipse(plat::CreateEllipticRgn(10, 10, 110, 60));
  shape->SetRegionShape(ellipse.handle);
  EXPECT_TRUE(WindowRegionIs(ellipse.handle));
}

TEST_F(FormShapeTest, TheClientAreaDragsTheFormExceptOverChildrenOrWithTheRightButtonDown) {
  ShowAs(plat::bsNone);
  TZLKFormShape* shape = NewRectShape();
  shape->Init();
  auto* panel = new TZLKCustomPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 40, 30);
  EXPECT_EQ(HitTest(POINT{120, 100}), plat::HTCAPTION);
  EXPECT_EQ(HitTest(POINT{20, 20}), plat::HTCLIENT) << "over a child";
  plat::SendMessage(form->Handle(), plat::WM_NCRBUTTONDOWN, plat::HTCAPTION, 0);
  EXPECT_EQ(HitTest(POINT{120, 100}), plat::HTCLIENT) << "while the right button is down";
  plat::SendMessage(form->Handle(), plat::WM_NCRBUTTONUP, plat::HTCAPTION, 0);
  EXPECT_EQ(HitTest(POINT{120, 100}), plat::HTCAPTION);
  shape->SetBoolean(TZLKFormShape::kFormDragable, false);
  EXPECT_EQ(HitTest(POINT{120, 100}), plat::HTCLIENT);
  shape->SetBoolean(TZLKFormShape::kFormDragable, true);

  // A press in the client area runs the window system's move loop, fed here
  // by the idle script: the form follows the mouse's way.
  const auto at = [&](plat::backend::EventKind kind, POINT client) {
    plat::backend::InputEvent event;
    event.kind = kind;
    event.screen = form->ClientToScreen(client);
    return event;
  };
  const plat::backend::InputEvent move = at(plat::backend::EventKind::kMouseMove, POINT{150, 140});
  const plat::backend::InputEvent up = at(plat::backend::EventKind::kMouseUp, POINT{150, 140});
  plat::test::SetIdleScript({[=] { plat::test::Inject(move); }, [=] { plat::test::Inject(up); }});
  plat::test::Inject(at(plat::backend::EventKind::kMouseMove, POINT{120, 100}));
  plat::test::Inject(at(plat::backend::EventKind::kMouseDown, POINT{120, 100}));
  plat::test::Pump();
  EXPECT_EQ(form->Left(), 130);
  EXPECT_EQ(form->Top(), 120);

  // Off again, the form answers as before.
  delete shape;
  EXPECT_EQ(HitTest(POINT{120, 100}), plat::HTCLIENT);
  Region kept(WindowRegion());
  EXPECT_NE(kept.handle, nullptr) << "the window keeps the region it was given";
}

TEST_F(FormShapeTest, PaintingFillsTheClientAreaAndFramesTheShape) {
  ShowAs(plat::bsNone);
  auto* shape = new TZLKFormShape(form);
  shape->Region()->SetRegionShape(rsDiamond);
  shape->Region()->Border()->SetStyle(TZLKRegionBorderStyle::rbRaised);
  shape->Region()->Border()->SetColor(TZLKRegionBorder::kLightColor, 0x00FFFF);
  shape->Region()->Border()->SetColor(TZLKRegionBorder::kShadowColor, 0x800080);
  shape->FillObject()->SetStyle(sfBrush);
  shape->FillObject()->Brush()->SetColor(0xFF0000);
  shape->PaintBorder(nullptr);
  const plat::HDC dc = plat::GetDC(form->Handle());
  const auto at = [&](int x, int y) { return plat::GetPixel(dc, x, y); };
  // The frame follows the diamond of the client rectangle: the topmost pixel of
  // a column left of the middle faces up-left, the lowest right of it down-right.
  const RECT client{0, 0, form->ClientWidth(), form->ClientHeight()};
  Region diamond(ZLKCreateDiamondRgn(client));
  int top = 0, bottom = client.bottom - 1;
  while (!diamond.Has(client.right / 4, top)) ++top;
  while (!diamond.Has(client.right * 3 / 4, bottom)) --bottom;
  EXPECT_EQ(at(client.right / 4, top), 0x00FFFFu) << "upper-left edge in the light colour";
  EXPECT_EQ(at(client.right * 3 / 4, bottom), 0x800080u) << "lower-right edge in the shadow colour";
  EXPECT_EQ(at(client.right / 2, client.bottom / 2), 0xFF0000u) << "the fill inside";
  plat::ReleaseDC(form->Handle(), dc);
}

TEST_F(FormShapeTest, ATransparentPanelShowsTheShapesFill) {
  ShowAs(plat::bsNone);
  TZLKFormShape* shape = NewRectShape();
  shape->Region()->Border()->SetStyle(TZLKRegionBorderStyle::rbNone);
  shape->FillObject()->SetStyle(sfBrush);
  shape->FillObject()->Brush()->SetColor(0x0000FF);
  shape->Init();
  auto* panel = new TZLKCustomPanel(form);
  panel->SetParent(form);
  panel->SetBounds(40, 30, 60, 50);
  panel->SetColor(0x00FF00);
  panel->SetTransparent(true);
  EXPECT_TRUE(panel->BackBitmapCheck()) << "the form's shape offers its fill";
  plat::InvalidateRect(form->Handle(), nullptr, TRUE);
  plat::UpdateWindow(form->Handle());
  panel->Repaint();
  plat::test::Pump();
  const plat::test::Image shot = plat::test::Snapshot(form->Handle());
  const uint32_t red = plat::test::ImagePixel(0x0000FF);
  EXPECT_EQ(shot.At(10, 10), red) << "the form's own client area";
  EXPECT_EQ(shot.At(70, 55), red) << "inside the transparent panel";

  // The shape's own copy: the part under a rectangle moved by the point.
  plat::TBitmap target;
  target.SetPixelFormat(plat::pf24bit);
  target.SetSize(10, 10);
  ASSERT_TRUE(shape->BackDrawArea(target.Canvas(), RECT{0, 0, 10, 10}, POINT{20, 20}));
  EXPECT_EQ(target.Canvas()->Pixels(5, 5), static_cast<plat::TColor>(0x0000FF));
  shape->FillObject()->SetStyle(sfNone);
  EXPECT_FALSE(shape->BackBitmapCheck()) << "no fill, no background";
}

TEST_F(FormShapeTest, AGlobalImageListIsStoredByItsIdentifier) {
  auto* shape = new TZLKFormShape(form);
  EXPECT_FALSE(shape->HasImageListIdent());
  shape->SetImageList(ZLKContainer->ImageList());
  ASSERT_TRUE(shape->HasImageListIdent());
  plat::TMemoryStream stream;
  shape->WriteImageListIdent(stream);
  auto* other = new TZLKFormShape(form);
  stream.SetPosition(0);
  other->ReadImageListIdent(stream);
  EXPECT_EQ(other->ImageList(), ZLKContainer->ImageList());
}

TEST_F(FormShapeTest, OnlyOneShapeStandsOnAFormWhileDesigning) {
  plat::test::DesignMode::Set(*form, true);
  auto* first = new TZLKFormShape(form);
  const int count = form->ComponentCount();
  try {
    new TZLKFormShape(form);
    ADD_FAILURE() << "a second shape was made";
  } catch (const ZLKEOneInstError& error) {
    EXPECT_NE(error.Message().find("TZLKFormShape"), std::string::npos) << error.Message();
  }
  EXPECT_EQ(form->ComponentCount(), count) << "the refused one is gone from the form";
  plat::test::DesignMode::Set(*form, false);
  delete first;
  auto* again = new TZLKFormShape(form);
  auto* second = new TZLKFormShape(form);  // at run time nothing checks
  EXPECT_EQ(form->ComponentCount(), count + 1);
  delete second;
  delete again;
}

}  // namespace
}  // namespace zlk::test
