// Every component on a real screen (the Qt backend under Xvfb with system
// fonts, run by scripts/screen-tests.sh): Japanese captions in IPAPGothic,
// reached through the font engine's face substitution. Each form is
// photographed into the build tree's artifacts and checked by its pixels:
// the gradient's two ends, a sphere lighter inside than at its rim, labels
// that drew something; the shine button's colours and file-view rows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/app_hint.h"
#include "components/color_button.h"
#include "components/dxf_label.h"
#include "components/file_view.h"
#include "components/font_name_combo_box.h"
#include "components/grad_box.h"
#include "components/history_combo_box.h"
#include "components/multi_col_combo_box.h"
#include "components/shine_speed_button.h"
#include "components/runtime.h"
#include "components/shadow_label.h"
#include "plat/controls.h"
#include "plat/font.h"
#include "plat/forms/forms.h"
#include "plat/gdi.h"
#include "plat/testing/fixture.h"
#include "plat/testing/pixels.h"
#include "plat/testing/shell_steps.h"
#include "plat/text.h"

namespace components::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace components_screen_test_cases {
namespace {

using namespace plat;
using plat::test::Image;

constexpr char kJapaneseFace[] = "ＭＳ Ｐゴシック";
constexpr TColor kBarTop = 0x808080;   // grey
constexpr TColor kBarLast = 0xF0D8C8;  // a light grey-blue
constexpr int kTolerance = 3;          // per component, for the gradient's first and last bands

std::string ScreenFile(const std::string& name) {
  const std::string folder = COMPONENTS_SCREEN_DIR;
  std::system(("mkdir -p '" + folder + "'").c_str());
  return folder + "/" + name;
}

uint32_t Pixel(TColor color) { return plat::test::ImagePixel(static_cast<COLORREF>(ColorToRGB(color))); }

bool IsNear(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > kTolerance) return false;
  }
  return true;
}

int Brightness(uint32_t rgb) { return static_cast<int>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)); }

bool IsUniform(const Image& image, const RECT& area) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (image.At(x, y) != image.At(area.left, area.top)) return false;
    }
  }
  return true;
}

