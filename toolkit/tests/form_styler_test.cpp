// The title-bar styler on a small headless form, read back from the
// window's DC: the gradient's colours at both ends and its steps, the
// caption text by alignment, active and inactive captions, owner drawing
// clipped to its rectangles, the caption held while hooked, nothing painted
// while disabled, and hooks of the styler and the form fill taken off in
// either order.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "pixel_rows.h"
#include "plat/forms/forms.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/sys_colors.h"
#include "plat/testing/design_mode.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "zlk/application.h"
#include "zlk/containers.h"
#include "zlk/form_fill.h"
#include "zlk/form_styler.h"
#include "zlk/image_list_item.h"

namespace zlk::test {
namespace {

// A sizeable 200 x 80 form: frame 4, caption 18. The caption bar the styler
// paints is (4, 4, 196, 22); its text area is (28, 4, 130, 22): the icon
// (16 + 4 + 4) at the left, the close button (18 + 3 * 4) and the two boxes
// (2 * 18) at the right. The system's buttons cover rows 5-18 from x = 144,
// so rows 19 and 20 show the bar from end to end.
constexpr int kBarLeft = 4, kBarRight = 196, kTextLeft = 28, kTextRight = 130, kPlainRow = 20;

class FormStylerTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form = new plat::TForm(plat::Application);
    form->SetBounds(100, 100, 200, 80);
    form->Show();
    plat::SetActiveWindow(form->Handle());
    plat::test::Pump();
  }
  void TearDown() override {
    delete form;
    ToolkitTest::TearDown();
  }
  TZLKFormStyler* NewStyler(TZLKFormStyleOptions options = TZLKFormStyler::kDefaultOptions) {
    auto* styler = new TZLKFormStyler(form);
    styler->SetOptions(options);
    styler->Init();
    plat::test::Pump();
    return styler;
  }
  // Window pixels of row `y` from x = left to right - 1.
  std::vector<plat::COLORREF> Row(int y, int left = kBarLeft, int right = kBarRight) {
    plat::test::Pump();
    plat::HDC dc = plat::GetWindowDC(form->Handle());
    std::vector<plat::COLORREF> row;
    for (int x = left; x < right; ++x) row.push_back(plat::GetPixel(dc, x, y));
    plat::ReleaseDC(form->Handle(), dc);
    return row;
  }
  // The columns of the caption bar holding `colour`, between x = 24 and 140
  // (clear of the icon and the buttons, which have white edges).
  std::vector<int> InkColumns(plat::COLORREF colour) {
    std::vector<int> columns;
    for (int y = 4; y < 22; ++y) {
      const std::vector<plat::COLORREF> row = Row(y, 24, 140);
      for (size_t i = 0; i < row.size(); ++i) {
        if (row[i] == colour) columns.push_back(24 + static_cast<int>(i));
      }
    }
    std::sort(columns.begin(), columns.end());
    return columns;
  }
  static size_t Distinct(const std::vector<plat::COLORREF>& row) { return std::set<plat::COLORREF>(row.begin(), row.end()).size(); }
  static plat::COLORREF Sys(int index) { return plat::GetSysColor(index); }
  plat::TForm* form = nullptr;
};

TEST_F(FormStylerTest, TheGradientRunsFromBlackToTheCaptionColourInItsSteps) {
  // The system's icon (from x = 5) and buttons (from x = 144), rows 5-18.
  const auto icon_and_buttons = [&] {
    std::vector<plat::COLORREF> pixels;
    for (int y = 5; y < 19; ++y) {
      for (const std::vector<plat::COLORREF>& part : {Row(y, 5, 19), Row(y, 144, 194)}) {
        pixels.insert(pixels.end(), part.begin(), part.end());
      }
    }
    return pixels;
  };
  const std::vector<plat::COLORREF> system_drawn = icon_and_buttons();
  TZLKFormStyler* styler = NewStyler();
  ASSERT_TRUE(styler->Active());
  // Their own pixels stay; where the system showed its bar, the gradient.
  const std::vector<plat::COLORREF> styled = icon_and_buttons();
  int kept = 0;
  for (size_t i = 0; i < styled.size(); ++i) {
    if (system_drawn[i] == Sys(plat::COLOR_ACTIVECAPTION)) continue;
    ASSERT_EQ(styled[i], system_drawn[i]) << "pixel " << i;
    ++kept;
  }
  EXPECT_GT(kept, 14 * 14 * 2) << "the icon and the buttons";
  // The border line under the bar, part of the caption height, stays the frame's.
  const std::vector<plat::COLORREF> border = Row(21);
  EXPECT_EQ(Distinct(border), 1u);
  EXPECT_EQ(border.front(), Sys(plat::COLOR_BTNFACE));
  const std::vector<plat::COLORREF> row = Row(kPlainRow);
  EXPECT_EQ(row.front(), 0x000000u);
  EXPECT_EQ(row.back(), Sys(plat::COLOR_ACTIVECAPTION));
  EXPECT_EQ(Distinct(row), 32u) << "32 steps by default";
  // Two steps split the bar in halves.
  styler->SetColors(2);
  const std::vector<plat::COLORREF> halves = Row(kPlainRow);
  const size_t half = halves.size() / 2;
  EXPECT_EQ(std::count(halves.begin(), halves.begin() + half, 0x000000u), static_cast<long>(half));
  EXPECT_EQ(std::count(halves.begin() + half, halves.end(), Sys(plat::COLOR_ACTIVECAPTION)),
            static_cast<long>(halves.size() - half));
  styler->SetColors(1000);
  EXPECT_EQ(styler->Colors(), TZLKFormStyler::kMaxColors);
}

