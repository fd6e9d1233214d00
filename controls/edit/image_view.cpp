// The image view: zoom and scroll model, painting of the update rectangle
// only, the selection with its handles, the three drags with capture and
// auto-scroll, and the messages passed on to the control.
#include "image_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dib_drawing.h"
#include "module_resources.h"
#include "plat/ctl/dc.h"
#include "plat/acquire/acquire_constants.h"
#include "plat/global_memory.h"
#include "plat/resources.h"

namespace ondavel {

using namespace plat;

namespace {

// Scroll positions are kept within 32767 by ScrollScaleFor, which divides any larger range so that
// it fits.
constexpr int kMaxScrollRange = 32767;
// Handles are 4x4 squares inside the frame. The middle ones span 2 pixels on either side of the
// edge's midpoint.
constexpr int kHandleSize = 4;
constexpr int kFrameReach = 3;  // how far a selection frame's strips reach beyond its edges
// An auto-scroll step is at least 15 pixels. OnTimer uses the truncated zoom factor instead when
// that is larger, e.g. 20 at 2000%.
constexpr int kMinAutoScrollStep = 15;

// The cursor of each hit value 0..8.
constexpr int kCursorIds[9] = {kCursorSizeNwse, kCursorSizeNs, kCursorSizeNesw, kCursorSizeWe,
                               kCursorSizeNwse, kCursorSizeNs, kCursorSizeNesw, kCursorSizeWe, kCursorMove};

// A drag can start at any corner and move either way, so its rectangle can be inverted. For
// example, {10,5,2,1} becomes {2,1,10,5}.
RECT Normalised(RECT rect) {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  return rect;
}

// An all-zero rectangle stands for "no selection" and "no drag". selection_ and drag_ are reset to
// RECT{} wherever they end.
bool IsAllZero(const RECT& rect) { return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0; }

// Rounds toward zero, so negative values move up: -1.5 gives -1.
int Trunc(double value) { return static_cast<int>(std::trunc(value)); }

}  // namespace

// This is a ceiling division. For a range of 70000, (70000 + 32766) / 32767 gives a scale of 3,
// and the bar then runs over 23333 units.
int ScrollScaleFor(int64_t range) {
  if (range <= kMaxScrollRange) return 1;
  return static_cast<int>((range + kMaxScrollRange - 1) / kMaxScrollRange);
}

// Any positive size stays at least one pixel, so a tiny zoom keeps a visible image. For example, 3
// pixels at 0.1 truncates to 0 and is raised to 1. A size of 0 or less gives 0.
int ZoomedLength(int pixels, double zoom) {
  if (pixels <= 0) return 0;
  return std::max(1, Trunc(pixels * zoom));
}

// The indices run clockwise from the top-left corner: 0 top-left, 1 top middle, 2 top-right, 3
// right middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle. FollowPoint and
// kCursorIds use the same order. Any other index gives an empty rectangle.
RECT GetHandleRect(const RECT& r, int index) {
  const int mx = r.left + (r.right - r.left) / 2;
  const int my = r.top + (r.bottom - r.top) / 2;
  switch (index) {
    case 0: return RECT{r.left, r.top, r.left + kHandleSize, r.top + kHandleSize};
    case 1: return RECT{mx - 2, r.top, mx + 2, r.top + kHandleSize};
    case 2: return RECT{r.right - kHandleSize, r.top, r.right, r.top + kHandleSize};
    case 3: return RECT{r.right - kHandleSize, my - 2, r.right, my + 2};
    case 4: return RECT{r.right - kHandleSize, r.bottom - kHandleSize, r.right, r.bottom};
    case 5: return RECT{mx - 2, r.bottom - kHandleSize, mx + 2, r.bottom};
    case 6: return RECT{r.left, r.bottom - kHandleSize, r.left + kHandleSize, r.bottom};
    case 7: return RECT{r.left, my - 2, r.left + kHandleSize, my + 2};
    default: return RECT{};
  }
}

// The point and rectangle must be in the same zoomed image coordinates, with the scroll offset
// added. The result is -1 outside, 0..7 for the first handle containing the point, or 8 for the
// interior (a move). PtInRect leaves out the right and bottom edges.
int HitTestSelection(POINT point, const RECT& rect) {
  const RECT area = Normalised(rect);
  if (!PtInRect(&area, point)) return -1;
  for (int index = 0; index < 8; ++index) {
    const RECT handle = GetHandleRect(area, index);
    if (PtInRect(&handle, point)) return index;
  }
  return 8;
}

// Each cursor is loaded by the same index as its hit value. OnSetCursor falls back to the default
// for an entry that failed to load.
ImageView::ImageView() {
  const HINSTANCE module = OndavelResources();
  for (size_t i = 0; i < cursors_.size(); ++i) cursors_[i] = LoadCursor(module, MAKEINTRESOURCE(kCursorIds[i]));
}

// The window goes first, so no message can reach a view whose palette is already deleted.
ImageView::~ImageView() {
  if (m_hWnd != nullptr) DestroyWindow();
  ReleaseBitmap();
}

// owner_ is set before the window exists, so input during creation can already be forwarded.
// CS_DBLCLKS is needed for the double-click messages that WindowProc passes on.
BOOL ImageView::Create(CWnd* parent, const RECT& rect, UINT id, WindowOwner* owner) {
  owner_ = owner;
  const char* view_class = RegisterWindowClass(CS_DBLCLKS, LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)));
  return CWnd::CreateEx(0, view_class, kImageViewName, WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// ---- The picture -------------------------------------------------------------------------------

void ImageView::ReleaseBitmap() {
  // The image block is only forgotten here, not freed. The palette that BuildDibPalette created is
  // deleted.
  bitmap_ = 0;
  dib_.reset();
  if (palette_ != nullptr) DeleteObject(palette_);
  palette_ = nullptr;
}

// A running drag is abandoned first, so its capture, timer and feedback never refer to the old
// picture. A block that fails validation leaves the view empty and returns qrvErrInvalidParam.
// Each call clears the selection and tells the owner the drag is cancelled, even for a null block.
int ImageView::SetViewImage(HGLOBAL bitmap) {
  AbandonDrag();
  ReleaseBitmap();
  int error = 0;
  if (bitmap != 0) {
    // Checked against its block before any field is used; drawing checks
    // again, so nothing outside the block is ever read.
    const std::optional<DibView> view = ValidatePackedDib(bitmap);
    if (view) {
      bitmap_ = bitmap;
      dib_ = view;
    } else {
      error = qrvErrInvalidParam;
    }
  }
  // The sizes come only from a validated view, so they are 0 for an empty or rejected image.
  bitmap_width_ = dib_ ? dib_->width : 0;
  bitmap_height_ = dib_ ? dib_->height : 0;
  // Without a DIB the palette stays null, and drawing then uses only an ambient palette.
  BuildDibPalette();
  zoomed_width_ = ZoomedLength(bitmap_width_, zoom_);
  zoomed_height_ = ZoomedLength(bitmap_height_, zoom_);
  // Before Create there are no bars to lay out. The control sets its image after creating the
  // view, which lays them out then.
  if (m_hWnd != nullptr) UpdateScrollBars();
  drag_ = RECT{};
  selection_ = RECT{};
  if (owner_ != nullptr) owner_->NotifyCancelDrag();
  // The background is erased only when no image is left. With an image, OnPaint fills the area
  // beyond it itself.
  if (m_hWnd != nullptr) Invalidate(bitmap_ == 0);
  return error;
}

void ImageView::ClearViewImage() {
  AbandonDrag();
  ReleaseBitmap();
  // Positions, scale and bars return to their empty state, so the next image starts scrolled to
  // the top-left.
  bitmap_width_ = bitmap_height_ = zoomed_width_ = zoomed_height_ = 0;
  max_pos_ = {0, 0};
  is_shown_ = {false, false};
  scale_ = {1, 1};
  drag_ = RECT{};
  selection_ = RECT{};
  if (m_hWnd == nullptr) return;
  for (int bar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    SetScrollInfo(bar, &info, TRUE);
    ShowScrollBar(bar, FALSE);
  }
  Invalidate(TRUE);
}

// Only the colour is stored when there is no window yet. OnEraseBkgnd and OnPaint read it on the
// next paint.
void ImageView::SetViewBackColor(COLORREF colour) {
  back_colour_ = colour;
  if (m_hWnd != nullptr) Invalidate(TRUE);
}

// The zoom is given in percent and stored as a factor. At 150, a bitmap 101 pixels wide becomes
// trunc(151.5) = 151. The selection is kept in bitmap pixels, so it stays on the same pixels at
// any zoom.
void ImageView::SetViewZoom(double percent) {
  zoom_ = percent * 0.01;
  zoomed_width_ = ZoomedLength(bitmap_width_, zoom_);
  zoomed_height_ = ZoomedLength(bitmap_height_, zoom_);
  if (m_hWnd != nullptr && bitmap_ != 0) {
    UpdateScrollBars();
    Invalidate(TRUE);
  }
}

void ImageView::BuildDibPalette() {
  if (!dib_) return;
  // The header's "colours used" (the table's entries) when not 0, at any
  // depth; else the full table of a palette bitmap; else the colour cube.
  int count = std::min(dib_->colors, 256);
  // When "colours used" is 0, a palette bitmap takes its full table: 4 bits per pixel gives 16
  // entries.
  if (count == 0 && dib_->bpp <= 8) count = 1 << dib_->bpp;
  // Room for 256 entries, the most the count can reach after the cap above.
  std::vector<uint8_t> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  // 0x300 is the version that logical palettes carry.
  logical->palVersion = 0x300;
  if (count > 0) {
    logical->palNumEntries = static_cast<WORD>(count);
    for (int i = 0; i < count; ++i) {
      const COLORREF colour = dib_->PaletteColour(i);
      logical->palPalEntry[i] = PALETTEENTRY{GetRValue(colour), GetGValue(colour), GetBValue(colour), 0};
    }
  } else {
    // A colour cube of 8 reds, 8 greens and 4 blues.
    logical->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
      // For example, i = 75 gives red 32*3 = 96, green 32*1 = 32 and blue 64*1 = 64. Reds and
      // greens run 0..224 and blues 0..192.
      logical->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(32 * (i % 8)), static_cast<BYTE>(32 * ((i / 8) % 8)),
                                             static_cast<BYTE>(64 * (i / 64)), 0};
    }
  }
  palette_ = CreatePalette(logical);
}

