// The shape description of a window: builds the shape's region, hands a
// copy to the owner's window and keeps the user region as region data. Every
// region handle held here is this object's own; the window owns what it got.
#include <algorithm>
#include <string>

#include "common/checked_reads.h"
#include "common/gdi_scope.h"
#include "common/prop_setter.h"
#include "plat/forms/exceptions.h"
#include "plat/user.h"
#include "zlk/region.h"

namespace zlk {

// Returns a new handle owned by the caller, holding a copy of region. A null region gives null.
plat::HRGN ZLKCopyRegion(plat::HRGN region) {
  if (region == nullptr) return nullptr;
  plat::HRGN copy = plat::CreateRectRgn(0, 0, 0, 0);
  plat::CombineRgn(copy, region, nullptr, plat::RGN_COPY);
  return copy;
}

// Unites the region with a copy of itself moved depth pixels right and down. With depth 4,
// (0,0)-(100,50) gains (4,4)-(104,54). The moved copy is freed on return.
void ZLKUniteShadowCopy(plat::HRGN region, int depth) {
  ScopedObject<plat::HRGN> moved(ZLKCopyRegion(region));
  plat::OffsetRgn(moved.get(), depth, depth);
  plat::CombineRgn(region, region, moved.get(), plat::RGN_OR);
}

// Border, mask and shadow only report a change. A change of the points also rebuilds the user
// region first, through PointsChanged().
TZLKRegion::TZLKRegion(plat::TWinControl* owner)
    : owner_(owner),
      border_(std::make_unique<TZLKRegionBorder>()),
      mask_(std::make_unique<TZLKRegionMask>()),
      shadow_(std::make_unique<TZLKRgnShadow>()),
      points_(std::make_unique<TZLKPointList>()) {
  border_->OnChange = ChangeHandler();
  mask_->OnChange = ChangeHandler();
  shadow_->OnChange = ChangeHandler();
  points_->OnChange = [this](plat::TObject*) { PointsChanged(); };
}

// Unhooks the sub-objects, then deletes both region handles this object owns.
TZLKRegion::~TZLKRegion() {
  border_->OnChange = nullptr;
  mask_->OnChange = nullptr;
  shadow_->OnChange = nullptr;
  points_->OnChange = nullptr;
  SetRegionHandle(built_region_, nullptr);
  SetRegionHandle(region_in_use_, nullptr);
}

// Deletes the handle held in slot unless it is the one being stored, then keeps the new one.
// Passing null just releases the slot.
void TZLKRegion::SetRegionHandle(plat::HRGN& slot, plat::HRGN region) {
  if (slot != nullptr && slot != region) plat::DeleteObject(slot);
  slot = region;
}

bool TZLKRegion::IsOwnerDesigning() const {
  return owner_ != nullptr && owner_->ComponentState().Contains(plat::csDesigning);
}

// ---- Settings -------------------------------------------------------------------------------

void TZLKRegion::SetRegionShape(TZLKRegionShape shape) {
  // The user region is built from the points before the shape is stored, so it exists when the
  // change is raised.
  if (shape == rsPointList) BuildUserRegionFromPoints();
  ZLKSetProp(*this, shape_, shape);
}

// Any index other than kRoundX or kRoundY is ignored.
void TZLKRegion::SetInteger(int index, int value) {
  if (index == kRoundX) ZLKSetProp(*this, round_x_, value);
  if (index == kRoundY) ZLKSetProp(*this, round_y_, value);
}

void TZLKRegion::SetNosePos(TZLKExtPos pos) { ZLKSetProp(*this, ext_pos_, pos); }

// The count is raised to at least 1, so 0 is stored as 1.
void TZLKRegion::SetBubbleCount(int count) { ZLKSetProp(*this, bubble_count_, std::max(count, 1)); }

void TZLKRegion::SetRegionOffset(plat::POINT offset) {
  if (offset.x == region_offset_.x && offset.y == region_offset_.y) return;
  region_offset_ = offset;
  Change();
}

void TZLKRegion::SetShadowOff(bool is_off) { ZLKSetProp(*this, is_shadow_off_, is_off); }

// With hssNone the depth counts as 0, whatever Depth() holds.
int TZLKRegion::ShadowDepth() const { return shadow_->Style() == hssNone ? 0 : shadow_->Depth(); }

// The shadow takes its depth off the right and bottom. With depth 4, (0,0,100,50) becomes
// (0,0,96,46), and the shadow copy united later reaches back to 100,50.
plat::RECT TZLKRegion::WithoutShadow(plat::RECT rect) const {
  rect.right -= ShadowDepth();
  rect.bottom -= ShadowDepth();
  return rect;
}

// The plain fields are copied directly, and the sub-objects through their own Assigns, inside one
// bracket closed by EndUpdate(true).
void TZLKRegion::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKRegion*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  BeginUpdate();
  shape_ = other->shape_;
  round_x_ = other->round_x_;
  round_y_ = other->round_y_;
  ext_pos_ = other->ext_pos_;
  bubble_count_ = other->bubble_count_;
  region_offset_ = other->region_offset_;
  is_shadow_off_ = other->is_shadow_off_;
  border_->Assign(other->border_.get());
  mask_->Assign(other->mask_.get());
  shadow_->Assign(other->shadow_.get());
  // The clone reports a change of this list, and PointsChanged() rebuilds user_region_data_ from
  // the copied points.
  other->points_->Clone(*points_);
  user_region_data_ = other->user_region_data_;  // after the points, which build their own
  EndUpdate(true);
}

