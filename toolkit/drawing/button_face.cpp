// Button faces by user button style and state, and the small button
// routines. Frames go through the system edges (DrawEdge with BF_ADJUST),
// so each one leaves the rectangle inside it.
#include "zlk/button_face.h"

#include "common/gdi_scope.h"
#include "plat/modules.h"
#include "plat/user.h"
#include "zlk/application.h"
#include "zlk/frames.h"

namespace zlk {
namespace {

// The content area sits 3 pixels inside the face on each side.
constexpr int kContentInset = 3;
constexpr int kFocusInsetUp = 3;
// The focus rectangle sits one pixel deeper when the button is down.
constexpr int kFocusInsetDown = 4;
constexpr plat::COLORREF kBlack = 0x000000;
constexpr plat::COLORREF kWhite = 0xFFFFFF;
constexpr plat::COLORREF kGrey = 0x808080;  // red, green and blue 128

// BF_ADJUST shrinks `rect` by the width of the edge, so successive frames nest inward.
void Edge(plat::HDC dc, plat::RECT& rect, plat::UINT edge, plat::UINT sides, plat::UINT extra = 0) {
  plat::DrawEdge(dc, &rect, edge, sides | plat::BF_ADJUST | extra);
}

// A one-pixel frame; the rectangle shrinks inside it.
void FrameIn(plat::HDC dc, plat::RECT& rect, plat::COLORREF color) {
  ScopedObject<plat::HBRUSH> brush(plat::CreateSolidBrush(color));
  plat::FrameRect(dc, &rect, brush.get());
  plat::InflateRect(&rect, -1, -1);
}

// Fills the given strip and leaves the rectangle unchanged.
void LineIn(plat::HDC dc, const plat::RECT& line, plat::COLORREF color) { ZLKFillSolid(dc, line, color); }

// The outer frame of a ubsWin31 face and of a default button: sunken outer
// on the left and top, raised outer on the right and bottom.
void OuterFrame(plat::HDC dc, plat::RECT& rect) {
  Edge(dc, rect, plat::BDR_SUNKENOUTER, plat::BF_LEFT | plat::BF_TOP);
  Edge(dc, rect, plat::BDR_RAISEDOUTER, plat::BF_RIGHT | plat::BF_BOTTOM);
}

// The checkered brush bitmap is cleared after the fill so later solid fills aren't patterned.
// Without an application object, the fill is solid.
void Fill(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color, bool is_checkered) {
  plat::TBrush* brush = canvas->Brush();
  brush->SetStyle(plat::bsSolid);
  brush->SetColor(color);
  if (is_checkered && ZLKApplication != nullptr) {
    brush->SetBitmap(ZLKApplication->GetBrushBitmap(color));
    canvas->FillRect(rect);
    brush->SetBitmap(nullptr);
    return;
  }
  canvas->FillRect(rect);
}

void Win40Face(plat::TCanvas* canvas, plat::RECT& rect, bool is_down, uint32_t flags) {
  plat::HDC dc = canvas->Handle();
  if (flags & kZLKFaceStdFrame) {
    if (!is_down) {
      ZLKDrawStdFrame(canvas, rect, lsRaisedspb, 0);
    } else if (flags & kZLKFaceSunkenEdge) {
      Edge(dc, rect, plat::EDGE_SUNKEN, plat::BF_RECT);
    } else {
      ZLKDrawStdFrame(canvas, rect, lsLowered, 0);
    }
    return;
  }
  // Pressed: a black frame, then a grey one, two pixels in all.
  if (is_down) {
    FrameIn(dc, rect, kBlack);
    FrameIn(dc, rect, kGrey);
  } else if (flags & kZLKFaceDefault) {
    Edge(dc, rect, plat::BDR_RAISEDOUTER, plat::BF_RECT, plat::BF_SOFT);
    Edge(dc, rect, plat::BDR_RAISEDINNER, plat::BF_RIGHT | plat::BF_BOTTOM);
  } else {
    ZLKDrawStdFrame(canvas, rect, lsRaisedspb, 0);
  }
}

// Up, the black frame's top and left lines are repainted in face colour. A white frame and grey
// bottom and right lines then go one pixel further in. For example, 0,0,20,20 becomes 1,1,19,19,
// and the final rectangle is 3,3,18,18.
void IntegratedFace(plat::HDC dc, plat::RECT& rect, bool is_down) {
  if (is_down) {
    FrameIn(dc, rect, kGrey);
    return;
  }
  FrameIn(dc, rect, kBlack);
  const plat::COLORREF face = ZLKRgb(plat::clBtnFace);
  LineIn(dc, plat::RECT{rect.left, rect.top, rect.right, rect.top + 1}, face);
  LineIn(dc, plat::RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, face);
  plat::RECT inner{rect.left + 1, rect.top + 1, rect.right, rect.bottom};
  FrameIn(dc, inner, kWhite);
  LineIn(dc, plat::RECT{inner.left, inner.bottom - 1, inner.right, inner.bottom}, kGrey);
  LineIn(dc, plat::RECT{inner.right - 1, inner.top, inner.right, inner.bottom}, kGrey);
  rect = inner;
}

}  // namespace

// Depends on the enum order: every style from ubsKorbelFlat through ubsExplorerColored counts as
// flat.
bool ZLKDrawBtnIsFlat(TZLKUserButtonStyle style) { return style >= ubsKorbelFlat && style <= ubsExplorerColored; }

plat::RECT ZLKDrawBtnFace(plat::TCanvas* canvas, bool is_flat, plat::RECT& rect, TZLKUserButtonStyle style,
                          TZLKButtonState state, uint32_t flags, plat::TColor color) {
  // The platform has the new-style controls.
  if (style == ubsAutoDetect) style = ubsWin40;
  // The face as given. The focus rectangle, corners and content are all measured from it, while
  // `rect` shrinks as frames are drawn.
  const plat::RECT face = rect;
  const bool is_down = ZLKIsDownState(state);
  const bool is_over = state == bsMouseOver || state == bsDragOver;
  const bool is_flat_style = ZLKDrawBtnIsFlat(style);
  if (style != ubsExplorer && style != ubsExplorerColored) {
    // The checkered fill is used only for the option-set state, and not for a flat style drawn
    // flat. The explorer styles get no fill.
    Fill(canvas, rect, color, state == bsOptionSet && !(is_flat_style && is_flat));
  }
  plat::HDC dc = canvas->Handle();
  // The extra outer frame is drawn only while the button is up.
  if ((flags & (kZLKFaceDefault | kZLKFaceDefaultFrame)) && !is_down) OuterFrame(dc, rect);

  const bool is_black_framed_flat = style == ubsKorbelFlat || style == ubsNavigator;
  switch (style) {
    case ubsAutoDetect:
    case ubsWin40: Win40Face(canvas, rect, is_down, flags); break;
    case ubsWin31:
      OuterFrame(dc, rect);
      if (is_down) {
        Edge(dc, rect, plat::BDR_SUNKENINNER, plat::BF_LEFT | plat::BF_TOP);
      } else {
        Edge(dc, rect, plat::BDR_RAISEDINNER, plat::BF_RECT);
        Edge(dc, rect, plat::BDR_RAISEDINNER, plat::BF_RECT);
      }
      break;
    case ubsKorbel:
      FrameIn(dc, rect, kBlack);
      if (is_down) {
        LineIn(dc, plat::RECT{rect.left, rect.top, rect.right, rect.top + 1}, kGrey);
        LineIn(dc, plat::RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, kGrey);
      } else {
        Edge(dc, rect, plat::BDR_RAISEDINNER, plat::BF_RECT);
      }
      break;
    case ubsIntegrated: IntegratedFace(dc, rect, is_down); break;
    // A flat style that is up and not hovered gets no frame.
    default:  // the flat styles
      if (is_down) {
        if (is_black_framed_flat) {
          FrameIn(dc, rect, kBlack);
        } else {
          Edge(dc, rect, plat::BDR_SUNKENOUTER, plat::BF_RECT);
        }
      } else if (is_over) {
        if (is_black_framed_flat) {
          FrameIn(dc, rect, kBlack);
        } else {
          Edge(dc, rect, plat::BDR_RAISEDINNER, plat::BF_RECT);
        }
      }
      break;
  }

  if (flags & kZLKFaceDefault) {
    plat::RECT focus = face;
    const int inset = is_down ? kFocusInsetDown : kFocusInsetUp;
    plat::InflateRect(&focus, -inset, -inset);
    plat::DrawFocusRect(dc, &focus);
  }
  // The four corner pixels are painted in button-face colour, and only for the ubsWin31 style.
  if ((flags & kZLKFaceRounded) && style == ubsWin31) {
    const plat::COLORREF corner = ZLKRgb(plat::clBtnFace);
    plat::SetPixelV(dc, face.left, face.top, corner);
    plat::SetPixelV(dc, face.right - 1, face.top, corner);
    plat::SetPixelV(dc, face.left, face.bottom - 1, corner);
    plat::SetPixelV(dc, face.right - 1, face.bottom - 1, corner);
  }
  plat::RECT content = face;
  plat::InflateRect(&content, -kContentInset, -kContentInset);
  // For example, a face of 0,0,80,24 pressed gives 3,3,77,21 shifted to 4,4,78,22.
  if (is_down) plat::OffsetRect(&content, 1, 1);
  return content;
}

// The result depends only on the style; the state plays no part.
int ZLKGetButtonBevel(TZLKUserButtonStyle style, TZLKButtonState /*state*/) {
  switch (style) {
    case ubsAutoDetect: return 2;  // the new control look
    case ubsWin31: return 3;
    case ubsWin40:
    case ubsKorbel:
    case ubsKorbelFlat:
    case ubsNavigator:
    case ubsIntegrated: return 2;
    default: return 1;
  }
}

// Style values not listed map to 0.
uint32_t ZLKConvertFocusStyle(TZLKGlyphTextFocusStyle style) {
  switch (style) {
    case fcText: return 64;
    case fcGlyph: return 128;
    case fcGlyphText: return 256;
    default: return 0;
  }
}

void ZLKGetGlyphKind(plat::TBitmap* bitmap, TZLKGlyphKind kind) {
  if (bitmap == nullptr || kind == gkCustom) return;
  bitmap->LoadFromResourceID(plat::ThisModule(), kZLKGlyphKindStripId);
  // Cell 0 is already at the origin, so only later cells are copied down. For example, kind value
  // 3 gives cell 2, read from x = 2 × kZLKGlyphKindWidth.
  const int cell = static_cast<int>(kind) - 1;
  if (cell > 0) {
    plat::HDC dc = bitmap->Canvas()->Handle();
    plat::BitBlt(dc, 0, 0, kZLKGlyphKindWidth, kZLKGlyphKindHeight, dc, cell * kZLKGlyphKindWidth, 0, plat::SRCCOPY);
  }
  // The bitmap is then cut to a single cell.
  bitmap->SetSize(kZLKGlyphKindWidth, kZLKGlyphKindHeight);
}

}  // namespace zlk
