// Shaped window regions: the border settings of a shape's frame
// (TZLKRegionBorder) and the persistent description of a window's shape
// (TZLKRegion), which builds the region, gives a copy to its owner's window
// and paints the shape's shadow and frame. The region keeps its own copies:
// a region handed to a window belongs to the window.
#ifndef ZLK_REGION_H_
#define ZLK_REGION_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "plat/forms/canvas.h"
#include "plat/forms/controls.h"
#include "plat/forms/streams.h"
#include "plat/gdi.h"
#include "zlk/object.h"
#include "zlk/point_list.h"
#include "zlk/region_builders.h"
#include "zlk/region_frames.h"
#include "zlk/region_mask.h"

namespace zlk {

enum class TZLKRegionShape {
  rsRect,
  rsRoundRect,
  rsBitmap,
  rsNoseRect,
  rsRoundNoseRect,
  rsElliptic,
  rsStar,
  rsRoundShield,
  rsSharpShield,
  rsDiamond,
  rsOctagon,
  rsComb,
  rsHalfRound,
  rsUserRegion,
  rsThinkBubble,
  rsRoundThinkBubble,
  rsEllipticThinkBubble,
  rsPointList,
};
using enum TZLKRegionShape;

class TZLKRegionBorder : public TZLKObject {
 public:
  // Indexes of the colour setter.
  static constexpr int kLightColor = 0;
  static constexpr int kShadowColor = 1;
  static constexpr int kSingleColor = 2;

  TZLKRegionBorderStyle Style() const { return style_; }
  void SetStyle(TZLKRegionBorderStyle style);
  plat::TColor LightColor() const { return light_color_; }
  plat::TColor ShadowColor() const { return shadow_color_; }
  plat::TColor SingleColor() const { return single_color_; }
  // Index 0 light, 1 shadow, 2 single; another index is ignored.
  void SetColor(int index, plat::TColor color);
  void Assign(const plat::TPersistent* source) override;

 private:
  TZLKRegionBorderStyle style_ = TZLKRegionBorderStyle::rbSingle;
  plat::TColor light_color_ = plat::clBtnHighlight;
  plat::TColor shadow_color_ = plat::clBtnShadow;
  plat::TColor single_color_ = plat::clBlack;
};

class TZLKRegion : public TZLKObject {
 public:
  // Indexes of SetInteger.
  static constexpr int kRoundX = 0;
  static constexpr int kRoundY = 1;

  // `owner` is the window control whose region this is (not owned; may be null).
  explicit TZLKRegion(plat::TWinControl* owner);
  ~TZLKRegion() override;
  TZLKRegion(const TZLKRegion&) = delete;
  TZLKRegion& operator=(const TZLKRegion&) = delete;

  plat::TWinControl* Owner() const { return owner_; }
  void SetOwner(plat::TWinControl* owner) { owner_ = owner; }

  TZLKRegionShape Shape() const { return shape_; }
  // To rsPointList the user region is first built again from the points.
  void SetRegionShape(TZLKRegionShape shape);
  int RoundX() const { return round_x_; }
  int RoundY() const { return round_y_; }
  void SetInteger(int index, int value);
  TZLKExtPos ExtPos() const { return ext_pos_; }
  void SetNosePos(TZLKExtPos pos);
  // At least 1: a trail of no bubbles is no trail.
  int BubbleCount() const { return bubble_count_; }
  void SetBubbleCount(int count);
  plat::POINT RegionOffset() const { return region_offset_; }
  void SetRegionOffset(plat::POINT offset);
  // Leaves the shadow out of the window region and the painting.
  bool ShadowOff() const { return is_shadow_off_; }
  void SetShadowOff(bool is_off);

  // The owned settings; the setters copy.
  TZLKRegionBorder* Border() const { return border_.get(); }
  void SetBorder(const TZLKRegionBorder* border) { border_->Assign(border); }
  TZLKRegionMask* Mask() const { return mask_.get(); }
  void SetMask(const TZLKRegionMask* mask) { mask_->Assign(mask); }
  TZLKRgnShadow* Shadow() const { return shadow_.get(); }
  void SetShadow(const TZLKRgnShadow* shadow) { shadow_->Assign(shadow); }
  // Its changes build the user region again (an empty list leaves it).
  TZLKPointList* Points() const { return points_.get(); }