// The source is in bitmap pixels. An empty source draws nothing and returns false. An ambient
// palette, when set, is used in place of the bitmap's own.
bool ImageView::DrawDib(HDC dc, const RECT& source) {
  if (bitmap_ == 0 || source.right <= source.left || source.bottom <= source.top) return false;
  const RECT dest = ToClient(Zoomed(source));
  HPALETTE palette = ambient_palette_ != nullptr ? ambient_palette_ : palette_;
  return DrawDibStretched(dc, bitmap_, palette, dest, source) != FALSE;
}

// ---- Geometry ----------------------------------------------------------------------------------

POINT ImageView::ScrollOffset() const {
  // Scroll positions are in scaled units and are turned back into pixels here. Position 100 at
  // scale 3 is a 300-pixel offset.
  if (m_hWnd == nullptr) return POINT{0, 0};
  return POINT{GetScrollPos(SB_HORZ) * scale_[0], GetScrollPos(SB_VERT) * scale_[1]};
}

RECT ImageView::Zoomed(const RECT& rect) const {
  // The bitmap's far edges are the zoomed size itself, which is never 0.
  const auto x = [&](LONG v) { return v == bitmap_width_ && v > 0 ? zoomed_width_ : Trunc(v * zoom_); };
  const auto y = [&](LONG v) { return v == bitmap_height_ && v > 0 ? zoomed_height_ : Trunc(v * zoom_); };
  return RECT{x(rect.left), y(rect.top), x(rect.right), y(rect.bottom)};
}

