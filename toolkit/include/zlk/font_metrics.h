// Font metrics measured on the screen: the TrueType bit, the height of "W",
// and the extent of text drawn with a 3D caption style (given by its values
// or by a caption object).
#ifndef ZLK_FONT_METRICS_H_
#define ZLK_FONT_METRICS_H_

#include <string>

#include "plat/forms/canvas.h"
#include "plat/forms/graphics.h"

namespace zlk {

class TZLK3DCaption;

// The values of a 3D caption that its measure depends on: the 3D style
// (0 none, 1..10 as the toolkit's caption styles number them), the light
// and shadow depths, and the character spacing.
struct TZLK3DTextStyle {
  int style = 0;
  int light_depth = 1;
  int shadow_depth = 1;
  int tracing = 0;
};

// The pixels a 3D style adds to both extents: styles 1-2 the light depth,
// 3-6 light and shadow depth, 7 the shadow depth, others nothing.
int ZLK3DTextDepth(const TZLK3DTextStyle& caption);

// The toolkit's TrueType face: what a control switches to when a rotated
// caption meets a font that cannot be turned.
inline constexpr const char* kZLKTrueTypeFace = "Arial";

bool ZLKIsTrueTypeFont(plat::TFont& font);
// The same for the font selected into the canvas.
bool ZLKIsTrueTypeFontCheck(plat::TCanvas& canvas);
// The height of "W" in the font.
int ZLKGetFontHeight(plat::TFont& font);
// The text's width with the caption's spacing plus its depth; 0 without a caption.
int ZLKGet3DTextWidth(const std::string& text, const TZLK3DTextStyle* caption, plat::TFont& font);
// The height of "W" plus the caption's depth.
int ZLKGet3DTextHeight(const TZLK3DTextStyle* caption, plat::TFont& font);

// A caption's style number, depths and spacing.
TZLK3DTextStyle ZLK3DTextStyleOf(const TZLK3DCaption& caption);
// The two measures above for a caption object.
int ZLKGet3DTextWidth(const std::string& text, const TZLK3DCaption& caption, plat::TFont& font);
int ZLKGet3DTextHeight(const TZLK3DCaption& caption, plat::TFont& font);

}  // namespace zlk

#endif  // ZLK_FONT_METRICS_H_
