// Parent panels and the panel fill: the cached background, when it is drawn
// again, and the caption.
#include "zlk/parent_panel.h"

#include "plat/gdi.h"
#include "plat/text.h"
#include "plat/messages.h"
#include "zlk/application.h"
#include "zlk/containers.h"
#include "zlk/font_metrics.h"
#include "zlk/text_drawing.h"

namespace zlk {
namespace {

// The image-list draw flags: tiled, and without dithering on palette
// screens when the application asks for it.
constexpr uint16_t kTiledDraw = 4128;
constexpr uint16_t kTiledDrawQuick = 32;

bool Contains(const plat::RECT& outer, const plat::RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

// ---- TZLKCustomParentPanel ------------------------------------------------------------------

TZLKCustomParentPanel::TZLKCustomParentPanel(plat::TComponent* owner) : TZLKCustomBevelPanel(owner) {}

TZLKCustomParentPanel::~TZLKCustomParentPanel() = default;

bool TZLKCustomParentPanel::HasBackContent() { return !IMLEmpty() && !Transparent(); }

void TZLKCustomParentPanel::DrawBackContent(plat::TCanvas* canvas, const plat::RECT& rect) {
  const bool is_quick = ZLKApplication != nullptr && ZLKApplication->Options().Contains(aoAutoRealizePalette) &&
                        plat::GetDeviceCaps(canvas->Handle(), plat::BITSPIXEL) < 9;
  ImageList()->ClipDraw(canvas, rect, ListIndex(), ImageIndex(), Color(), is_quick ? kTiledDrawQuick : kTiledDraw);
}

void TZLKCustomParentPanel::CreateBack(bool force) {
  if (!HasBackContent()) {
    back_.reset();
    covered_ = plat::RECT{0, 0, 0, 0};
    is_need_invalidate_ = true;
    return;
  }
  if (back_ == nullptr) {
    back_ = std::make_unique<plat::TBitmap>();
    force = true;
  }
  const plat::RECT client = ClientRect();
  if (!force && MaySkipRedraw() && Contains(covered_, client)) return;
  back_->SetSize(client.right, client.bottom);
  DrawBackContent(back_->Canvas(), client);
  covered_ = client;
}

bool TZLKCustomParentPanel::BackBitmapCheck() {
  if (back_ != nullptr) return true;
  return TZLKCustomBevelPanel::BackBitmapCheck();
}

plat::TBitmap* TZLKCustomParentPanel::BackBitmap() {
  return back_ != nullptr ? back_.get() : TZLKCustomBevelPanel::BackBitmap();
}

plat::POINT TZLKCustomParentPanel::BackMapPoint(plat::POINT point) {
  return back_ != nullptr ? point : TZLKCustomBevelPanel::BackMapPoint(point);
}

void TZLKCustomParentPanel::FillControl() {
  if (back_ == nullptr) {
    TZLKCustomBevelPanel::FillControl();
    return;
  }
  const plat::RECT client = ClientRect();
  Canvas()->CopyRect(client, back_->Canvas(), client);
}

void TZLKCustomParentPanel::ImageListChanged() {
  CreateBack(true);
  Repaint();
  NotifyChildrenBackChanged();
}

void TZLKCustomParentPanel::Resize() {
  TZLKCustomBevelPanel::Resize();
  if (!ComponentState().Contains(plat::csLoading)) CreateBack(false);
}

void TZLKCustomParentPanel::Loaded() {
  TZLKCustomBevelPanel::Loaded();
  CreateBack(true);
}

// ---- TZLKCustomPanelFill --------------------------------------------------------------------

TZLKCustomPanelFill::TZLKCustomPanelFill(plat::TComponent* owner)
    : TZLKCustomParentPanel(owner),
      caption_fx_(std::make_unique<TZLKFxCaption>()),
      fill_(std::make_unique<TZLKFillObject>()) {
  control_style_.Include(plat::csSetCaption);
  caption_fx_->OnChange = [this](plat::TObject*) { CaptionFxChanged(); };
  fill_->OnChange = [this](plat::TObject*) { FillChanged(); };
}

TZLKCustomPanelFill::~TZLKCustomPanelFill() {
  caption_fx_->OnChange = nullptr;
  fill_->OnChange = nullptr;
}

void TZLKCustomPanelFill::SetAlignment(TZLKAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Invalidate();
}

void TZLKCustomPanelFill::SetTransparentBorder(bool is_transparent) {
  if (is_transparent == is_transparent_border_) return;
  is_transparent_border_ = is_transparent;
  Invalidate();
}

bool TZLKCustomPanelFill::HasBackContent() { return !fill_->GetEmpty() && !Transparent(); }

void TZLKCustomPanelFill::DrawBackContent(plat::TCanvas* canvas, const plat::RECT& rect) {
  fill_->FillCanvas(canvas, rect, Color());
  plat::TBitmap* back = Back();
  back->SetPixelFormat(plat::TPixelFormat::pf24bit);
  if (BackFX()->HasEffect()) BackFX()->Draw(back);
}

void TZLKCustomPanelFill::FillChanged() {
  CreateBack(true);
  Invalidate();
  NotifyChildrenBackChanged();
}

void TZLKCustomPanelFill::BackFXChanged() { FillChanged(); }

bool TZLKCustomPanelFill::IsRotatedOnAFlatFont() {
  return caption_fx_->Angle() != 0 && !ZLKIsTrueTypeFont(*Font());
}

void TZLKCustomPanelFill::CaptionFxChanged() {
  // Only TrueType faces turn: a caption turned on another font takes the
  // toolkit's TrueType face (whose change comes back through FontChanged).
  if (IsRotatedOnAFlatFont()) {
    Font()->SetName(kZLKTrueTypeFace);
    return;
  }
  CaptionChanged();
}

void TZLKCustomPanelFill::FontChanged() {
  // A font that cannot turn puts a turned caption upright (which comes back
  // through CaptionFxChanged).
  if (IsRotatedOnAFlatFont()) {
    caption_fx_->SetAngle(0);
    return;
  }
  CaptionChanged();
}

void TZLKCustomPanelFill::CaptionChanged() {
  Canvas()->Font()->Assign(Font());
  Invalidate();
  NotifyControls(plat::CM_FONTCHANGED);
}

void TZLKCustomPanelFill::Paint() {
  FillControl();
  plat::RECT inner = ClientRect();
  if (!Flat() || Entered()) {
    if (Bevel()->Mode() != bmWindows) Bevel()->PaintBevel(Canvas(), ClientRect(), inner, is_transparent_border_);
  } else {
    DrawBackBorder();
  }
  const std::string caption = Caption();
  if (caption.empty()) return;
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetStyle(plat::TBrushStyle::bsClear);
  const plat::RECT text =
      ZLKAlignTextRect(alignment_, caption, caption_fx_.get(), inner, Font(), false, true, plat::DT_SINGLELINE);
  ZLKDrawTextExt(Canvas(), caption, caption_fx_.get(), text, plat::DT_SINGLELINE,
                 Enabled() ? TZLKDrawTextStyle{dtEnabled} : TZLKDrawTextStyle{dtDisabled}, nullptr);
  Canvas()->Brush()->SetStyle(plat::TBrushStyle::bsSolid);
}

void TZLKCustomPanelFill::Dispatch(plat::TMessage& msg) {
  switch (msg.Msg) {
    case plat::CM_FONTCHANGED:
      TZLKCustomParentPanel::Dispatch(msg);
      FontChanged();
      return;
    case CM_ZLKBEVELCHANGED:
      TZLKCustomParentPanel::Dispatch(msg);
      NotifyControls(plat::CM_COLORCHANGED);
      return;
    case plat::WM_SIZE:
      TZLKCustomParentPanel::Dispatch(msg);
      if (fill_->Style() == sfGradient) NotifyControls(plat::CM_COLORCHANGED);
      return;
    default:
      TZLKCustomParentPanel::Dispatch(msg);
  }
}

}  // namespace zlk