// Converts zoomed image coordinates into client coordinates by subtracting the scroll offset in
// pixels.
RECT ImageView::ToClient(const RECT& zoomed) const {
  const POINT offset = ScrollOffset();
  return RECT{zoomed.left - offset.x, zoomed.top - offset.y, zoomed.right - offset.x, zoomed.bottom - offset.y};
}

void ImageView::UpdateScrollBars() {
  // Showing or hiding a bar resizes the client, and OnSize calls back in. The flag stops that
  // nested call.
  if (is_laying_out_ || m_hWnd == nullptr) return;
  if (!has_bar_metrics_) {
    bar_width_ = GetSystemMetrics(SM_CXVSCROLL);
    bar_height_ = GetSystemMetrics(SM_CYHSCROLL);
    has_bar_metrics_ = true;
  }
  // The window's own style says which bars show now.
  is_shown_ = {(GetStyle() & WS_HSCROLL) != 0, (GetStyle() & WS_VSCROLL) != 0};
  RECT client{};
  GetClientRect(&client);
  // The client size as if no bar were shown.
  const int cx = client.right + (is_shown_[1] ? bar_width_ : 0);
  const int cy = client.bottom + (is_shown_[0] ? bar_height_ : 0);
  const int w = zoomed_width_;
  const int h = zoomed_height_;
  std::array<bool, 2> show{false, false};
  std::array<int64_t, 2> page{0, 0};
  std::array<int64_t, 2> range{0, 0};
  // Both bars are shown when both sides overflow, or when one side overflows and the other fits
  // only while the first side's bar is absent. For example, with 500x400 free, 17-pixel bars and a
  // 600x390 image, 390 is more than 383, so both appear. Their pages become 483 and 383.
  if ((w > cx && h > cy) || (w > cx && h <= cy && h > cy - bar_height_) || (w <= cx && h > cy && w > cx - bar_width_)) {
    show = {true, true};
    page = {std::abs(cx - bar_width_), std::abs(cy - bar_height_)};
    range = {w, h};
  } else if (w > cx && h <= cy - bar_height_) {
    show[0] = true;
    page[0] = cx;
    range[0] = w;
  } else if (h > cy && w <= cx - bar_width_) {
    show[1] = true;
    page[1] = cy;
    range[1] = h;
  }
  // The offset before the change shows whether the new range moved a position.
  const POINT old_offset = ScrollOffset();
  is_laying_out_ = true;
  for (int axis = 0; axis < 2; ++axis) {
    scale_[axis] = ScrollScaleFor(range[axis]);
    range[axis] /= scale_[axis];
    page[axis] /= scale_[axis];
    // max_pos_ is in scaled units, like range and page after the division above.
    max_pos_[axis] = static_cast<int>(range[axis] - page[axis]);
    const int bar = axis == 0 ? SB_HORZ : SB_VERT;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMax = static_cast<int>(range[axis]);
    info.nPage = static_cast<UINT>(page[axis]);
    SetScrollInfo(bar, &info, TRUE);
    // A bar is shown or hidden only when its state differs, since each change resizes the client
    // again.
    if (show[axis] != is_shown_[axis]) ShowScrollBar(bar, show[axis]);
    is_shown_[axis] = show[axis];
  }
  is_laying_out_ = false;
  // A range that shrank may have moved a position: the picture follows.
  const POINT offset = ScrollOffset();
  if (offset.x != old_offset.x || offset.y != old_offset.y) Invalidate(FALSE);
}