bool HasScalableFont(TFont* font) {
  HDC dc = GetDC(nullptr);
  HFONT old = SelectObject(dc, font->Handle());
  TEXTMETRIC metrics;
  const bool is_scalable = GetTextMetrics(dc, &metrics) != FALSE && (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return is_scalable;
}

class ComponentsOnScreen : public plat::test::PlatformTest {};

TEST_F(ComponentsOnScreen, EveryComponentShowsOnOneForm) {
  components::Init();
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->HandleNeeded();  // the display backend starts with the first window, before any text is measured
  form->SetBorderStyle(bsNone);
  form->SetBounds(40, 40, 514, 246);
  form->SetColor(clBlack);
  form->Font()->SetName(kJapaneseFace);
  form->Font()->SetSize(9);
  form->Font()->SetColor(clWhite);

  auto* bar = new TGradBox(form);  // a side panel: grey at the bottom to grey-blue at the top
  bar->SetParent(form);
  bar->SetBounds(480, 10, 24, 226);
  bar->SetTopColor(kBarTop);
  bar->SetLastColor(kBarLast);
  bar->SetGradStyle(gsBottomTop);
  auto* frame = new TGradBox(form);
  frame->SetParent(form);
  frame->SetBounds(36, 8, 300, 150);
  frame->SetTopColor(0x404040);
  frame->SetLastColor(0x101010);
  frame->SetDrawOutLine(true);
  frame->SetOutLineColor(clGray);

  auto* title = new TdxfLabel(form);
  title->SetParent(form);
  title->SetBounds(8, 8, 20, 150);
  title->SetCaption("ｽｷｬﾅ設定");
  title->SetFont(form->Font());
  title->SetTransparent(true);
  ASSERT_TRUE(HasScalableFont(title->Font())) << "no scalable Japanese face";
  title->SetAngle(90);
  title->Effect3D()->SetDepth(2);
  title->Effect3D()->SetShadowedColor(clGray);

  auto* label = new TShadowLabel(form);
  label->SetParent(form);
  label->SetAutoSize(false);
  label->SetBounds(44, 20, 100, 20);
  label->SetCaption("ｽｷｬﾝ解像度 ：");
  label->SetTransparent(true);
  label->SetLayout(tlCenter);
  label->SetAlignment(taRightJustify);

  auto* combo = new TMultiColComboBox(form);
  combo->SetParent(form);
  combo->SetBounds(150, 20, 182, 24);
  combo->SetCanEdit(false);
  combo->Columns()->Items(0)->SetWidth(112);
  combo->Columns()->Items(0)->SetColor(clSilver);
  combo->Columns()->Add()->SetWidth(70);
  combo->Columns()->Items(1)->SetColor(clWhite);
  combo->Font()->SetColor(clBlack);
  for (const char* line : {"ｽｷｬﾅｰ既定,既定", "300 dpi,300", "600 dpi,600"}) combo->Items()->Add(line);
  combo->SetItemIndex(1);

  auto* status = new TShadowLabel(form);
  status->SetParent(form);
  status->SetAutoSize(false);
  status->SetBounds(36, 170, 430, 24);
  status->SetCaption("使用するスキャナ機器を選択してください。");
  status->SetGradation(true);
  status->SetGradationColor(clNavy);
  status->SetColor(clBlack);
  status->SetTextGradation(tg3Colors);
  status->SetTextMidColor(clYellow);
  status->SetTextGradationColor(clAqua);

  auto* sphere = new TdxfColorButton(form);
  sphere->SetParent(form);
  sphere->SetBounds(360, 20, 100, 40);
  sphere->SetColor(clSilver);
  auto* scan = new TdxfColorButton(form);
  scan->SetParent(form);
  scan->SetBounds(360, 80, 76, 16);
  scan->Caption()->Add("ﾌﾟﾚﾋﾞｭｰ");
  scan->Font()->SetColor(clBlack);

  auto* hint = new TAppHint(form);
  hint->SetHintStyle(hsRoundRect);

  form->Show();
  const uint32_t bar_bottom = Pixel(kBarTop);
  const uint32_t bar_top = Pixel(kBarLast);
  const Image shot = plat::test::PhotographWhenShown(form->Handle(), ScreenFile("components_form.png"),
                                                     [&](const Image& image) {
                                                       return image.width_px == 514 && image.height_px == 246 &&
                                                              IsNear(image.At(492, 11), bar_top) &&
                                                              IsNear(image.At(492, 234), bar_bottom);
                                                     });
  ASSERT_EQ(shot.width_px, 514);
  ASSERT_EQ(shot.height_px, 246);
  EXPECT_TRUE(IsNear(shot.At(492, 11), bar_top)) << std::hex << shot.At(492, 11);
  EXPECT_TRUE(IsNear(shot.At(492, 234), bar_bottom)) << std::hex << shot.At(492, 234);
  EXPECT_GT(Brightness(shot.At(410, 40)), Brightness(shot.At(363, 40))) << "the sphere's centre and rim";
  EXPECT_FALSE(IsUniform(shot, RECT{8, 8, 28, 158})) << "the vertical title";
  EXPECT_FALSE(IsUniform(shot, RECT{44, 20, 144, 40})) << "the field label";
  EXPECT_FALSE(IsUniform(shot, RECT{36, 170, 466, 194})) << "the status line";
  EXPECT_FALSE(IsUniform(shot, RECT{150, 20, 332, 38})) << "the list";
  components::Shutdown();
}


TEST_F(ComponentsOnScreen, TheListComponentsAndTheShineButtonShowOnOneForm) {
  const std::string folder = WorkPath("shown");
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "/フォルダ'").c_str()), 0);
  plat::test::WriteFileBytes(folder + "/readme.txt", std::string(3000, 'r'));
  plat::test::WriteFileBytes(folder + "/scan0001.tif", std::string(70000, 's'));
  components::Init();
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->HandleNeeded();
  form->SetBorderStyle(bsNone);
  form->SetBounds(60, 60, 480, 300);
  form->SetColor(clWhite);
  form->Font()->SetName(kJapaneseFace);
  form->Font()->SetSize(9);

  constexpr TColor kShineFrom = 0x800000;  // navy
  constexpr TColor kShineTo = 0xFFC080;    // a light blue
  auto* shine = new TShineSpeedButton(form);
  shine->SetParent(form);
  shine->SetBounds(10, 10, 120, 40);
  shine->SetCaption("ｽｷｬﾝ");
  shine->Colors()->SetColor(kShineFrom);
  shine->Colors()->SetGradColor(kShineTo);
  shine->Colors()->SetGradation(true);
  shine->Colors()->SetGradVertical(true);
  shine->Font()->SetColor(clWhite);

  auto* fonts = new TFontNameComboBox(form);
  fonts->SetParent(form);
  fonts->SetBounds(140, 10, 200, 24);

  auto* history = new THistoryComboBox(form);
  history->SetParent(form);
  history->SetSaveMode(hsManual);
  history->SetBounds(140, 40, 200, 24);
  for (const char* entry : {"600 dpi", "300 dpi"}) history->AddText(entry);

  auto* files = new TFileView(form);
  files->SetParent(form);
  files->SetBounds(10, 80, 460, 210);
  files->SetFileName(folder);
  files->FileListNameSort(0);

  form->Show();
  fonts->SetValue(kJapaneseFace);  // the first family when the face has another name here
  history->SetItemIndex(0);
  // Navy near the top of the gradient, light blue near its bottom.
  const auto is_dark_blue = [](uint32_t rgb) { return (rgb & 0xFF) > 0x70 && (rgb >> 8 & 0xFF) < 0x30 && (rgb >> 16) < 0x30; };
  const auto is_light_blue = [](uint32_t rgb) { return (rgb & 0xFF) > 0xD0 && (rgb >> 8 & 0xFF) > 0x80 && (rgb >> 16) > 0x50; };
  const Image shot = plat::test::PhotographWhenShown(form->Handle(), ScreenFile("components_lists_form.png"),
                                                     [&](const Image& image) {
                                                       return image.width_px == 480 && image.height_px == 300 &&
                                                              is_dark_blue(image.At(14, 13)) &&
                                                              is_light_blue(image.At(14, 46));
                                                     });
  ASSERT_EQ(shot.width_px, 480);
  ASSERT_EQ(shot.height_px, 300);
  // The shine button: its gradient from navy at the top to light blue at
  // the bottom, inside its frame, and a caption that drew.
  EXPECT_TRUE(is_dark_blue(shot.At(14, 13))) << std::hex << shot.At(14, 13);
  EXPECT_TRUE(is_light_blue(shot.At(14, 46))) << std::hex << shot.At(14, 46);
  EXPECT_LT(Brightness(shot.At(14, 20)), Brightness(shot.At(14, 40))) << "brighter towards the bottom";
  EXPECT_FALSE(IsUniform(shot, RECT{40, 20, 100, 40})) << "the button's caption";
  // The file view: three rows under the header, not one colour.
  ASSERT_EQ(files->Items()->Count(), 3);
  EXPECT_EQ(files->Items()->Item(0)->Caption(), "フォルダ");
  EXPECT_FALSE(IsUniform(shot, RECT{14, 104, 460, 150})) << "the file rows";
  EXPECT_FALSE(IsUniform(shot, RECT{142, 12, 338, 32})) << "the font list";
  EXPECT_FALSE(IsUniform(shot, RECT{142, 42, 338, 62})) << "the history";
  components::Shutdown();
}

