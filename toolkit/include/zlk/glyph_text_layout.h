// How a glyph and a caption are laid out together (where the text stands
// beside the glyph, the gap, the offsets, the alignment of the pair in its
// rectangle), and for buttons the drop-down arrow beside one of them.
#ifndef ZLK_GLYPH_TEXT_LAYOUT_H_
#define ZLK_GLYPH_TEXT_LAYOUT_H_

#include "zlk/graphic_types.h"
#include "zlk/object.h"

namespace zlk {

class TZLKGlyphTextLayout : public TZLKObject {
 public:
  TZLKGlyphTextLayout() = default;
  void Assign(const plat::TPersistent* source) override;

  TZLKAlignment Alignment() const { return alignment_; }
  void SetAlignment(TZLKAlignment alignment);
  TZLKTextArrange AlignText2Glyph() const { return align_text_to_glyph_; }
  void SetAlignText2Glyph(TZLKTextArrange arrange);
  int OffsetX() const { return offset_x_; }
  void SetOffsetX(int offset);
  int OffsetY() const { return offset_y_; }
  void SetOffsetY(int offset);
  // Pixels between glyph and text.
  int Spacing() const { return spacing_; }
  void SetSpacing(int spacing);

 protected:
  explicit TZLKGlyphTextLayout(TZLKAlignment alignment) : alignment_(alignment) {}
  // Every value of the other layout, without a notification.
  void CopyLayout(const TZLKGlyphTextLayout& other);

 private:
  TZLKAlignment alignment_ = agTopLeft;
  TZLKTextArrange align_text_to_glyph_ = taRight;
  int offset_x_ = 0;
  int offset_y_ = 0;
  int spacing_ = 2;
};

class TZLKButtonLayout : public TZLKGlyphTextLayout {
 public:
  static constexpr int kMinArrowSize = 2;
  static constexpr int kMaxArrowSize = 10;

  TZLKButtonLayout() : TZLKGlyphTextLayout(agCenter) {}
  void Assign(const plat::TPersistent* source) override;

  bool Arrow() const { return has_arrow_; }
  void SetArrow(bool has_arrow);
  plat::TColor ArrowColor() const { return arrow_color_; }
  void SetArrowColor(plat::TColor color);
  // Pixels between the arrow and the text or glyph it stands beside.
  int ArrowIndent() const { return arrow_indent_; }
  void SetArrowIndent(int indent);
  TZLKArrowPosition ArrowPosition() const { return arrow_position_; }
  void SetArrowPosition(TZLKArrowPosition position);
  // The arrow's triangle size, 2..10 (other values are brought into range).
  int ArrowSize() const { return arrow_size_; }
  void SetArrowSize(int size);
  // The width the arrow takes beside its neighbour: indent + 2 size - 1.
  int ArrowExtent() const { return arrow_indent_ + 2 * arrow_size_ - 1; }

 private:
  bool has_arrow_ = false;
  plat::TColor arrow_color_ = plat::clBlack;
  int arrow_indent_ = 3;
  TZLKArrowPosition arrow_position_ = apRightText;
  int arrow_size_ = 3;
};

}  // namespace zlk

#endif  // ZLK_GLYPH_TEXT_LAYOUT_H_
