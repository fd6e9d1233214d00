// The form shape component. The window region is made in window
// coordinates: the client area's shape moved past the frame and the
// caption, with the caption strip added or cut away. The form keeps working
// whatever order this hook and others come off in (the platform's chain).
#include "zlk/form_shape.h"

#include <algorithm>

#include "common/gdi_scope.h"
#include "plat/messages.h"
#include "plat/user.h"
#include "zlk/application.h"
#include "zlk/container.h"
#include "zlk/containers.h"

namespace zlk {
namespace {

// Keeps the owner form's window region in step with a border region object, a fill object and an
// image list. Every change they report, each shape or caption setting and each size message runs
// ReRegion: it measures the frame, has the region object build the shape, keeps one copy in
// window_region_ and hands another to the window. The hook passes each message it handles to the
// form's procedure first and then adds its own answer. Erasing paints either the mask's border
// bitmap or the fill object's picture, which FillBackBitmap renders into back_bitmap_; BackBitmap
// returns the same picture to callers. is_ending_ and is_reregioning_ stop rebuilds during
// destruction and inside a rebuild.
constexpr plat::TColor kBackBitmapColor = 0xFFFFFF;

// The frame's width and height and the caption's height of a form with
// `style`; no frame without a border at run time.
struct FrameMetrics {
  int fx = 0;
  int fy = 0;
  int caption = 0;
};

FrameMetrics FrameOf(plat::TFormBorderStyle style, bool is_designing) {
  FrameMetrics m;
  const bool is_sizeable = style == plat::bsSizeable || style == plat::bsSizeToolWin;
  m.fx = plat::GetSystemMetrics(is_sizeable ? plat::SM_CXFRAME : plat::SM_CXFIXEDFRAME);
  m.fy = plat::GetSystemMetrics(is_sizeable ? plat::SM_CYFRAME : plat::SM_CYFIXEDFRAME);
  switch (style) {
    case plat::bsSingle:
    case plat::bsSizeable:
    case plat::bsDialog: m.caption = plat::GetSystemMetrics(plat::SM_CYCAPTION); break;
    case plat::bsToolWindow:
    case plat::bsSizeToolWin: m.caption = plat::GetSystemMetrics(plat::SM_CYSMCAPTION); break;
    case plat::bsNone: m.caption = 0; break;
  }
  if (style == plat::bsNone && !is_designing) m.fx = m.fy = 0;
  return m;
}

}  // namespace

TZLKFormShape::TZLKFormShape(plat::TComponent* owner)
    : TZLKWndProcComponent(owner),
      region_(std::make_unique<TZLKBorderRegion>(dynamic_cast<plat::TWinControl*>(owner))),
      fill_object_(std::make_unique<TZLKFillObject>()),
      back_bitmap_(std::make_unique<plat::TBitmap>()),
      images_(this, [this] { ReRegion(); }) {
  // At design time a second shape on the same owner throws: the error kind is a second instance
  // when the owner is a form, an invalid owner otherwise.
  if (IsDesigning() && ZLKCheckForSameClass<TZLKFormShape>(owner, false)) {
    const bool is_form = dynamic_cast<plat::TCustomForm*>(owner) != nullptr;
    throw ZLKEOneInstError(ClassName(), is_form ? ZLKEOneInstError::kSecondInstance : ZLKEOneInstError::kInvalidOwner);
  }
  // Every change of the region or fill object rebuilds the window region; the destructor clears
  // both handlers before the objects go.
  region_->OnChange = [this](plat::TObject*) { ReRegion(); };
  fill_object_->OnChange = [this](plat::TObject*) { ReRegion(); };
}

TZLKFormShape::~TZLKFormShape() {
  // Set first, so any ReRegion reached from Restore or from the image link below returns at once.
  is_ending_ = true;
  Restore();
  images_.SetImageList(nullptr);
  fill_object_->OnChange = nullptr;
  region_->OnChange = nullptr;
  region_->SetOwner(nullptr);
  if (window_region_ != nullptr) plat::DeleteObject(window_region_);
}

plat::TCustomForm* TZLKFormShape::OwnerForm() const { return dynamic_cast<plat::TCustomForm*>(Owner()); }

void TZLKFormShape::Loaded() {
  TZLKWndProcComponent::Loaded();
  // ReRegion does nothing while loading, so the region is built once here, after all properties
  // are read.
  if (Enabled()) ReRegion();
}

void TZLKFormShape::Notification(plat::TComponent* component, plat::TOperation operation) {
  TZLKWndProcComponent::Notification(component, operation);
  // The image link drops its list when that list is being removed.
  images_.ForgetRemoved(component, operation);
}

// ---- Settings -------------------------------------------------------------------------------

void TZLKFormShape::SetBoolean(int index, bool value) {
  switch (index) {
    case kShowFormCaption:
      if (value == is_show_form_caption_) return;
      is_show_form_caption_ = value;
      ReRegion();
      break;
    // Only IsDragPoint reads this, on each hit test, so nothing is rebuilt.
    case kFormDragable: is_form_dragable_ = value; break;
    case kUseRgnBitmap:
      if (value == is_use_rgn_bitmap_) return;
      is_use_rgn_bitmap_ = value;
      Change();
      break;
    default: break;
  }
}

void TZLKFormShape::SetInteger(int index, int value) {
  // Any other index is ignored.
  if (index == kListIndex) images_.SetIndex(TZLKImageListLink::kListIndex, value);
  if (index == kImageIndex) images_.SetIndex(TZLKImageListLink::kImageIndex, value);
}

void TZLKFormShape::SetPolygonShape(const std::vector<plat::POINT>& points) {
  region_->SetUserPolygonRgn(points);
  ReRegion();
}

void TZLKFormShape::SetRegionShape(plat::HRGN region) {
  region_->SetUserRgn(region);
  ReRegion();
}

// ---- The window region ----------------------------------------------------------------------

void TZLKFormShape::SetWindowRegionCopy(plat::HRGN region) {
  // Takes ownership of `region`, which may be null, and frees the copy held before; the destructor
  // frees the last one.
  if (window_region_ != nullptr) plat::DeleteObject(window_region_);
  window_region_ = region;
}

void TZLKFormShape::ReRegion() {
  plat::TCustomForm* form = OwnerForm();
  if (form == nullptr || is_ending_ || is_reregioning_) return;
  if (ComponentState().Contains(plat::csLoading) || form->ComponentState().Contains(plat::csDestroying)) return;
  // The flag blocks re-entry while SetBounds below can send a size message back into this hook;
  // Reset clears it on every exit, exceptions included.
  is_reregioning_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{is_reregioning_};

  // Without a handle the form counts as not maximized.
  const bool is_maximized =
      form->HandleAllocated() && (plat::GetWindowLong(form->Handle(), plat::GWL_STYLE) & plat::WS_MAXIMIZE) != 0;
  const FrameMetrics m = FrameOf(form->BorderStyle(), IsDesigning());
  const int depth = region_->ShadowDepth();
  const plat::TBitmap* mask = region_->Mask()->BorderBmp(TZLKRegionMask::kBorderBmp);
  // A mask without a picture yet would shrink the form to its frame.
  if (!is_maximized && region_->Shape() == rsBitmap && !mask->Empty()) {
    // Example: a 200×100 mask, shadow depth 4, frame 3×3 and caption 20 give a 210×130 window.
    form->SetBounds(form->Left(), form->Top(), mask->Width() + depth + 2 * m.fx,
                    mask->Height() + m.caption + 2 * m.fy + depth);
  }
  // The window's own size: inside its size message the form's bounds may
  // not have caught up yet.
  int width = form->Width();
  int height = form->Height();
  if (form->HandleAllocated()) {
    plat::RECT window{};
    plat::GetWindowRect(form->Handle(), &window);
    width = window.right - window.left;
    height = window.bottom - window.top;
  }
  // The client-sized shape, one pixel larger on each side; a 210×130 window with frame 3 and
  // caption 20 gives {0,0,204,104}, inflated to {-1,-1,205,105}.
  plat::RECT rect{0, 0, width - 2 * m.fx, height - 2 * m.fy - m.caption};
  plat::InflateRect(&rect, 1, 1);
  // The strip spans the whole width from the top edge down through the caption and the top frame.
  const plat::RECT strip{0, 0, width, m.caption + m.fy};

  ScopedObject<plat::HRGN> shape;
  if (is_maximized) {
    // A maximized form gets only the strip's special region, with no offset, shadow or caption
    // step.
    region_->CreateSpecialRectRgn(strip);
    shape.reset(ZLKCopyRegion(region_->BuiltRegion()));
  } else {
    inner_rect_ = rect;
    region_->CreateRegion(rect);
    // A shape without a region (no mask data, no user region) leaves the
    // form its whole window.
    shape.reset(ZLKCopyRegion(region_->BuiltRegion()));
    if (shape.get() != nullptr) {
      // Moves the shape from client to window coordinates; frame 3 and caption 20 shift it by (3,
      // 23).
      plat::OffsetRgn(shape.get(), m.fx, m.caption + m.fy);
      if (depth > 0) ZLKUniteShadowCopy(shape.get(), depth);
      ScopedObject<plat::HRGN> caption(plat::CreateRectRgnIndirect(&strip));
      const bool has_strip =
          (is_show_form_caption_ && form->BorderStyle() != plat::bsNone) || IsDesigning();
      // With the strip added the caption shows over the shape; without it the caption area is cut
      // out. At design time the strip is always kept.
      plat::CombineRgn(shape.get(), shape.get(), caption.get(), has_strip ? plat::RGN_OR : plat::RGN_DIFF);
    }
  }
  // A copy is kept; the original goes to the window.
  SetWindowRegionCopy(ZLKCopyRegion(shape.get()));
  if (!IsDesigning() && form->HandleAllocated()) {
    plat::SetWindowRgn(form->Handle(), nullptr, FALSE);
    // On success the system owns the region, so the scope must not delete it; on failure, and at
    // design time, ScopedObject frees it.
    if (plat::SetWindowRgn(form->Handle(), shape.get(), TRUE) != 0) shape.release();  // the window's now
  }
  // Recorded only after the region is built, so it always matches window_region_.
  caption_height_ = m.caption;
}

// ---- Window procedure -----------------------------------------------------------------------

bool TZLKFormShape::IsDragPoint(const plat::TMessage& msg) {
  // Dragging applies only when enabled, with no right button held on the frame, and where the
  // default hit test said client.
  if (!is_form_dragable_ || is_nc_right_down_ || msg.Result != plat::HTCLIENT) return false;
  plat::TCustomForm* form = OwnerForm();
  const plat::POINT screen{plat::GET_X_LPARAM(msg.LParam), plat::GET_Y_LPARAM(msg.LParam)};
  // Only bare form surface drags: a point over a child control keeps its client answer. Elsewhere
  // HTCAPTION lets the system move the window.
  return form->ControlAtPos(form->ScreenToClient(screen), true, true) == nullptr;
}

bool TZLKFormShape::HookProc(plat::TMessage& msg) {
  plat::TCustomForm* form = OwnerForm();
  if (form == nullptr) return false;
  const plat::HWND hwnd = form->Handle();
  const auto pass_on = [&] { msg.Result = plat::DefSubclassProc(hwnd, msg.Msg, msg.WParam, msg.LParam); };
  switch (msg.Msg) {
    case plat::WM_SIZE:
      pass_on();
      // Rebuilt after the form's own size handling has run, then the whole window is repainted
      // with erase.
      ReRegion();
      plat::InvalidateRect(hwnd, nullptr, TRUE);
      return true;
    case plat::WM_ERASEBKGND:
      // The default erase runs only when neither a fill nor a bitmap shape will cover the
      // background.
      if (fill_object_->Style() == sfNone && region_->Shape() != rsBitmap) pass_on();
      PaintBorder(reinterpret_cast<plat::HDC>(msg.WParam));
      msg.Result = 1;
      return true;
    case plat::WM_NCHITTEST:
      pass_on();
      if (IsDragPoint(msg)) msg.Result = plat::HTCAPTION;
      return true;
    case plat::WM_NCRBUTTONDOWN:
      pass_on();
      is_nc_right_down_ = true;
      return true;
    case plat::WM_NCRBUTTONUP:
    case plat::WM_CAPTURECHANGED:
      pass_on();
      is_nc_right_down_ = false;
      return true;
    default: return false;
  }
}

// ---- Painting and background ----------------------------------------------------------------

void TZLKFormShape::FillBackBitmap(int width, int height) {
  // Resized on each paint to the client size. A list bitmap is fetched only for the list style and
  // only when the list and both indices are valid.
  back_bitmap_->SetSize(width, height);
  if (fill_object_->Style() == sfBitmapList) {
    TZLKCustomImageList* list = images_.ImageList();
    if (list != nullptr && list->IsValidItem(ListIndex(), ImageIndex())) {
      list->GetBitmapItem(ListIndex(), ImageIndex(), fill_object_->ListBitmap());
    }
  }
  const plat::RECT whole{0, 0, width, height};
  // The white base shows wherever the fill leaves gaps.
  ZLKFillSolid(back_bitmap_->Canvas()->Handle(), whole, kBackBitmapColor);
  fill_object_->FillCanvas(back_bitmap_->Canvas(), whole, kBackBitmapColor);
}

void TZLKFormShape::PaintBorder(plat::HDC dc) {
  plat::TCustomForm* form = OwnerForm();
  if (form == nullptr || !form->HandleAllocated()) return;
  const plat::HWND hwnd = form->Handle();
  // With no DC given, the window's own is taken and released at the end.
  const plat::HDC own_dc = dc == nullptr ? plat::GetDC(hwnd) : nullptr;
  if (own_dc != nullptr) dc = own_dc;
  {
    plat::TCanvas canvas;
    canvas.SetHandle(dc);
    const plat::RECT client{0, 0, form->ClientWidth(), form->ClientHeight()};
    if (IsMaskShown()) {
      if (IsDesigning()) {
        ScopedObject<plat::HRGN> mask(region_->Mask()->CreateRegion());
        plat::RECT clip{};
        plat::GetClipBox(dc, &clip);
        if (mask.get() != nullptr) {
          // The mask outline is raised by the clip box's top before being framed one pixel wide in
          // the canvas brush.
          plat::OffsetRgn(mask.get(), 0, -clip.top);
          plat::FrameRgn(dc, mask.get(), canvas.Brush()->Handle(), 1, 1);
        }
      } else {
        canvas.Draw(0, 0, region_->Mask()->BorderBmp(TZLKRegionMask::kBorderBmp));
      }
    } else if (fill_object_->Style() != sfNone) {
      FillBackBitmap(client.right, client.bottom);
      // At design time the picture is rendered but not drawn.
      if (!IsDesigning()) canvas.Draw(0, 0, back_bitmap_.get());
    }
    region_->PaintRegionShape(&canvas, client);
    canvas.SetHandle(nullptr);
  }
  // The canvas let go of the DC inside the block above, before a DC taken here is released.
  if (own_dc != nullptr) plat::ReleaseDC(hwnd, own_dc);
}

bool TZLKFormShape::BackBitmapCheck() {
  // Unlike BackBitmap, a fill counts here only outside design time.
  return IsMaskShown() || (fill_object_->Style() != sfNone && !IsDesigning());
}

plat::TBitmap* TZLKFormShape::BackBitmap() {
  if (IsMaskShown()) return region_->Mask()->BorderBmp(TZLKRegionMask::kBorderBmp);
  if (fill_object_->Style() != sfNone) return back_bitmap_.get();
  return nullptr;
}

bool TZLKFormShape::BackDrawArea(plat::TCanvas* canvas, const plat::RECT& rect, plat::POINT point) {
  // The source point is `point` measured from the rect's corner; rect left 10, top 5 and point
  // (2,3) give (12,8).
  return ZLKCopyBackground(canvas, rect, this, plat::POINT{rect.left + point.x, rect.top + point.y});
}

// ---- Stored property ------------------------------------------------------------------------

bool TZLKFormShape::HasImageListIdent() const { return ZLKIsGlobalIdent(images_.ImageList()); }

void TZLKFormShape::WriteImageListIdent(plat::TStream& stream) const { ZLKWriteGlobalIdent(stream, images_.ImageList()); }

// The image list read back is linked through images_, whose change callback may rebuild the
// region.
void TZLKFormShape::ReadImageListIdent(plat::TStream& stream) { images_.SetImageList(ZLKReadGlobalIdent(stream)); }

}  // namespace zlk