// On the display too: a 40-pixel shine button's gradient runs one way, and
// the leader-line hint, which fills nothing, shows the form beneath it with
// its black line over it.
TEST_F(ComponentsOnScreen, AShortShineGradientAndTheLeaderLineHint) {
  constexpr TColor kGround = 0xC0FFC0;  // a light green
  constexpr uint32_t kShineFrom = 0xFFC080, kShineTo = 0x000080;
  components::Init();
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->HandleNeeded();
  form->SetBorderStyle(bsNone);
  form->SetBounds(80, 80, 300, 200);
  form->SetColor(kGround);
  auto* shine = new TShineSpeedButton(form);
  shine->SetParent(form);
  shine->SetBounds(10, 10, 40, 40);
  shine->SetUpFrame(false);
  shine->Colors()->SetColor(static_cast<TColor>((kShineFrom & 0xFF) << 16 | (kShineFrom & 0xFF00) | kShineFrom >> 16));
  shine->Colors()->SetGradColor(static_cast<TColor>((kShineTo & 0xFF) << 16 | (kShineTo & 0xFF00) | kShineTo >> 16));
  shine->Colors()->SetGradVertical(true);
  shine->Colors()->SetGradation(true);
  form->Show();
  const Image shot = plat::test::PhotographWhenShown(form->Handle(), ScreenFile("components_shine_short.png"),
                                                     [&](const Image& image) {
                                                       return image.width_px == 300 && IsNear(image.At(30, 10), kShineFrom) &&
                                                              image.At(200, 100) == Pixel(kGround);
                                                     });
  ASSERT_EQ(shot.width_px, 300);
  EXPECT_TRUE(IsNear(shot.At(30, 10), kShineFrom)) << std::hex << shot.At(30, 10);
  EXPECT_FALSE(IsNear(shot.At(30, 49), kShineFrom)) << std::hex << shot.At(30, 49);
  for (int shift : {0, 8, 16}) {
    const int direction = static_cast<int>(kShineTo >> shift & 0xFF) - static_cast<int>(kShineFrom >> shift & 0xFF);
    for (int y = 11; y < 50; ++y) {
      const int step = static_cast<int>(shot.At(30, y) >> shift & 0xFF) - static_cast<int>(shot.At(30, y - 1) >> shift & 0xFF);
      EXPECT_GE(step * direction, 0) << "component " << shift << " at " << y;
    }
  }

  auto* app_hint = new TAppHint(form);
  app_hint->SetHintStyle(hsLineString);
  app_hint->SetShadowVisible(false);
  auto* window = new THintEx(form);
  window->ActivateHint(RECT{140, 140, 240, 160}, "ﾋﾝﾄ");
  const Image hint = plat::test::PhotographWhenShown(window->Handle(), ScreenFile("components_line_hint.png"),
                                                     [&](const Image& image) {
                                                       return image.width_px > 0 &&
                                                              image.At(image.width_px / 2, image.height_px - 2) == 0;
                                                     });
  ASSERT_GT(hint.width_px, 0);
  EXPECT_EQ(hint.At(hint.width_px / 2, hint.height_px - 2), 0u) << "the leader line";
  EXPECT_EQ(hint.At(hint.width_px - 3, 3), Pixel(kGround)) << "the form beneath";
  delete window;
  components::Shutdown();
}