// ---- User region ----------------------------------------------------------------------------

void TZLKRegion::SetUserRgn(plat::HRGN region) {
  // The data is cleared first, so a null region, or a region whose data cannot be read, leaves no
  // user region. The first query gives the size and the second fills the buffer.
  user_region_data_.clear();
  if (region == nullptr) return;
  const plat::DWORD size = plat::GetRegionData(region, 0, nullptr);
  if (size == 0) return;
  std::vector<uint8_t> data(size);
  if (plat::GetRegionData(region, size, reinterpret_cast<plat::RGNDATA*>(data.data())) == 0) return;
  user_region_data_ = std::move(data);
}

// The bracket makes the list report once, so the user region is rebuilt once instead of once per
// point.
void TZLKRegion::SetUserPolygonRgn(const std::vector<plat::POINT>& points) {
  points_->BeginUpdate();
  points_->Clear();
  for (const plat::POINT& point : points) points_->AddPoint(point);
  points_->EndUpdate();
}

void TZLKRegion::BuildUserRegionFromPoints() {
  if (points_->Count() == 0) return;  // no points leave the user region as it was
  const std::vector<plat::POINT>& points = points_->Points();
  // The polygon handle is freed once its data has been copied into user_region_data_.
  ScopedObject<plat::HRGN> polygon(
      plat::CreatePolygonRgn(points.data(), static_cast<int>(points.size()), plat::ALTERNATE));
  SetUserRgn(polygon.get());
}

void TZLKRegion::PointsChanged() {
  BuildUserRegionFromPoints();
  Change();
}

// The count written is the number of integers, two per point, so 3 points write 6 followed by six
// values.
void TZLKRegion::WritePointList(plat::TStream& stream) const {
  WriteInt32(stream, points_->Count() * 2);
  for (const plat::POINT& point : points_->Points()) {
    WriteInt32(stream, point.x);
    WriteInt32(stream, point.y);
  }
}

void TZLKRegion::ReadPointList(plat::TStream& stream) {
  const int32_t count = ReadInt32(stream);
  // The count must be non-negative, even, and fit the stream at 4 bytes per integer. A count of 6
  // needs 24 bytes left.
  if (count < 0 || count % 2 != 0 || count > BytesRemaining(stream) / 4) {
    throw plat::EReadError("A point list of " + std::to_string(count) + " integers does not fit the stream");
  }
  std::vector<plat::POINT> points(static_cast<size_t>(count / 2));
  for (plat::POINT& point : points) {
    point.x = ReadInt32(stream);
    point.y = ReadInt32(stream);
  }
  SetUserPolygonRgn(points);
}

// ---- Building -------------------------------------------------------------------------------