TEST_F(FormStylerTest, TheCaptionTextSitsInItsAreaByAlignment) {
  form->SetCaption("WWWW");
  TZLKFormStyler* styler = NewStyler();
  const plat::COLORREF text = Sys(plat::COLOR_CAPTIONTEXT);
  struct Case {
    plat::TAlignment alignment;
    const char* name;
  };
  std::vector<std::vector<int>> inks;
  for (const Case& c : {Case{plat::TAlignment::taLeftJustify, "left"}, Case{plat::TAlignment::taCenter, "centre"},
                        Case{plat::TAlignment::taRightJustify, "right"}}) {
    SCOPED_TRACE(c.name);
    styler->SetAlignment(c.alignment);
    inks.push_back(InkColumns(text));
    ASSERT_FALSE(inks.back().empty());
    EXPECT_GE(inks.back().front(), kTextLeft);
    EXPECT_LT(inks.back().back(), kTextRight);
    // Letters, not a block: the text's middle row has gaps.
    const std::vector<plat::COLORREF> middle = Row(13, inks.back().front(), inks.back().back() + 1);
    EXPECT_GT(std::count_if(middle.begin(), middle.end(), [&](plat::COLORREF p) { return p != text; }), 0);
  }
  const int width = inks[0].back() - inks[0].front();
  EXPECT_LE(inks[0].front(), kTextLeft + 2) << "left: at the area's left";
  EXPECT_GE(inks[2].back(), kTextRight - 3) << "right: at the area's right";
  EXPECT_NEAR(inks[1].front() + width / 2, (kTextLeft + kTextRight) / 2, 2) << "centred";
  EXPECT_EQ(inks[1].back() - inks[1].front(), width);
  EXPECT_EQ(inks[2].back() - inks[2].front(), width);
}

TEST_F(FormStylerTest, AToolWindowGetsItsSmallBarPainted) {
  form->SetCaption("");
  form->Hide();
  form->SetBorderStyle(plat::TFormBorderStyle::bsSizeToolWin);
  form->Show();
  plat::SetActiveWindow(form->Handle());
  plat::test::Pump();
  // Small caption 15 high: the bar is (4, 4, 196, 19); one small close
  // button (12 wide) at its right, no icon.
  const std::vector<plat::COLORREF> close_before = Row(10, 184, 196);
  NewStyler();
  const std::vector<plat::COLORREF> row = Row(17);
  EXPECT_EQ(row.front(), 0x000000u);
  EXPECT_EQ(row.back(), Sys(plat::COLOR_ACTIVECAPTION));
  EXPECT_EQ(Distinct(row), 32u);
  const std::vector<plat::COLORREF> close_after = Row(10, 184, 196);
  for (size_t i = 0; i < close_after.size(); ++i) {
    if (close_before[i] != Sys(plat::COLOR_ACTIVECAPTION)) {
      EXPECT_EQ(close_after[i], close_before[i]) << "x = " << 184 + i;
    }
  }
  EXPECT_EQ(Row(19).front(), Sys(plat::COLOR_BTNFACE)) << "below the small bar";
}