// A list of 20 lines dropped 8 rows high, as a person works it through the
// X server: a click on its scroll bar's down arrow, on the track below the
// thumb and on the up arrow, and the wheel turned down and up, each scroll
// the list while it stays down; a click on a row then chooses that line.
TEST_F(ComponentsOnScreen, ADroppedListScrollsByItsBarAndTheWheel) {
  constexpr int kLines = 20;
  constexpr int kRows = 8;
  constexpr int kItemHeight = 15;  // every multi-column list's
  components::Init();
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->HandleNeeded();
  form->SetBorderStyle(bsNone);
  form->SetBounds(100, 60, 300, 100);
  auto* combo = new TMultiColComboBox(form);
  combo->SetParent(form);
  combo->SetBounds(20, 20, 136, 18);
  combo->SetCanEdit(false);
  combo->Columns()->Items(0)->SetWidth(112);
  combo->Columns()->Add()->SetWidth(70);
  combo->SetDropDownCount(kRows);
  for (int i = 0; i < kLines; ++i) combo->Items()->Add("line " + std::to_string(i) + ",value " + std::to_string(i));
  combo->SetItemIndex(0);
  form->Show();
  COMBOBOXINFO info;
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
  const HWND list = info.hwndList;
  // Where the list drops: below the field, as wide as the two columns, the
  // rows inside a one-pixel border; the scroll bar along its right side.
  RECT field{};
  GetWindowRect(combo->Handle(), &field);
  const RECT dropped{field.left, field.bottom, field.left + 112 + 70, field.bottom + kRows * kItemHeight + 2};
  const int bar_x = dropped.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  const auto at = [](int x, int y) { return "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y); };
  const auto top_is = [&](int top) {
    return [=] { return combo->DroppedDown() && SendMessage(list, LB_GETTOPINDEX, 0, 0) == top; };
  };
  const std::string on_list = at(dropped.left + 20, dropped.top + 20);
  struct Step {
    const char* name;
    plat::test::ShellStep step;
  };
  const Step steps[] = {
      {"a click on the field drops the list",
       {at(field.left + 20, field.top + 8) + " click 1", [&] { return combo->DroppedDown(); }}},
      {"the down arrow", {at(bar_x, dropped.bottom - 1 - arrow / 2) + " click 1", top_is(1)}},
      {"the track below the thumb", {at(bar_x, dropped.bottom - 1 - arrow - 3) + " click 1", top_is(1 + kRows)}},
      {"the up arrow", {at(bar_x, dropped.top + 1 + arrow / 2) + " click 1", top_is(kRows)}},
      {"the wheel a notch down", {on_list + " click 5", top_is(kRows + 3)}},
      {"the wheel a notch up", {on_list + " click 4", top_is(kRows)}},
      {"a click on the third row",
       {at(dropped.left + 20, dropped.top + 1 + 2 * kItemHeight + kItemHeight / 2) + " click 1",
        [&] { return !combo->DroppedDown(); }}},
  };
  std::vector<plat::test::ShellStep> shell_steps;
  std::vector<bool> taken(std::size(steps), false);
  for (size_t i = 0; i < std::size(steps); ++i) {
    shell_steps.push_back({steps[i].step.command, [&, i] { return taken[i] = steps[i].step.is_done(); }});
  }
  EXPECT_EQ(plat::test::RunLoopWithShellSteps(form, shell_steps, std::chrono::seconds(60)), 0);
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_TRUE(taken[i]) << steps[i].name << ": no effect";
  EXPECT_EQ(combo->ItemIndex(), kRows + 2);
  components::Shutdown();
}

}  // namespace
}  // namespace components_screen_test_cases
}  // namespace components::test
