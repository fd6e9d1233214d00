// TdxfColorButton: a windowed push button cut to an ellipse, its face a
// shaded sphere of one colour, with a glyph and a caption of one or more
// lines. With a group index it is one of a group of exclusive toggles on
// its parent (CM_BUTTONPRESSED tells the others). It hides by cutting its
// window to nothing, not by the usual visibility.
#ifndef COMPONENTS_COLOR_BUTTON_H_
#define COMPONENTS_COLOR_BUTTON_H_

#include <memory>

#include "plat/forms/bitmap.h"
#include "plat/forms/controls.h"
#include "plat/forms/strings.h"

namespace components {

enum class TdxfButtonLayout { dxfGlyphLeft, dxfGlyphRight, dxfGlyphTop, dxfGlyphBottom };
using enum TdxfButtonLayout;

class TdxfColorButton : public plat::TCustomControl, public plat::TGroupButton {
 public:
  explicit TdxfColorButton(plat::TComponent* owner);
  ~TdxfColorButton() override;

  // The caption's lines, drawn as one block.
  plat::TStrings* Caption() const { return caption_.get(); }
  void SetCaption(const plat::TStrings* lines) { caption_->Assign(lines); }
  // Shown means the window's region is the ellipse; hidden, an empty region
  // (the control keeps its place). Designing, it always shows.
  bool Visible() const { return is_shown_; }
  void SetVisible(bool is_visible) override;
  // The picture beside the caption, drawn transparently.
  plat::TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(const plat::TBitmap* glyph) { glyph_->Assign(glyph); }
  TdxfButtonLayout Layout() const { return layout_; }
  void SetLayout(TdxfButtonLayout layout);
  // 0: a plain button; otherwise the exclusive group on the parent.
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int index) { group_index_ = index; }
  // Latched down; a button without a group index is never down.
  bool Down() const { return is_down_; }
  void SetDown(bool is_down);
  // A latched group button comes up when clicked again.
  bool AllowAllUp() const { return is_allow_all_up_; }
  void SetAllowAllUp(bool is_allowed) { is_allow_all_up_ = is_allowed; }
  bool GroupButtonDown() const override { return is_down_; }
  bool GroupButtonAllowAllUp() const override { return is_allow_all_up_; }

 protected:
  void CreateWnd() override;
  void Dispatch(plat::TMessage& msg) override;
  void Paint() override;
  void Resize() override;
  void Click() override;

 private:
  // Draws a face of the control's size on `canvas`: up, or down (pressed in).
  void PaintToBmp(plat::TCanvas* canvas, bool is_down);
  void RebuildFaces();
  void DrawCaption();
  void SetRegion();
  // Shows the down or the up face; repaints when that changes.
  void ShowDown(bool is_shown_down);
  // Tells the other buttons of the group on the parent that this one latched.
  void TellGroup();
  void LeftButtonDown();
  void LeftButtonUp();

  std::unique_ptr<plat::TStringList> caption_;
  std::unique_ptr<plat::TBitmap> glyph_;
  std::unique_ptr<plat::TBitmap> up_face_;
  std::unique_ptr<plat::TBitmap> down_face_;
  TdxfButtonLayout layout_ = dxfGlyphLeft;
  int group_index_ = 0;
  bool is_shown_ = true;
  bool is_down_ = false;
  bool is_allow_all_up_ = false;
  bool is_shown_down_ = false;  // which face is painted
  bool is_pressed_ = false;     // the left button went down on the button
  bool is_mouse_inside_ = false;
};

}  // namespace components

#endif  // COMPONENTS_COLOR_BUTTON_H_