TEST_F(FormStylerTest, TheCaptionsColourAndLookFollowTheOptions) {
  form->SetCaption("WWWW");
  constexpr plat::COLORREF kRed = 0x0000FF, kGreen = 0x00FF00;
  const plat::COLORREF system_text = Sys(plat::COLOR_CAPTIONTEXT);
  struct Case {
    const char* name;
    TZLKFormStyleOptions options;
    plat::COLORREF ink;     // found in the text area
    plat::COLORREF absent;  // not found there
  };
  const Case cases[] = {
      {"system font", TZLKFormStyleOptions{fsUseDefaultFont, fsUseFormCaption}, system_text, kRed},
      {"system font wins over the font colour", TZLKFormStyleOptions{fsUseDefaultFont, fsUseFontColor, fsUseFormCaption},
       system_text, kRed},
      {"own font, system colour", TZLKFormStyleOptions{fsUseFormCaption}, system_text, kRed},
      {"own font and colour", TZLKFormStyleOptions{fsUseFontColor, fsUseFormCaption}, kRed, system_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* styler = new TZLKFormStyler(form);
    styler->Font()->SetColor(static_cast<plat::TColor>(kRed));
    styler->SetOptions(c.options);
    styler->Init();
    EXPECT_FALSE(InkColumns(c.ink).empty());
    EXPECT_TRUE(InkColumns(c.absent).empty());
    delete styler;
  }
  // Font3D shapes the own font's text only.
  auto* styler = new TZLKFormStyler(form);
  styler->Font3D()->SetStyle(tdRaisedShadow);
  styler->Font3D()->SetShadowColor(static_cast<plat::TColor>(kGreen));
  styler->Init();
  EXPECT_TRUE(InkColumns(kGreen).empty()) << "the system font has no 3D look";
  styler->SetOptions(TZLKFormStyleOptions{fsUseFormCaption});
  EXPECT_FALSE(InkColumns(kGreen).empty());
}

TEST_F(FormStylerTest, TheCaptionEventDrawsTheTextOverTheGradient) {
  form->SetCaption("WWWW");
  auto* styler = new TZLKFormStyler(form);
  styler->SetOptions(TZLKFormStyler::kDefaultOptions + TZLKFormStyleOptions{fsDrawCaptionEvent});
  plat::RECT text{};
  int calls = 0;
  styler->OnCaptionPaint = [&](plat::TObject*, plat::TCanvas*, const plat::RECT& rect) {
    text = rect;
    ++calls;
  };
  styler->Init();
  plat::test::Pump();
  EXPECT_GT(calls, 0);
  EXPECT_EQ((std::vector<long>{text.left, text.top, text.right, text.bottom}),
            (std::vector<long>{kTextLeft, 4, kTextRight, 22}));
  EXPECT_TRUE(InkColumns(Sys(plat::COLOR_CAPTIONTEXT)).empty()) << "the event draws, nobody else";
  EXPECT_EQ(Row(kPlainRow).front(), 0x000000u);
}

TEST_F(FormStylerTest, InactiveCaptionsKeepTheSystemsBarUnlessTheInactiveGradientIsAsked) {
  form->SetCaption("");
  TZLKFormStyler* styler = NewStyler();
  auto* other = new plat::TForm(plat::Application);
  other->SetBounds(400, 300, 100, 60);
  other->Show();
  plat::SetActiveWindow(other->Handle());
  EXPECT_FALSE(styler->Active());
  const std::vector<plat::COLORREF> plain = Row(kPlainRow);
  EXPECT_EQ(Distinct(plain), 1u);
  EXPECT_EQ(plain.front(), Sys(plat::COLOR_INACTIVECAPTION));
  styler->SetOptions(TZLKFormStyler::kDefaultOptions + TZLKFormStyleOptions{fsInactiveGradient});
  std::vector<plat::COLORREF> row = Row(kPlainRow);
  EXPECT_EQ(row.front(), 0x000000u);
  EXPECT_EQ(row.back(), Sys(plat::COLOR_INACTIVECAPTION));
  EXPECT_EQ(Distinct(row), 32u);
  // Active again: towards the active caption colour.
  plat::SetActiveWindow(form->Handle());
  EXPECT_TRUE(styler->Active());
  row = Row(kPlainRow);
  EXPECT_EQ(row.front(), 0x000000u);
  EXPECT_EQ(row.back(), Sys(plat::COLOR_ACTIVECAPTION));
  delete other;
}

TEST_F(FormStylerTest, InactiveTextTakesTheInactiveColourWhereItIsDrawn) {
  form->SetCaption("WWWW");
  NewStyler(TZLKFormStyler::kDefaultOptions + TZLKFormStyleOptions{fsInactiveGradient});
  auto* other = new plat::TForm(plat::Application);
  other->SetBounds(400, 300, 100, 60);
  other->Show();
  plat::SetActiveWindow(other->Handle());
  EXPECT_FALSE(InkColumns(Sys(plat::COLOR_INACTIVECAPTIONTEXT)).empty());
  delete other;
}

TEST_F(FormStylerTest, WhileHookedTheFormsCaptionReadsAsOneBlankAndComesBackAfterwards) {
  form->SetCaption("Scan");
  TZLKFormStyler* styler = NewStyler(TZLKFormStyler::kDefaultOptions - TZLKFormStyleOptions{fsUseFormCaption});
  EXPECT_EQ(styler->Caption(), "Scan");
  EXPECT_EQ(form->Caption(), " ");
  EXPECT_EQ(plat::GetWindowTextLength(form->Handle()), 1);
  char one[1] = {'x'};
  EXPECT_EQ(plat::GetWindowText(form->Handle(), one, 1), 0);
  EXPECT_EQ(one[0], '\0');
  EXPECT_FALSE(InkColumns(Sys(plat::COLOR_CAPTIONTEXT)).empty()) << "the styler paints the caption";
  styler->SetEnabled(false);
  EXPECT_EQ(form->Caption(), "Scan");
  styler->SetEnabled(true);
  EXPECT_EQ(form->Caption(), " ");
  // With the form's caption the query goes to the form.
  styler->SetOptions(TZLKFormStyler::kDefaultOptions);
  EXPECT_EQ(form->Caption(), "Scan");
  styler->SetOptions(TZLKFormStyler::kDefaultOptions - TZLKFormStyleOptions{fsUseFormCaption});
  EXPECT_EQ(form->Caption(), " ");
  // Painting nothing, the styler leaves the caption to the form.
  styler->SetPaintMode(pcNone);
  EXPECT_EQ(form->Caption(), "Scan");
  styler->SetPaintMode(pcControl);
  EXPECT_EQ(form->Caption(), " ");
  delete styler;
  EXPECT_EQ(form->Caption(), "Scan");
}

TEST_F(FormStylerTest, NothingIsPaintedWhileDisabledOrWithoutAPaintMode) {
  form->SetCaption("");
  TZLKFormStyler* styler = NewStyler();
  ASSERT_EQ(Row(kPlainRow).front(), 0x000000u);
  const auto system_bar = [&] {
    const std::vector<plat::COLORREF> row = Row(kPlainRow);
    return Distinct(row) == 1 && row.front() == Sys(plat::COLOR_ACTIVECAPTION);
  };
  styler->SetEnabled(false);
  EXPECT_TRUE(system_bar()) << "unhooking repaints the frame";
  styler->ForceNCPaint();
  plat::SendMessage(form->Handle(), plat::WM_NCPAINT, 1, 0);
  EXPECT_TRUE(system_bar());
  styler->SetEnabled(true);
  EXPECT_FALSE(system_bar());
  styler->SetPaintMode(pcNone);
  EXPECT_TRUE(system_bar());
  styler->ForceNCPaint();
  plat::SendMessage(form->Handle(), plat::WM_NCACTIVATE, TRUE, 0);
  EXPECT_TRUE(system_bar());
}

TEST_F(FormStylerTest, OwnerDrawingIsClippedToTheBarOrToItsAdjustedPart) {
  form->SetCaption("");
  struct Case {
    const char* name;
    TZLKFormStyleOptions options;
    plat::RECT bar;
    plat::RECT text;
  };
  const Case cases[] = {
      {"whole bar", TZLKFormStyleOptions{fsUseDefaultFont, fsUseFormCaption}, {kBarLeft, 4, kBarRight, 22},
       {kTextLeft, 4, kTextRight, 22}},
      // Adjusted: the bar from the text area's left to its right, the text 2 b further in.
      {"adjusted", TZLKFormStyler::kDefaultOptions, {kTextLeft, 4, kTextRight, 22}, {kTextLeft + 8, 4, kTextRight, 22}},
  };
  constexpr plat::COLORREF kRed = 0x0000FF, kBlue = 0xFF0000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* styler = new TZLKFormStyler(form);
    styler->SetOptions(c.options);
    styler->SetPaintMode(pcOwnerDraw);
    plat::RECT bar{}, text{};
    styler->OnPaint = [&](plat::TObject*, plat::TCanvas* canvas, const plat::RECT& rect) {
      bar = rect;
      canvas->Brush()->SetColor(static_cast<plat::TColor>(kRed));
      canvas->FillRect(plat::RECT{0, 0, 200, 80});
    };
    styler->OnCaptionPaint = [&](plat::TObject*, plat::TCanvas* canvas, const plat::RECT& rect) {
      text = rect;
      canvas->Brush()->SetColor(static_cast<plat::TColor>(kBlue));
      canvas->FillRect(plat::RECT{0, 0, 200, 80});
    };
    styler->Init();
    const auto as_vector = [](const plat::RECT& r) { return std::vector<long>{r.left, r.top, r.right, r.bottom}; };
    EXPECT_EQ(as_vector(bar), as_vector(c.bar));
    EXPECT_EQ(as_vector(text), as_vector(c.text));
    const std::vector<plat::COLORREF> row = Row(kPlainRow, 0, 200);
    for (int x = 0; x < 200; ++x) {
      const bool in_text = x >= c.text.left && x < c.text.right;
      const bool in_bar = x >= c.bar.left && x < c.bar.right;
      const plat::COLORREF expected = in_text ? kBlue : in_bar ? kRed : row[static_cast<size_t>(x)];
      ASSERT_EQ(row[static_cast<size_t>(x)], expected) << "x = " << x;
      if (!in_bar) {
        ASSERT_NE(row[static_cast<size_t>(x)], kRed) << "x = " << x;
      }
    }
    EXPECT_NE(Row(30, 10, 11).front(), kRed) << "the client area is not the bar's";
    delete styler;
  }
}