// The pixel deltas become scroll units by integer division, so a delta below the scale moves
// nothing. The return value is the pixels really moved after the bar's clamping; dx 15 at scale 2
// gives 7 units, 14 pixels. Only the exposed strip is invalidated.
POINT ImageView::ScrollBy(int dx, int dy) {
  POINT moved{0, 0};
  const int deltas[2] = {dx, dy};
  for (int axis = 0; axis < 2; ++axis) {
    if (deltas[axis] == 0) continue;
    const int bar = axis == 0 ? SB_HORZ : SB_VERT;
    const int old_pos = GetScrollPos(bar);
    SetScrollPos(bar, old_pos + deltas[axis] / scale_[axis], TRUE);
    const int pixels = (GetScrollPos(bar) - old_pos) * scale_[axis];
    (axis == 0 ? moved.x : moved.y) = pixels;
  }
  if (moved.x != 0 || moved.y != 0) ScrollWindowEx(-moved.x, -moved.y, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  return moved;
}

// A line step is a sixteenth of the page, at least 1 unit; a page of 480 steps 30. Near either end
// the target snaps to 0 or to the last position, m - g + 1. With m 1000, g 480 and p 500, a line
// down gives 521. Thumb positions are taken as given, and other codes do nothing.
void ImageView::ScrollView(int bar, UINT code, int thumb) {
  if (m_hWnd == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return;
  SCROLLINFO info;
  GetScrollInfo(bar, &info, SIF_ALL);
  const int p = info.nPos;
  const int g = static_cast<int>(info.nPage);
  const int m = info.nMax;
  int target = p;
  switch (code) {
    case SB_LINEUP: target = p - g / 16 < 1 ? 0 : p - std::max(1, g / 16); break;
    case SB_LINEDOWN: target = p + g / 16 >= m - g ? m - g + 1 : p + std::max(1, g / 16); break;
    case SB_PAGEUP: target = p - g < 1 ? 0 : p - std::max(1, g); break;
    case SB_PAGEDOWN: target = p + g >= m - g ? m - g + 1 : p + std::max(1, g); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = thumb; break;
    default: return;
  }
  const int axis = bar == SB_HORZ ? 0 : 1;
  SetScrollPos(bar, target, TRUE);
  // The shift uses the bar's real position after clamping, so a step at the end scrolls nothing.
  const int pixels = (GetScrollPos(bar) - p) * scale_[axis];
  if (pixels != 0) {
    ScrollWindowEx(axis == 0 ? -pixels : 0, axis == 1 ? -pixels : 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  }
}

// ---- Painting ----------------------------------------------------------------------------------

void ImageView::OnPaint() {
  CPaintDC paint(this);
  const HDC dc = paint.m_hDC;
  const RECT update = paint.m_ps.rcPaint;
  const POINT offset = ScrollOffset();
  if (dib_ && zoom_ != 0.0) {
    // The whole source pixels under the update rectangle, drawn at their
    // exact zoomed places (the paint clip keeps the rest as it is).
    const double left = (update.left + offset.x) / zoom_;
    const double top = (update.top + offset.y) / zoom_;
    const double right = (update.right + offset.x) / zoom_;
    const double bottom = (update.bottom + offset.y) / zoom_;
    RECT source{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom))};
    source.left = std::clamp<LONG>(source.left, 0, bitmap_width_);
    source.top = std::clamp<LONG>(source.top, 0, bitmap_height_);
    source.right = std::clamp<LONG>(source.right, 0, bitmap_width_);
    source.bottom = std::clamp<LONG>(source.bottom, 0, bitmap_height_);
    DrawDib(dc, source);
  }
  // Beyond the image the background shows, also where the update came
  // without erasing (a new, smaller image; a scroll to the last position).
  const RECT image = ToClient(RECT{0, 0, dib_ ? zoomed_width_ : 0, dib_ ? zoomed_height_ : 0});
  // The first area is right of the image over the update's height. The second is below the image,
  // only as far right as the image, so no area is filled twice.
  const RECT beyond[2] = {{std::max(image.right, update.left), update.top, update.right, update.bottom},
                          {update.left, std::max(image.bottom, update.top), std::min(image.right, update.right), update.bottom}};
  for (const RECT& area : beyond) {
    if (area.right > area.left && area.bottom > area.top) paint.FillSolidRect(&area, back_colour_);
  }
  // DrawDragRect inverts pixels, and a repaint during auto-scroll covered the old rectangle. The
  // flag is cleared so the new one is drawn without inverting stale pixels.
  if (has_feedback_ && timer_ != 0) {
    // The auto-scroll repaint covered the frame: draw it afresh.
    has_feedback_ = false;
    DrawDragFeedback();
  }
  // The frame is drawn last so it lies over the picture.
  if (!IsAllZero(selection_)) DrawSelectionFrame(dc, Zoomed(selection_));
}

// Returning TRUE tells the system the background is done. The whole client is filled, and OnPaint
// then draws the image over it.
BOOL ImageView::OnEraseBkgnd(CDC* dc) {
  RECT client{};
  GetClientRect(&client);
  dc->FillSolidRect(&client, back_colour_);
  return TRUE;
}

// The dotted black pen with an opaque white background shows on any picture. The hollow brush
// keeps the inside. The DC's pen, brush, background and raster mode are restored, and the pen is
// deleted.
void ImageView::DrawSelectionFrame(HDC dc, const RECT& zoomed) {
  const RECT frame = ToClient(Normalised(zoomed));
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HPEN old_pen = SelectObject(dc, pen);
  HBRUSH old_brush = SelectObject(dc, reinterpret_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH)));
  const COLORREF old_bk = SetBkColor(dc, RGB(255, 255, 255));
  const int old_mode = SetBkMode(dc, OPAQUE);
  const int old_rop = SetROP2(dc, R2_COPYPEN);
  Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
  HBRUSH black = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  for (int index = 0; index < 8; ++index) {
    const RECT handle = GetHandleRect(frame, index);
    FillRect(dc, &handle, black);
  }
  SetROP2(dc, old_rop);
  SetBkMode(dc, old_mode);
  SetBkColor(dc, old_bk);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

