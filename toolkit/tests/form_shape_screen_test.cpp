// A star-shaped form on a real screen (the Qt backend under Xvfb, run by
// scripts/screen-tests.sh): a bevel panel and a browse edit inside the
// star, the form dragged by its client area with xdotool. The photographs
// (kept in the build tree's artifacts) show the desktop as it was outside
// the star, the form's fill inside it, and the form at its new place.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "plat/forms/forms.h"
#include "plat/forms/runtime.h"
#include "plat/testing/fixture.h"
#include "plat/testing/pixels.h"
#include "screen_support.h"
#include "plat/user.h"
#include "zlk/browse_edit.h"
#include "zlk/custom_control.h"
#include "zlk/form_shape.h"
#include "zlk/runtime.h"

namespace zlk::test {
namespace {

using plat::POINT;
using plat::RECT;
using plat::test::Image;

constexpr plat::TColor kFillColor = 0x30A0F0;      // orange
constexpr plat::TColor kBackdropColor = 0x40B040;  // a green window behind the form
constexpr int kSize = 400;
constexpr POINT kStart{100, 100};
constexpr POINT kDragBy{60, 40};

// Client points of a 400 × 400 star (its points at fractions of the size):
// inside, away from the children and the outline; outside, inside the form's rectangle.
constexpr POINT kInside[] = {{200, 100}, {60, 165}, {340, 165}, {200, 280}};
constexpr POINT kOutside[] = {{20, 20}, {380, 20}, {200, 370}, {20, 300}, {380, 300}};
constexpr POINT kDragPoint{200, 120};

class FormShapeOnScreen : public plat::test::PlatformTest {};

TEST_F(FormShapeOnScreen, AStarShapedFormShowsTheDesktopAroundItAndMovesWhenDragged) {
  plat::forms::Init();
  zlk::Init();
  plat::TForm* form = nullptr;
  plat::Application->CreateForm(form);
  form->SetBorderStyle(plat::TFormBorderStyle::bsNone);
  form->HandleNeeded();  // the display backend starts with the first window
  form->SetBounds(kStart.x, kStart.y, kSize, kSize);
  // The desktop where the form will stand and where it will go: a plain
  // window under part of it, so that what shows through is not just black.
  auto* backdrop = new plat::TForm(plat::Application);
  backdrop->SetBorderStyle(plat::TFormBorderStyle::bsNone);
  backdrop->SetBounds(kStart.x - 20, kStart.y - 20, kSize / 2 + 20, kSize + kDragBy.y + 40);
  backdrop->SetColor(kBackdropColor);
  backdrop->Show();
  const uint32_t green = Pixel(kBackdropColor);
  plat::test::PhotographWhenShown(backdrop->Handle(), {}, [&](const Image& image) { return image.At(10, 10) == green; });
  const RECT desktop_area{kStart.x, kStart.y, kStart.x + kSize + kDragBy.x, kStart.y + kSize + kDragBy.y};
  const Image desktop = plat::test::PhotographScreen(desktop_area, ScreenFile("zlk_form_shape_desktop.png"));
  ASSERT_EQ(desktop.width_px, kSize + kDragBy.x) << "no photograph of the screen";
  ASSERT_EQ(desktop.At(20, 20), green) << "the window behind";
  const auto desktop_at = [&](POINT screen) { return desktop.At(screen.x - kStart.x, screen.y - kStart.y); };

  auto* shape = new TZLKFormShape(form);
  shape->FillObject()->SetStyle(sfBrush);
  shape->FillObject()->Brush()->SetColor(kFillColor);
  shape->Region()->SetRegionShape(rsStar);
  auto* panel = new TZLKCustomBevelPanel(form);
  panel->SetParent(form);
  panel->SetBounds(150, 160, 100, 30);
  auto* browse = new TZLKBrowseEdit(form);
  browse->SetParent(form);
  browse->SetBounds(150, 205, 100, 22);
  browse->SetPath("/home/scans");
  shape->Init();
  shape->ReRegion();
  form->Show();

  const uint32_t fill = Pixel(kFillColor);
  const uint32_t face = Pixel(plat::clBtnFace);
  const Image shown = plat::test::PhotographWhenShown(
      form->Handle(), ScreenFile("zlk_form_shape_star.png"),
      [&](const Image& image) { return image.width_px == kSize && image.At(kInside[0].x, kInside[0].y) == fill; });
  ASSERT_EQ(shown.width_px, kSize);
  for (POINT p : kInside) EXPECT_EQ(shown.At(p.x, p.y), fill) << "inside the star at " << p.x << "," << p.y;
  for (POINT p : kOutside) {
    EXPECT_EQ(shown.At(p.x, p.y), desktop_at(POINT{kStart.x + p.x, kStart.y + p.y}))
        << "the desktop outside the star at " << p.x << "," << p.y;
  }
  EXPECT_EQ(shown.At(200, 175), face) << "the bevel panel";
  bool is_browse_drawn = false;
  for (int x = 150; x < 250 && !is_browse_drawn; ++x) is_browse_drawn = shown.At(x, 216) != shown.At(150, 216);
  EXPECT_TRUE(is_browse_drawn) << "the browse edit";

  // A real drag by the client area, one action at a time: each xdotool
  // action waits for the effect of the one before it, as a person's hand
  // would wait for the window.
  const POINT from = form->ClientToScreen(kDragPoint);
  const POINT halfway{from.x + 20, from.y + 10};
  const POINT to{from.x + kDragBy.x, from.y + kDragBy.y};
  bool is_pressed = false;
  const plat::UINT_PTR press_hook = form->AddWindowProcHook([&](plat::TMessage& msg) {
    if (msg.Msg == plat::WM_NCLBUTTONDOWN) is_pressed = true;
    return false;
  });
  const auto mousemove = [](POINT at) {
    return "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y);
  };
  const auto form_at = [&](POINT offset) {
    return [&form, offset] {
      RECT now{};
      plat::GetWindowRect(form->Handle(), &now);
      return now.left == kStart.x + offset.x && now.top == kStart.y + offset.y;
    };
  };
  const auto is_cursor_at = [](POINT at) {
    return [at] {
      POINT now{};
      plat::GetCursorPos(&now);
      return now.x == at.x && now.y == at.y;
    };
  };
  const std::vector<ShellStep> drag = {
      {mousemove(from), is_cursor_at(from)},
      {"xdotool mousedown 1", [&] { return is_pressed; }},
      {mousemove(halfway), form_at(POINT{20, 10})},
      {mousemove(to), form_at(kDragBy)},
      {"xdotool mouseup 1", [&] { return form_at(kDragBy)() && plat::GetCapture() == nullptr; }},
  };
  EXPECT_EQ(RunLoopWithShellSteps(form, drag, std::chrono::seconds(30)), 0);
  form->RemoveWindowProcHook(press_hook);
  RECT moved{};
  plat::GetWindowRect(form->Handle(), &moved);
  EXPECT_EQ(moved.left, kStart.x + kDragBy.x);
  EXPECT_EQ(moved.top, kStart.y + kDragBy.y);

  const Image after = plat::test::PhotographWhenShown(
      form->Handle(), ScreenFile("zlk_form_shape_moved.png"),
      [&](const Image& image) { return image.width_px == kSize && image.At(kInside[0].x, kInside[0].y) == fill; });
  ASSERT_EQ(after.width_px, kSize);
  for (POINT p : kInside) EXPECT_EQ(after.At(p.x, p.y), fill) << "inside the moved star at " << p.x << "," << p.y;
  for (POINT p : kOutside) {
    EXPECT_EQ(after.At(p.x, p.y), desktop_at(POINT{moved.left + p.x, moved.top + p.y}))
        << "the desktop outside the moved star at " << p.x << "," << p.y;
  }
  // Where the star's top stood before the move, the desktop shows again.
  const Image vacated = plat::test::PhotographScreen(RECT{kStart.x, kStart.y, kStart.x + kSize, kStart.y + 40});
  ASSERT_EQ(vacated.width_px, kSize);
  EXPECT_EQ(vacated.At(200, 20), desktop.At(200, 20));
  delete backdrop;
  zlk::Shutdown();
  plat::forms::Shutdown();
}

}  // namespace
}  // namespace zlk::test
