// Button faces: the content rectangle, the fill (the checker for an option
// set), the default button's outer frame and focus rectangle, rounded
// corners; the small button routines and the standard glyphs.
#include <gtest/gtest.h>

#include "pixel_rows.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "zlk/application.h"
#include "zlk/button_face.h"

namespace zlk::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace button_face_test_cases {
namespace {

using ButtonFaceTest = ToolkitTest;

constexpr plat::COLORREF kFace = 0x40C0C0, kBack = 0x123456;

bool SameRect(const plat::RECT& a, const plat::RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ButtonFaceTest, ContentRectangleFollowsThePressedLook) {
  const struct {
    TZLKButtonState state;
    bool is_down;
  } kStates[] = {
      {bsUp, false},  {bsDisabledUp, false}, {bsMouseOver, false},   {bsOptionSet, true},
      {bsDown, true}, {bsDragOver, false},   {bsDropDownOpen, true}, {bsDisabledDown, true},
  };
  for (TZLKUserButtonStyle style : {ubsAutoDetect, ubsWin31, ubsKorbel, ubsFlat, ubsExplorer, ubsIntegrated}) {
    for (const auto& s : kStates) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(style) << " " << static_cast<int>(s.state));
      auto bitmap = Solid(20, 16, kBack);
      plat::RECT rect{0, 0, 20, 16};
      const plat::RECT content =
          ZLKDrawBtnFace(bitmap->Canvas(), false, rect, style, s.state, 0, static_cast<plat::TColor>(kFace));
      const int shift = s.is_down ? 1 : 0;
      EXPECT_TRUE(SameRect(content, plat::RECT{3 + shift, 3 + shift, 17 + shift, 13 + shift}));
      EXPECT_EQ(ZLKIsDownState(s.state), s.is_down);
    }
  }
}

TEST_F(ButtonFaceTest, FaceIsFilledExceptForTheExplorerStyles) {
  const Legend inks{{'f', kFace}, {'b', kBack}};
  for (TZLKUserButtonStyle style : {ubsWin40, ubsFlat, ubsExplorer, ubsExplorerColored}) {
    SCOPED_TRACE(static_cast<int>(style));
    auto bitmap = Solid(20, 16, kBack);
    plat::RECT rect{0, 0, 20, 16};
    ZLKDrawBtnFace(bitmap->Canvas(), false, rect, style, bsUp, 0, static_cast<plat::TColor>(kFace));
    const bool is_explorer = style == ubsExplorer || style == ubsExplorerColored;
    EXPECT_EQ(Render(*bitmap, inks)[8][10], is_explorer ? 'b' : 'f');
  }
}

TEST_F(ButtonFaceTest, OptionSetIsTheApplicationsChecker) {
  const Legend inks{{'f', kFace}, {'w', 0xFFFFFF}};
  auto bitmap = Solid(20, 16, kBack);
  plat::RECT rect{0, 0, 20, 16};
  ZLKDrawBtnFace(bitmap->Canvas(), false, rect, ubsFlat, bsOptionSet, 0, static_cast<plat::TColor>(kFace));
  // Inside the face: the colour where x and y differ in parity, white elsewhere.
  const Rows rows = Render(*bitmap, inks);
  EXPECT_EQ(rows[6].substr(6, 4), "wfwf");
  EXPECT_EQ(rows[7].substr(6, 4), "fwfw");
  // A flat style drawn flat fills plainly.
  auto flat = Solid(20, 16, kBack);
  rect = plat::RECT{0, 0, 20, 16};
  ZLKDrawBtnFace(flat->Canvas(), true, rect, ubsFlat, bsOptionSet, 0, static_cast<plat::TColor>(kFace));
  EXPECT_EQ(Render(*flat, inks)[6].substr(6, 4), "ffff");
}

TEST_F(ButtonFaceTest, DefaultButtonGetsAnOuterFrameAndFocus) {
  // ubsWin40 up: one pixel of default frame, then the raised outer ring and
  // the raised inner ring on the right and bottom.
  auto bitmap = Solid(20, 16, kBack);
  plat::RECT rect{0, 0, 20, 16};
  ZLKDrawBtnFace(bitmap->Canvas(), false, rect, ubsWin40, bsUp, kZLKFaceDefault, static_cast<plat::TColor>(kFace));
  EXPECT_TRUE(SameRect(rect, plat::RECT{2, 2, 17, 13}));
  // The focus rectangle three pixels in changes the face there.
  const Rows rows = Render(*bitmap, {{'f', kFace}});
  EXPECT_NE(rows[3][3], 'f');
  EXPECT_EQ(rows[4][4], 'f');
  // Down, no outer frame: the black and grey rectangles alone.
  auto down = Solid(20, 16, kBack);
  rect = plat::RECT{0, 0, 20, 16};
  ZLKDrawBtnFace(down->Canvas(), false, rect, ubsWin40, bsDown, 0, static_cast<plat::TColor>(kFace));
  EXPECT_TRUE(SameRect(rect, plat::RECT{2, 2, 18, 14}));
  const Rows down_rows = Render(*down, {{'#', 0}, {'g', 0x808080}, {'f', kFace}});
  EXPECT_EQ(down_rows[0].substr(0, 3), "###");
  EXPECT_EQ(down_rows[1].substr(0, 3), "#gg");
  EXPECT_EQ(down_rows[2].substr(0, 3), "#gf");
}