void ImageView::DrawDragFeedback() {
  if (m_hWnd == nullptr) return;
  // drag_ is in bitmap pixels and may be inverted, hence the Zoomed, Normalised and ToClient
  // chain.
  const RECT now = ToClient(Normalised(Zoomed(drag_)));
  CClientDC dc(this);
  const SIZE border{1, 1};
  // Passing the previous rectangle lets one call undo the old inverted frame and draw the new one.
  // The first call only draws.
  dc.DrawDragRect(&now, border, has_feedback_ ? &feedback_ : nullptr, border);
  const bool had_feedback = has_feedback_;
  const RECT old = feedback_;
  feedback_ = now;
  has_feedback_ = true;
  if (!IsAllZero(selection_)) {
    RECT either{};
    // The selection frame is drawn again over the feedback whenever the old and new feedback
    // rectangles cover any area.
    UnionRect(&either, had_feedback ? &old : &now, &now);
    if (!IsRectEmpty(&either)) DrawSelectionFrame(dc.m_hDC, Zoomed(selection_));
  }
}

// Inverting the last rectangle again removes it. This must come before any scroll or repaint, or
// the inverted pixels would be moved or kept.
void ImageView::EraseDragFeedback() {
  if (!has_feedback_ || m_hWnd == nullptr) return;
  CClientDC dc(this);
  dc.DrawDragRect(nullptr, SIZE{0, 0}, &feedback_, SIZE{1, 1});
  has_feedback_ = false;
}

// Each strip reaches 3 pixels outside and 4 inside an edge, the handles' depth. With a top at 100,
// rows 97..103 are repainted, so handles are erased but not the picture within.
void ImageView::InvalidateFrame(const RECT& zoomed) {
  if (m_hWnd == nullptr) return;
  const RECT r = ToClient(Normalised(zoomed));
  const RECT strips[4] = {
      {r.left - kFrameReach, r.top - kFrameReach, r.right + kFrameReach, r.top + kFrameReach + 1},
      {r.left - kFrameReach, r.bottom - kFrameReach - 1, r.right + kFrameReach, r.bottom + kFrameReach},
      {r.left - kFrameReach, r.top - kFrameReach, r.left + kFrameReach + 1, r.bottom + kFrameReach},
      {r.right - kFrameReach - 1, r.top - kFrameReach, r.right + kFrameReach, r.bottom + kFrameReach},
  };
  for (const RECT& strip : strips) InvalidateRect(&strip, FALSE);
}

// ---- Palettes ----------------------------------------------------------------------------------

UINT ImageView::RealizeViewPalette(BOOL background) {
  HPALETTE palette = ambient_palette_ != nullptr ? ambient_palette_ : palette_;
  if (palette == nullptr || m_hWnd == nullptr) return 0;
  CClientDC dc(this);
  HPALETTE previous = SelectPalette(dc.m_hDC, palette, background);
  const UINT changed = RealizePalette(dc.m_hDC);
  SelectPalette(dc.m_hDC, previous, TRUE);
  if (changed > 0) Invalidate(FALSE);
  return changed;
}

void ImageView::OnPaletteChanged(CWnd* focus_wnd) {
  // A change the view caused itself needs no answer.
  if (focus_wnd == nullptr || focus_wnd->m_hWnd != m_hWnd) RealizeViewPalette(TRUE);
}

BOOL ImageView::OnQueryNewPalette() { return RealizeViewPalette(FALSE) > 0 ? TRUE : FALSE; }

// ---- Input ---------------------------------------------------------------------------------------

void ImageView::Forward(UINT message, WPARAM wparam, LPARAM lparam) {
  // With an owner, input reaches it as the control's own. Otherwise the parent window gets the
  // message directly.
  if (owner_ != nullptr) {
    owner_->ForwardViewMessage(message, wparam, lparam);
  } else if (HWND parent = ::plat::GetParent(m_hWnd); parent != nullptr) {
    ::plat::SendMessage(parent, message, wparam, lparam);
  }
}

