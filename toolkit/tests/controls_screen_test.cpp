// The spin edit and the browse edit on one form on a real screen (the Qt
// backend under Xvfb, run by scripts/screen-tests.sh): an xdotool click on
// the spin button's upper half steps the value, and the form's photograph
// (kept in the build tree's artifacts) shows the form's colour at a free
// point, the spin button's frame and arrows, and a browse button that drew
// something.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "plat/forms/forms.h"
#include "plat/forms/runtime.h"
#include "plat/user.h"
#include "plat/testing/fixture.h"
#include "plat/testing/pixels.h"
#include "screen_support.h"
#include "zlk/browse_edit.h"
#include "zlk/runtime.h"
#include "zlk/spin_edit.h"

namespace zlk::test {
namespace {

using plat::POINT;
using plat::RECT;
using plat::test::Image;

constexpr plat::TColor kFormColor = 0xC0C0C0;

bool IsUniform(const Image& image, const RECT& area) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (image.At(x, y) != image.At(area.left, area.top)) return false;
    }
  }
  return true;
}

class ControlsOnScreen : public plat::test::PlatformTest {};

TEST_F(ControlsOnScreen, SpinEditAndBrowseEditShowAndAnswerAClick) {
  plat::forms::Init();
  zlk::Init();
  plat::TForm* form = nullptr;
  plat::Application->CreateForm(form);
  form->HandleNeeded();  // the display backend starts with the first window, before any text is measured
  form->SetBorderStyle(plat::TFormBorderStyle::bsNone);
  form->SetBounds(60, 60, 320, 120);
  form->SetColor(kFormColor);
  auto* spin = new TZLKSpinEdit(form);
  spin->SetParent(form);
  spin->SetBounds(20, 60, 70, 22);
  spin->SetMaxValue(9999);
  spin->SetValue(1);
  auto* browse = new TZLKBrowseEdit(form);
  browse->SetParent(form);
  browse->SetBounds(20, 20, 260, 22);
  browse->SetPath("/home/scans");
  form->Show();

  // Where the parts lie in the form's picture (the form has no frame).
  const POINT form_origin = form->ClientOrigin();
  const auto in_form = [&](plat::TControl* control, POINT point) {
    const POINT screen = control->ClientToScreen(point);
    return POINT{screen.x - form_origin.x, screen.y - form_origin.y};
  };
  TZLKSpinButton* button = spin->Button();
  const int side = button->Width();
  const POINT frame_corner = in_form(button->Parent(), POINT{0, 0});
  // The arrows of the normal frame (3 pixels): the up arrow's middle row,
  // the down arrow's second row.
  const int up_x = static_cast<int>(std::nearbyint(side / 4.0 - 2)) + 1;
  const int down_x = static_cast<int>(std::nearbyint(3 * side / 4.0 - 2)) - 1;
  const POINT up_arrow = in_form(button->Parent(), POINT{up_x + 1, up_x + 1});
  const POINT down_arrow = in_form(button->Parent(), POINT{down_x + 2, down_x + 1});
  TZLKSpeedButton* browse_button = browse->CustomButtons()->Items(0)->Button();
  const POINT browse_corner = in_form(browse, POINT{browse_button->Left(), browse_button->Top()});
  const RECT browse_area{browse_corner.x, browse_corner.y, browse_corner.x + browse_button->Width(),
                         browse_corner.y + browse_button->Height()};
  const uint32_t form_pixel = Pixel(kFormColor);
  const uint32_t frame_pixel = Pixel(plat::clWindowFrame);
  const uint32_t black = Pixel(plat::clBlack);

  const Image shot = plat::test::PhotographWhenShown(
      form->Handle(), ScreenFile("zlk_controls_form.png"), [&](const Image& image) {
        return image.width_px == 320 && image.At(300, 100) == form_pixel &&
               image.At(frame_corner.x, frame_corner.y) == frame_pixel;
      });
  ASSERT_EQ(shot.width_px, 320);
  ASSERT_EQ(shot.height_px, 120);
  EXPECT_EQ(shot.At(300, 100), form_pixel) << "the form's colour at a free point";
  EXPECT_EQ(shot.At(frame_corner.x, frame_corner.y), frame_pixel) << "the spin button's frame";
  EXPECT_EQ(shot.At(up_arrow.x, up_arrow.y), black) << "the up arrow";
  EXPECT_EQ(shot.At(down_arrow.x, down_arrow.y), black) << "the down arrow";
  EXPECT_FALSE(IsUniform(shot, browse_area)) << "the browse button";

  // A real click on the upper half steps the value once; a form timer
  // drives the steps while the application's loop runs.
  const POINT upper = button->Parent()->ClientToScreen(POINT{3, 3});
  EXPECT_EQ(RunLoopWithShell(
                form, "xdotool mousemove " + std::to_string(upper.x) + " " + std::to_string(upper.y) + " click 1",
                [&] { return spin->Text() != "1"; }, std::chrono::seconds(5)),
            0);
  EXPECT_EQ(spin->GetValue(), 2);
  zlk::Shutdown();
  plat::forms::Shutdown();
}

}  // namespace
}  // namespace zlk::test