plat::HRGN TZLKRegion::MakeShapeRegion(const plat::RECT& rect) const {
  // w sizes the extensions: nose shapes use w/10 and bubble shapes w/6, so a width of 120 gives 12
  // and 20.
  const auto [l, t, r, b] = rect;
  const int w = r - l;
  // A new handle is created from the stored data on each call. Empty data gives null.
  const auto user_region = [&]() -> plat::HRGN {
    if (user_region_data_.empty()) return nullptr;
    return plat::ExtCreateRegion(nullptr, static_cast<plat::DWORD>(user_region_data_.size()),
                                 reinterpret_cast<const plat::RGNDATA*>(user_region_data_.data()));
  };
  switch (shape_) {
    case rsRect: return plat::CreateRectRgn(l, t, r, b);
    case rsRoundRect: return plat::CreateRoundRectRgn(l, t, r, b, round_x_, round_y_);
    case rsBitmap: return mask_->CreateRegion();
    case rsNoseRect: return ZLKCreateNoseRectRgn(rect, w / 10, ext_pos_);
    case rsRoundNoseRect: return ZLKCreateRoundNoseRectRgn(rect, w / 10, round_x_, ext_pos_, round_y_);
    case rsElliptic: return plat::CreateEllipticRgn(l, t, r, b);
    case rsStar: return ZLKCreateStarRgn(rect);
    case rsRoundShield: return ZLKCreateRoundShieldRgn(rect);
    case rsSharpShield: return ZLKCreateSharpShieldRgn(rect);
    case rsDiamond: return ZLKCreateDiamondRgn(rect);
    case rsOctagon: return ZLKCreateOctagonRgn(rect);
    case rsComb: return ZLKCreateCombRgn(rect);
    // The ellipse spans twice the height, upward: with t = 10 and b = 50 it runs from -30 to 50.
    case rsHalfRound: return plat::CreateEllipticRgn(l, 2 * t - b, r, b);  // its lower half shows
    // While the owner is being designed, the full rectangle is used instead of the user region.
    case rsUserRegion: return IsOwnerDesigning() ? plat::CreateRectRgn(l, t, r, b) : user_region();
    case rsThinkBubble: return ZLKCreateThinkBubbleRgn(rect, w / 6, bubble_count_, ext_pos_);
    case rsRoundThinkBubble:
      return ZLKCreateRoundThinkBubbleRgn(rect, w / 6, bubble_count_, ext_pos_, round_x_, round_y_);
    case rsEllipticThinkBubble: return ZLKCreateEllipticThinkBubbleRgn(rect, w / 6, bubble_count_, ext_pos_);
    case rsPointList: return user_region();
  }
  return nullptr;
}

void TZLKRegion::CreateRegion(plat::RECT rect) {
  // Nothing is built while the owner is being destroyed. The offset moves only the left and top
  // edges, so (5,5) turns (0,0,100,50) into (5,5,100,50) before the shadow is taken off.
  if (owner_ != nullptr && owner_->ComponentState().Contains(plat::csDestroying)) return;
  rect.left += region_offset_.x;
  rect.top += region_offset_.y;
  SetRegionHandle(built_region_, nullptr);
  built_region_ = MakeShapeRegion(WithoutShadow(rect));
}

void TZLKRegion::CreateSpecialRectRgn(const plat::RECT& rect) {
  // Replaces the built region with a plain rectangle and deletes the previous one.
  SetRegionHandle(built_region_, plat::CreateRectRgnIndirect(&rect));
}

void TZLKRegion::SetRegion() {
  // region_in_use_ is an owned copy of the built region plus its shadow. Without a built region it
  // is null, and no shadow is added.
  ScopedObject<plat::HRGN> copy(ZLKCopyRegion(built_region_));
  if (copy.get() != nullptr && ShadowDepth() > 0 && !is_shadow_off_) ZLKUniteShadowCopy(copy.get(), ShadowDepth());
  SetRegionHandle(region_in_use_, copy.release());
  // Without a window handle, the region is kept here for a later call.
  if (owner_ == nullptr || !owner_->HandleAllocated()) return;
  // The window gets its own copy, because on success SetWindowRgn takes it over. If the call
  // fails, the copy is freed when given goes out of scope.
  ScopedObject<plat::HRGN> given(ZLKCopyRegion(region_in_use_));
  if (plat::SetWindowRgn(owner_->Handle(), given.get(), TRUE) != 0) given.release();  // the window's now
}

void TZLKRegion::FreeRegion() {
  // Removes the window's region without redrawing, then releases the copy in use. built_region_ is
  // kept, so SetRegion() can apply it again.
  if (owner_ != nullptr && owner_->HandleAllocated()) plat::SetWindowRgn(owner_->Handle(), nullptr, FALSE);
  SetRegionHandle(region_in_use_, nullptr);
}

}  // namespace zlk