LRESULT ImageView::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // Passed on before the view's own handling (the left button's down and
    // the mouse move in their handlers, the key down after its scrolling).
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      Forward(message, wparam, lparam);
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wparam, lparam);
}

// With no image there is nothing to scroll. ClearViewImage has already hidden the bars.
void ImageView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (bitmap_ != 0) UpdateScrollBars();
}

void ImageView::OnHScroll(UINT code, UINT pos, CWnd* bar) {
  // The thumb position comes from the message as given. ScrollView ignores it for other codes.
  ScrollView(SB_HORZ, code, static_cast<int>(pos));
  CWnd::OnHScroll(code, pos, bar);
}

void ImageView::OnVScroll(UINT code, UINT pos, CWnd* bar) {
  ScrollView(SB_VERT, code, static_cast<int>(pos));
  CWnd::OnVScroll(code, pos, bar);
}

BOOL ImageView::OnSetCursor(CWnd* wnd, UINT hit_test, UINT message) {
  // The cursor changes only over the view's client area while a selection exists. The pointer is
  // taken in zoomed image coordinates, as HitTestSelection needs.
  if (wnd != nullptr && wnd->m_hWnd == m_hWnd && hit_test == HTCLIENT && !IsAllZero(selection_)) {
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(&point);
    const POINT offset = ScrollOffset();
    const int hit = HitTestSelection(POINT{point.x + offset.x, point.y + offset.y}, Zoomed(selection_));
    if (hit >= 0 && cursors_[static_cast<size_t>(hit)] != nullptr) {
      SetCursor(cursors_[static_cast<size_t>(hit)]);
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(wnd, hit_test, message);
}

void ImageView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    case VK_LEFT: ScrollView(SB_HORZ, SB_LINEUP, 0); break;
    case VK_RIGHT: ScrollView(SB_HORZ, SB_LINEDOWN, 0); break;
    case VK_UP: ScrollView(SB_VERT, SB_LINEUP, 0); break;
    case VK_DOWN: ScrollView(SB_VERT, SB_LINEDOWN, 0); break;
    default: break;
  }
  const MSG* current = GetCurrentMessage();
  // The current message's lParam keeps the original repeat count and flags. It is rebuilt from the
  // parameters only when no current message is available.
  Forward(WM_KEYDOWN, key, current != nullptr ? current->lParam : MAKELPARAM(static_cast<WORD>(repeat), static_cast<WORD>(flags)));
  CWnd::OnKeyDown(key, repeat, flags);
}