  // The shadow's depth while it has a style, else 0.
  int ShadowDepth() const;
  // The region last built (owned here; null for none).
  plat::HRGN BuiltRegion() const { return built_region_; }
  // The region last given to the owner's window (a copy; null for none).
  plat::HRGN RegionInUse() const { return region_in_use_; }
  // The stored user region's data (GetRegionData's form; empty for none).
  const std::vector<uint8_t>& UserRegionData() const { return user_region_data_; }

  // Builds the shape for `rect` (its left and top moved by the region
  // offset, the shadow taken off its right and bottom) as the built region.
  void CreateRegion(plat::RECT rect);
  // The built region := the plain rectangle.
  void CreateSpecialRectRgn(const plat::RECT& rect);
  // A copy of the built region (with its shadow copy) becomes the region in
  // use and, when the owner has a window, that window's region.
  void SetRegion();
  // Takes the owner window's region away and forgets the region in use.
  void FreeRegion();
  // Fills the shadow: the shape moved by the depth less the shape.
  void DrawShadow(plat::TCanvas* canvas, plat::RECT rect);
  // The shadow, then the shape's frame in the border's style and colours.
  void PaintRegionShape(plat::TCanvas* canvas, plat::RECT rect);
  // Keeps the region's data as the user region (the caller keeps the region).
  void SetUserRgn(plat::HRGN region);
  // The points become the point list and their polygon the user region.
  void SetUserPolygonRgn(const std::vector<plat::POINT>& points);
  // Every setting, the user region and the points; not the owner.
  void Assign(const plat::TPersistent* source) override;

  // ---- Stored property "PointList" ----
  // Stored while there are points: an int32 count of the integers that
  // follow, then int32 x and y of each point.
  bool HasPointList() const { return points_->Count() > 0; }
  void WritePointList(plat::TStream& stream) const;
  // The stored points replace the list (one change). A count that is
  // negative, odd or more than the stream holds is refused with EReadError
  // before anything is changed.
  void ReadPointList(plat::TStream& stream);

 protected:
  // A new region of the shape on `rect` as given (no offset, no shadow);
  // null where the shape has none.
  plat::HRGN MakeShapeRegion(const plat::RECT& rect) const;
  // `rect` less the shadow depth on the right and bottom.
  plat::RECT WithoutShadow(plat::RECT rect) const;

 private:
  void BuildUserRegionFromPoints();
  void PointsChanged();
  void SetRegionHandle(plat::HRGN& slot, plat::HRGN region);
  bool IsOwnerDesigning() const;

  plat::TWinControl* owner_;
  TZLKRegionShape shape_ = rsRoundRect;
  int round_x_ = 20;
  int round_y_ = 20;
  TZLKExtPos ext_pos_ = epLeftTop;
  std::unique_ptr<TZLKRegionBorder> border_;
  std::unique_ptr<TZLKRegionMask> mask_;
  int bubble_count_ = 4;
  plat::HRGN built_region_ = nullptr;
  plat::HRGN region_in_use_ = nullptr;
  std::vector<uint8_t> user_region_data_;
  plat::POINT region_offset_{0, 0};
  bool is_shadow_off_ = false;
  std::unique_ptr<TZLKRgnShadow> shadow_;
  std::unique_ptr<TZLKPointList> points_;
};

// A new region with the same area (the caller owns it); null for none.
plat::HRGN ZLKCopyRegion(plat::HRGN region);
// Unites `region` with its copy moved `depth` pixels right and down (a
// shadow's place).
void ZLKUniteShadowCopy(plat::HRGN region, int depth);

// The region of a form's shape component.
class TZLKBorderRegion : public TZLKRegion {
 public:
  using TZLKRegion::TZLKRegion;
};

}  // namespace zlk

#endif  // ZLK_REGION_H_
