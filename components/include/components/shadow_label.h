// TShadowLabel: a label drawn up to three times (a shadow copy, a highlight
// copy, the text), on a plain or two-colour gradient background, with the
// characters optionally coloured along a two- or three-colour gradient (a
// double-width character is never split). TShadow holds one offset copy.
// GradBitmap and GradRect are the gradient fills it paints with.
#ifndef COMPONENTS_SHADOW_LABEL_H_
#define COMPONENTS_SHADOW_LABEL_H_

#include <memory>
#include <string>

#include "plat/forms/bitmap.h"
#include "plat/forms/stdctrls.h"

namespace components {

enum class TEllipsis { elNone, elEnd, elPath };
using enum TEllipsis;
enum class TTextGradation { tgNone, tg2Colors, tg3Colors };
using enum TTextGradation;

// One offset copy of a caption. Every setter that changes its value, and
// Assign, fires OnChange.
class TShadow : public plat::TPersistent {
 public:
  TShadow() = default;
  TShadow(plat::TColor color, int offset_left, int offset_top)
      : color_(color), offset_left_(offset_left), offset_top_(offset_top) {}
  // From another TShadow: the four values, one OnChange.
  void Assign(const plat::TPersistent* source) override;

  bool Visible() const { return is_visible_; }
  void SetVisible(bool is_visible);
  plat::TColor Color() const { return color_; }
  void SetColor(plat::TColor color);
  int OffsetLeft() const { return offset_left_; }
  void SetOffsetLeft(int offset);
  int OffsetTop() const { return offset_top_; }
  void SetOffsetTop(int offset);

  plat::TNotifyEvent OnChange;

 private:
  void Changed();

  bool is_visible_ = true;
  plat::TColor color_ = plat::clSilver;
  int offset_left_ = 1;
  int offset_top_ = 1;
};

class TShadowLabel : public plat::TLabel {
 public:
  explicit TShadowLabel(plat::TComponent* owner);
  ~TShadowLabel() override;

  // How an overlong caption is shortened.
  TEllipsis Ellipsis() const { return ellipsis_; }
  void SetEllipsis(TEllipsis ellipsis);
  // Drawn off-screen first (an opaque label only).
  bool Flickerless() const { return is_flickerless_; }
  void SetFlickerless(bool is_flickerless);
  // The background gradient from GradationColor to Color: top to bottom, else left to right.
  bool GradateVert() const { return is_gradate_vert_; }
  void SetGradateVert(bool is_vertical);
  bool Gradation() const { return is_gradation_; }
  void SetGradation(bool is_gradation);
  plat::TColor GradationColor() const { return gradation_color_; }
  void SetGradationColor(plat::TColor color);
  // The upper-left copy, and the lower-right one; setting one copies the
  // given values (null is ignored).
  TShadow* Highlight() const { return highlight_.get(); }
  void SetHighlight(const TShadow* shadow);
  TShadow* Shadow() const { return shadow_.get(); }
  void SetShadow(const TShadow* shadow);
  // Character colours from Font's colour to TextGradationColor (through
  // TextMidColor with tg3Colors).
  TTextGradation TextGradation() const { return text_gradation_; }
  void SetTextGradation(TTextGradation gradation);
  plat::TColor TextGradationColor() const { return text_gradation_color_; }
  void SetTextGradationColor(plat::TColor color);
  plat::TColor TextMidColor() const { return text_mid_color_; }
  void SetTextMidColor(plat::TColor color);

 protected:
  void Paint() override;

 private:
  plat::UINT TextFlags() const;
  void DrawGradientCaption(plat::TCanvas* canvas, plat::RECT rect, const std::string& caption, plat::UINT flags);
  void DrawRun(plat::TCanvas* canvas, plat::RECT& rect, const std::u32string& run, plat::TColor from, plat::TColor to,
               plat::UINT flags);

  TEllipsis ellipsis_ = elNone;
  bool is_flickerless_ = true;
  bool is_gradate_vert_ = false;
  bool is_gradation_ = false;
  plat::TColor gradation_color_ = plat::clBlue;
  std::unique_ptr<TShadow> highlight_;
  std::unique_ptr<TShadow> shadow_;
  TTextGradation text_gradation_ = tgNone;
  plat::TColor text_gradation_color_ = plat::clMaroon;
  plat::TColor text_mid_color_ = plat::clNavy;
};

// Fills `bitmap` (made 24-bit) from colour `a` to colour `b`: row by row
// top to bottom when `is_vertical`, else column by column left to right,
// each component a + (b - a) i / (n - 1) truncated. A bitmap one pixel
// long in that direction takes `a`; an empty one is left alone.
void GradBitmap(plat::TBitmap* bitmap, plat::TColor a, plat::TColor b, bool is_vertical);
// The same gradient stretched over `rect` of `canvas`.
void GradRect(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor a, plat::TColor b, bool is_vertical);

}  // namespace components

#endif  // COMPONENTS_SHADOW_LABEL_H_