void ImageView::OnLButtonDown(UINT flags, CPoint point) {
  // The press is passed on first, even with no image.
  Forward(WM_LBUTTONDOWN, flags, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
  if (bitmap_ == 0) return;
  const POINT offset = ScrollOffset();
  const POINT p{point.x + offset.x, point.y + offset.y};
  hit_ = HitTestSelection(p, Zoomed(selection_));
  if (IsAllZero(selection_)) hit_ = -1;
  // A handle starts a resize and the interior starts a move, both from the normalised selection. A
  // move remembers its starting rectangle and the press point.
  if (hit_ >= 0 && hit_ <= 7) {
    drag_ = Normalised(selection_);
    mode_ = kDragging | kResizeSelection;
  } else if (hit_ == 8) {
    drag_ = Normalised(selection_);
    move_origin_ = drag_;
    last_drag_point_ = p;
    mode_ = kDragging | kMoveSelection;
  } else {
    RECT client{};
    GetClientRect(&client);
    // The visible part of the image is the smaller of what remains right of and below the offset
    // and the client size. A press outside it, or at zoom 0, starts nothing.
    const RECT visible{0, 0, std::min<LONG>(zoomed_width_ - offset.x, client.right),
                       std::min<LONG>(zoomed_height_ - offset.y, client.bottom)};
    if (zoom_ == 0.0 || !PtInRect(&visible, point)) return;
    // The press becomes the anchor in bitmap pixels. At zoom 2, x 31 gives 15.
    const int x = Trunc(p.x / zoom_);
    const int y = Trunc(p.y / zoom_);
    drag_ = RECT{x, y, x, y};
    mode_ = kDragging | kNewSelection;
  }
  // The first feedback must only draw, not invert an old rectangle. Capture keeps the moves and
  // release outside the window coming here.
  has_feedback_ = false;
  SetCapture();
}

void ImageView::FollowPoint(POINT p) {
  // The point is clamped to the image, then turned into bitmap pixels. A new selection moves its
  // far corner from the anchor, and a handle moves only its own edges, so edges may cross until
  // Normalised.
  p.x = std::clamp<LONG>(p.x, 0, zoomed_width_);
  p.y = std::clamp<LONG>(p.y, 0, zoomed_height_);
  const int x = Trunc(p.x / zoom_);
  const int y = Trunc(p.y / zoom_);
  if ((mode_ & kNewSelection) != 0) {
    drag_.right = x;
    drag_.bottom = y;
    return;
  }
  switch (hit_) {
    case 0: drag_.left = x; drag_.top = y; break;
    case 1: drag_.top = y; break;
    case 2: drag_.right = x; drag_.top = y; break;
    case 3: drag_.right = x; break;
    case 4: drag_.right = x; drag_.bottom = y; break;
    case 5: drag_.bottom = y; break;
    case 6: drag_.left = x; drag_.bottom = y; break;
    case 7: drag_.left = x; break;
    default: break;
  }
}

void ImageView::MoveSelectionTo(POINT p) {
  // The rectangle follows the pointer's whole way since the press, in whole
  // bitmap pixels, and stays inside the image: a slow drag at a high zoom
  // moves it too, and nothing drifts at a low one.
  p.x = std::clamp<LONG>(p.x, 0, zoomed_width_);
  p.y = std::clamp<LONG>(p.y, 0, zoomed_height_);
  int dx = Trunc((p.x - last_drag_point_.x) / zoom_);
  int dy = Trunc((p.y - last_drag_point_.y) / zoom_);
  // From origin {10,10,30,20} in a 40-wide bitmap, a pointer 50 zoomed pixels right at zoom 2
  // gives dx 25. That is clamped to 10, giving {20,10,40,20}.
  dx = std::clamp<int>(dx, -move_origin_.left, bitmap_width_ - move_origin_.right);
  dy = std::clamp<int>(dy, -move_origin_.top, bitmap_height_ - move_origin_.bottom);
  drag_ = move_origin_;
  OffsetRect(&drag_, dx, dy);
}

void ImageView::OnMouseMove(UINT flags, CPoint point) {
  const LPARAM original = MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
  // Without a drag, moves are only passed on.
  if ((mode_ & kDragging) == 0 || zoom_ == 0.0) {
    Forward(WM_MOUSEMOVE, flags, original);
    return;
  }
  RECT client{};
  GetClientRect(&client);
  const POINT offset = ScrollOffset();
  // The pointer is held inside the visible part of the image.
  POINT held = point;
  // The limit is the last client pixel when the image is wider than the client, else the image's
  // far edge. The cursor is moved back so it never leaves.
  const int right_limit = client.right < zoomed_width_ ? client.right - 1 : zoomed_width_;
  const int bottom_limit = client.bottom < zoomed_height_ ? client.bottom - 1 : zoomed_height_;
  held.x = std::clamp<LONG>(held.x, 0, std::max(0, right_limit));
  held.y = std::clamp<LONG>(held.y, 0, std::max(0, bottom_limit));
  if (held.x != point.x || held.y != point.y) {
    POINT screen = held;
    ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
  }
  // On an edge with more picture beyond it, auto-scroll takes over.
  const bool at_left = held.x <= 0 && offset.x > 0;
  const bool at_right = held.x >= client.right - 1 && client.right != zoomed_width_ - offset.x && client.right < zoomed_width_ - offset.x;
  const bool at_top = held.y <= 0 && offset.y > 0;
  const bool at_bottom = held.y >= client.bottom - 1 && client.bottom < zoomed_height_ - offset.y;
  if (at_left || at_right || at_top || at_bottom) {
    // A non-zero timer_ marks auto-scroll as running, so it is started only once.
    if (timer_ == 0) timer_ = SetTimer(kAutoScrollTimer, kAutoScrollMs);
    Forward(WM_MOUSEMOVE, flags, original);
    return;
  }
  const POINT p{held.x + offset.x, held.y + offset.y};
  if ((mode_ & kMoveSelection) != 0) {
    MoveSelectionTo(p);
  } else {
    FollowPoint(p);
  }
  DrawDragFeedback();
  // The owner is told the rectangle in bitmap pixels on each move of the drag.
  if (owner_ != nullptr) owner_->NotifyDraggingRect(Normalised(drag_));
  Forward(WM_MOUSEMOVE, flags, original);
}

void ImageView::OnTimer(UINT_PTR id) {
  if (id != kAutoScrollTimer) {
    CWnd::OnTimer(id);
    return;
  }
  // A drag that ended while the timer was queued stops it.
  if ((mode_ & kDragging) == 0 || zoom_ == 0.0) {
    StopTimer();
    return;
  }
  RECT client{};
  GetClientRect(&client);
  POINT pointer{};
  GetCursorPos(&pointer);
  ScreenToClient(&pointer);
  const POINT offset = ScrollOffset();
  const int step = std::max(kMinAutoScrollStep, Trunc(zoom_));
  const RECT before = drag_;
  const RECT zoomed = Zoomed(drag_);
  const bool is_moving = (mode_ & kMoveSelection) != 0;
  int dx = 0;
  int dy = 0;
  // A left or top step never passes position 0. A moved selection also stops at the image's edge.
  // A right or bottom step is at most the picture left beyond the client: width 1000, offset 480
  // and client 500 give min(15, 20) = 15.
  if (pointer.x <= 0) {
    dx = -std::min(step, static_cast<int>(offset.x));
    if (is_moving) dx = std::max<int>(dx, -zoomed.left);
  } else if (pointer.x >= client.right - 1) {
    dx = std::min(step, std::max(0, zoomed_width_ - static_cast<int>(offset.x) - static_cast<int>(client.right)));
    if (is_moving) dx = std::min<int>(dx, zoomed_width_ - zoomed.right);
  }
  if (pointer.y <= 0) {
    dy = -std::min(step, static_cast<int>(offset.y));
    if (is_moving) dy = std::max<int>(dy, -zoomed.top);
  } else if (pointer.y >= client.bottom - 1) {
    dy = std::min(step, std::max(0, zoomed_height_ - static_cast<int>(offset.y) - static_cast<int>(client.bottom)));
    if (is_moving) dy = std::min<int>(dy, zoomed_height_ - zoomed.bottom);
  }
  // The inverted feedback must go before ScrollWindowEx copies the pixels it is on.
  EraseDragFeedback();
  ScrollBy(dx, dy);
  const POINT now_offset = ScrollOffset();
  // The pointer is held inside the client and combined with the new offset, so the drag follows
  // the scrolled picture.
  const POINT p{std::clamp<LONG>(pointer.x, 0, client.right - 1) + now_offset.x,
                std::clamp<LONG>(pointer.y, 0, client.bottom - 1) + now_offset.y};
  if (is_moving) {
    MoveSelectionTo(p);
  } else {
    FollowPoint(p);
  }
  const bool is_unchanged = EqualRect(&before, &drag_) != FALSE;
  if (!is_moving && is_unchanged) {
    // Resizing or drawing with nothing left to follow: the timer stops
    // until the next edge. A moved selection keeps it running.
    StopTimer();
    DrawDragFeedback();
  } else {
    // Erasing cleared has_feedback_, so the repaint skips the feedback. The call that follows then
    // draws it over the fresh picture.
    Invalidate(FALSE);
    UpdateWindow();
    if (!has_feedback_) DrawDragFeedback();
  }
  if (owner_ != nullptr) owner_->NotifyDraggingRect(Normalised(drag_));
}

void ImageView::StopTimer() {
  // The timer is killed only while the window exists; timer_ is cleared in either case.
  if (timer_ != 0 && m_hWnd != nullptr) KillTimer(kAutoScrollTimer);
  timer_ = 0;
}

void ImageView::OnLButtonUp(UINT /*flags*/, CPoint /*point*/) {
  // Passed on to the parent by WindowProc already.
  if ((mode_ & kDragging) == 0) return;
  const RECT old_selection = selection_;
  const RECT dragged = Normalised(drag_);
  mode_ = 0;  // first: losing the capture below is not an abandoned drag
  StopTimer();
  EraseDragFeedback();
  if (GetCapture() == this) ReleaseCapture();
  // The old frame and handles are repainted away before the new selection's frame is drawn.
  InvalidateFrame(Zoomed(old_selection));
  drag_ = RECT{};
  hit_ = -1;
  // A drag is kept when either side has length. {5,5,5,9} stays, but a click without moving,
  // {x,y,x,y}, clears the selection and cancels.
  if (dragged.left != dragged.right || dragged.top != dragged.bottom) {
    selection_ = dragged;
    InvalidateFrame(Zoomed(selection_));
    if (owner_ != nullptr) owner_->NotifyDraggedRect(selection_);
  } else {
    selection_ = RECT{};
    if (owner_ != nullptr) owner_->NotifyCancelDrag();
  }
}

void ImageView::OnCaptureChanged(CWnd* new_capture) {
  // Losing capture to another window, or to none, mid-drag abandons it. OnLButtonUp clears mode_
  // first, so its own release does not count.
  if ((mode_ & kDragging) != 0 && (new_capture == nullptr || new_capture->m_hWnd != m_hWnd)) AbandonDrag();
  CWnd::OnCaptureChanged(new_capture);
}

// Only the drag is undone; the selection stays. The owner is not told. The whole view repaints
// without erasing to remove any trace.
void ImageView::AbandonDrag() {
  if ((mode_ & kDragging) == 0) return;
  mode_ = 0;
  hit_ = -1;
  StopTimer();
  EraseDragFeedback();
  drag_ = RECT{};
  if (m_hWnd != nullptr && GetCapture() == this) ReleaseCapture();
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

int ImageView::SetSelectionRect(const RECT& rect) {
  // The rectangle is in bitmap pixels. Without an image it is refused with qrvErrSequenceError.
  if (bitmap_ == 0) return qrvErrSequenceError;
  const RECT zoomed = Zoomed(rect);
  // Edges are checked after zooming against the zoomed size, in either order. At zoom 0.5 on a
  // 100-wide bitmap, a right edge of 120 gives 60 > 50, so it is refused with nothing changed.
  for (const LONG x : {zoomed.left, zoomed.right}) {
    if (x < 0 || x > zoomed_width_) return qrvErrInvalidRectValue;
  }
  for (const LONG y : {zoomed.top, zoomed.bottom}) {
    if (y < 0 || y > zoomed_height_) return qrvErrInvalidRectValue;
  }
  InvalidateFrame(Zoomed(selection_));
  selection_ = rect;
  InvalidateFrame(zoomed);
  // The owner is told here with the normalised zoomed rectangle.
  if (owner_ != nullptr) owner_->NotifyDraggedRect(Normalised(zoomed));
  return 0;
}

}  // namespace ondavel