TEST_F(ButtonFaceTest, RoundedWin31CornersTakeTheFaceColour) {
  const plat::COLORREF face = plat::GetSysColor(plat::COLOR_BTNFACE);
  auto bitmap = Solid(20, 16, kBack);
  plat::RECT rect{0, 0, 20, 16};
  ZLKDrawBtnFace(bitmap->Canvas(), false, rect, ubsWin31, bsUp, kZLKFaceRounded, static_cast<plat::TColor>(kFace));
  const Rows rows = Render(*bitmap, {{'F', face}});
  EXPECT_EQ(rows[0][0], 'F');
  EXPECT_EQ(rows[0][19], 'F');
  EXPECT_EQ(rows[15][0], 'F');
  EXPECT_EQ(rows[15][19], 'F');
  EXPECT_NE(rows[0][1], 'F');
}

TEST_F(ButtonFaceTest, SmallButtonRoutines) {
  const TZLKUserButtonStyle kFlat[] = {ubsKorbelFlat, ubsFlat,     ubsFlatUnColored,
                                       ubsNavigator,  ubsExplorer, ubsExplorerColored};
  for (int s = 0; s <= static_cast<int>(ubsIntegrated); ++s) {
    const auto style = static_cast<TZLKUserButtonStyle>(s);
    const bool is_flat = std::find(std::begin(kFlat), std::end(kFlat), style) != std::end(kFlat);
    EXPECT_EQ(ZLKDrawBtnIsFlat(style), is_flat) << s;
  }
  // Bevel widths: auto 2 (the new look), Win31 3; Win40, Korbel, KorbelFlat,
  // Navigator, Integrated 2; the others 1.
  const int kBevels[] = {2, 3, 2, 2, 2, 1, 1, 2, 1, 1, 2};
  for (int s = 0; s <= static_cast<int>(ubsIntegrated); ++s) {
    EXPECT_EQ(ZLKGetButtonBevel(static_cast<TZLKUserButtonStyle>(s), bsUp), kBevels[s]) << s;
  }
  EXPECT_EQ(ZLKConvertFocusStyle(fcControl), 0u);
  EXPECT_EQ(ZLKConvertFocusStyle(fcText), 64u);
  EXPECT_EQ(ZLKConvertFocusStyle(fcGlyph), 128u);
  EXPECT_EQ(ZLKConvertFocusStyle(fcGlyphText), 256u);
  EXPECT_EQ(ZLKConvertFocusStyle(fcNone), 0u);
  EXPECT_EQ(TZLKDrawTextStyle{dtRectText}.bits(), 64u);
  EXPECT_EQ(TZLKDrawTextStyle{dtRectGlyphText}.bits(), 256u);
  constexpr TZLKFaceIndex pair = ZLKFaceIndex(3, 5);
  EXPECT_EQ(pair.a, 3);
  EXPECT_EQ(pair.b, 5);
}

TEST_F(ButtonFaceTest, StandardGlyphsComeFromTheToolkitsStrip) {
  constexpr plat::COLORREF kOlive = 0x008080;
  const Legend inks{{'.', kOlive}, {'#', 0}, {'w', 0xFFFFFF}, {'y', 0x00FFFF}};
  struct Case {
    TZLKGlyphKind kind;
    int x, y;
    char expected;
  };
  // The ellipsis dots at rows 9-10; the file's page edge at (2, 0); the
  // folder's yellow inside at (2, 5).
  const Case kCases[] = {
      {gkEllipsis, 1, 9, '#'}, {gkEllipsis, 0, 0, '.'}, {gkFile, 2, 0, '#'},
      {gkFile, 4, 1, 'w'},     {gkFolder, 2, 5, 'y'},   {gkFolder, 0, 13, '.'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    plat::TBitmap bitmap;
    ZLKGetGlyphKind(&bitmap, c.kind);
    ASSERT_EQ(bitmap.Width(), kZLKGlyphKindWidth);
    ASSERT_EQ(bitmap.Height(), kZLKGlyphKindHeight);
    EXPECT_EQ(Render(bitmap, inks)[c.y][c.x], c.expected);
    // The bottom-left pixel (the transparent colour) is the background.
    EXPECT_EQ(static_cast<plat::COLORREF>(bitmap.TransparentColor() & 0xFFFFFF), kOlive);
  }
  // A custom glyph is left as it is.
  plat::TBitmap custom;
  custom.SetSize(3, 3);
  ZLKGetGlyphKind(&custom, gkCustom);
  EXPECT_EQ(custom.Width(), 3);
}

}  // namespace
}  // namespace button_face_test_cases
}  // namespace zlk::test
