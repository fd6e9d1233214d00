// The gradient property object: two colours (or a list of colours) and the
// number of steps between them, a painting style and an optional palette.
// Its colour list is rebuilt on every change.
#ifndef ZLK_GRADIENT_H_
#define ZLK_GRADIENT_H_

#include <string>
#include <vector>

#include "plat/forms/canvas.h"
#include "plat/forms/streams.h"
#include "zlk/gradients.h"
#include "zlk/object.h"

namespace zlk {

class TZLKGradient : public TZLKObject {
 public:
  static constexpr int kMinColorCount = 2;
  static constexpr int kMaxColorCount = 236;

  TZLKGradient();
  ~TZLKGradient() override;
  void Assign(const plat::TPersistent* source) override;
  // "vertical, Col: 16, 2 col mode" (no braces).
  std::string GetSetStr() const override;
  // Rebuilds the colour list (and palette), then notifies.
  void Change() override;

  plat::TColor Color() const { return color_; }
  void SetColor(plat::TColor color);
  plat::TColor EndColor() const { return end_color_; }
  void SetEndColor(plat::TColor color);
  // Steps of the gradient, 2..236 (other values are brought into range).
  int ColorCount() const { return color_count_; }
  void SetColorCount(int count);
  TZLKGradientStyle Style() const { return style_; }
  void SetStyle(TZLKGradientStyle style);
  bool PaletteRealize() const { return is_palette_realized_; }
  void SetPaletteRealize(bool realize);
  // Color to EndColor; otherwise the Colors list, pair by pair.
  bool TwoColors() const { return is_two_colors_; }
  void SetTwoColors(bool two_colors);
  const std::vector<plat::TColor>& Colors() const { return colors_; }
  void SetColors(std::vector<plat::TColor> colors);

  // The colours painted and their palette (null unless PaletteRealize).
  const TZLKColorList& ColorList() const { return list_; }
  plat::HPALETTE Palette() const { return palette_; }

  void PaintGradient(plat::TCanvas* canvas, const plat::RECT& rect) const;
  // Selects and realises the palette in the canvas when PaletteRealize.
  void SetRealPalette(plat::TCanvas* canvas) const;

  // The form property "ColorList": an int32 count and the colours. It is
  // stored only when Colors is not empty. A damaged count raises EReadError
  // and leaves the list as it was.
  bool HasColorList() const { return !colors_.empty(); }
  void WriteColorList(plat::TStream& stream) const;
  void ReadColorList(plat::TStream& stream);

 private:
  void Rebuild();

  plat::TColor color_ = 0xFF0000;
  plat::TColor end_color_ = 0;
  int color_count_ = 16;
  TZLKGradientStyle style_ = gstVertical;
  bool is_palette_realized_ = false;
  bool is_two_colors_ = true;
  std::vector<plat::TColor> colors_;
  TZLKColorList list_;
  plat::HPALETTE palette_ = nullptr;
};

}  // namespace zlk

#endif  // ZLK_GRADIENT_H_