TEST_F(FormStylerTest, StylerAndBackgroundHooksComeOffInEitherOrder) {
  constexpr plat::COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kFormColor = 0x336699;
  const Legend inks{{'r', kRed}, {'g', kGreen}};
  form->SetColor(static_cast<plat::TColor>(kFormColor));
  form->SetCaption("Scan");
  auto* list = new TZLKImageList(form);
  TZLKImageListItem* item = list->ImageLists(list->Add());
  item->SetWidth(2);
  item->SetHeight(1);
  item->Add(Paint({"rg"}, inks).get(), nullptr);
  const auto client_pixel = [&] {
    plat::UpdateWindow(form->Handle());
    plat::test::Pump();
    plat::HDC dc = plat::GetDC(form->Handle());
    const plat::COLORREF colour = plat::GetPixel(dc, 1, 0);
    plat::ReleaseDC(form->Handle(), dc);
    return colour;
  };
  for (bool is_styler_first : {true, false}) {
    SCOPED_TRACE(is_styler_first ? "styler removed first" : "background removed first");
    auto* back = new TZLKBack(form);
    back->SetImageList(list);
    back->Init();
    TZLKFormStyler* styler = NewStyler(TZLKFormStyler::kDefaultOptions - TZLKFormStyleOptions{fsUseFormCaption});
    EXPECT_EQ(client_pixel(), kGreen);
    EXPECT_EQ(Row(kPlainRow).front(), 0x000000u);
    if (is_styler_first) {
      delete styler;
      EXPECT_EQ(form->Caption(), "Scan");
      EXPECT_EQ(Row(kPlainRow).front(), Sys(plat::COLOR_ACTIVECAPTION));
      plat::InvalidateRect(form->Handle(), nullptr, TRUE);
      EXPECT_EQ(client_pixel(), kGreen) << "the background stays";
      delete back;
    } else {
      delete back;
      EXPECT_EQ(client_pixel(), kFormColor);
      plat::SendMessage(form->Handle(), plat::WM_NCPAINT, 1, 0);
      EXPECT_EQ(Row(kPlainRow).front(), 0x000000u) << "the styler stays";
      EXPECT_EQ(form->Caption(), " ");
      delete styler;
    }
    EXPECT_EQ(form->Caption(), "Scan");
    EXPECT_EQ(client_pixel(), kFormColor);
    EXPECT_EQ(Row(kPlainRow).front(), Sys(plat::COLOR_ACTIVECAPTION));
    form->SetCaption("still answers");
    EXPECT_EQ(form->Caption(), "still answers");
    form->SetCaption("Scan");
  }
}

TEST_F(FormStylerTest, ASecondStylerOnADesignedFormIsRefused) {
  plat::test::DesignMode::Set(*form, true);
  auto* first = new TZLKFormStyler(form);
  EXPECT_THROW(new TZLKFormStyler(form), ZLKEOneInstError);
  EXPECT_EQ(first->PaintMode(), pcControl);
  plat::test::DesignMode::Set(*form, false);
}

}  // namespace
}  // namespace zlk::test
