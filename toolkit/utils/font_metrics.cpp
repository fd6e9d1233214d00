// Font metrics on the screen's device context; each call selects the font,
// measures and puts the DC back as it was.
#include "zlk/font_metrics.h"

#include "plat/font.h"
#include "plat/gdi.h"
#include "plat/text.h"
#include "plat/user.h"
#include "zlk/caption_3d.h"

namespace zlk {

namespace {

// Runs `measure(dc)` on the screen DC with `font` selected and `tracing`
// as the character spacing.
template <class F>
auto OnScreen(plat::TFont& font, int tracing, F&& measure) {
  // The screen DC from GetDC(nullptr) has to be given back with ReleaseDC, which happens after the
  // old state is put back.
  plat::HDC dc = plat::GetDC(nullptr);
  // The previous font and spacing are kept so they can be restored in reverse order once `measure`
  // has run.
  plat::HFONT old_font = plat::SelectObject(dc, font.Handle());
  // Tracing adds extra pixels after each character, so it widens extents but does not change their
  // height.
  const int old_extra = plat::SetTextCharacterExtra(dc, tracing);
  auto result = measure(dc);
  plat::SetTextCharacterExtra(dc, old_extra);
  plat::SelectObject(dc, old_font);
  plat::ReleaseDC(nullptr, dc);
  return result;
}

// The count passed is the byte length of the string. `size` starts zeroed, so if the call fails
// the result is 0 by 0.
plat::SIZE Extent(plat::HDC dc, const std::string& text) {
  plat::SIZE size{};
  plat::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

}  // namespace

// Depth comes from the style number: 1–2 use the light depth, 3–6 use light plus shadow, 7 uses
// the shadow depth, and any other style adds 0. For example, style 4 with light 1 and shadow 2
// gives 3.
int ZLK3DTextDepth(const TZLK3DTextStyle& caption) {
  if (caption.style >= 1 && caption.style <= 2) return caption.light_depth;
  if (caption.style >= 3 && caption.style <= 6) return caption.light_depth + caption.shadow_depth;
  if (caption.style == 7) return caption.shadow_depth;
  return 0;
}

// A spacing of 0 is used because spacing does not affect the metrics. If GetTextMetrics fails, the
// result is false.
bool ZLKIsTrueTypeFont(plat::TFont& font) {
  return OnScreen(font, 0, [](plat::HDC dc) {
    plat::TEXTMETRIC metrics;
    return plat::GetTextMetrics(dc, &metrics) && (metrics.tmPitchAndFamily & plat::TMPF_TRUETYPE) != 0;
  });
}

// This uses the canvas's own DC and not the screen DC, so only the font is restored and the DC is
// not released.
bool ZLKIsTrueTypeFontCheck(plat::TCanvas& canvas) {
  plat::HDC dc = canvas.Handle();
  plat::HFONT old_font = plat::SelectObject(dc, canvas.Font()->Handle());
  plat::TEXTMETRIC metrics;
  const bool is_true_type = plat::GetTextMetrics(dc, &metrics) && (metrics.tmPitchAndFamily & plat::TMPF_TRUETYPE) != 0;
  plat::SelectObject(dc, old_font);
  return is_true_type;
}

// The height is the cy of the extent of "W", measured with no extra spacing.
int ZLKGetFontHeight(plat::TFont& font) {
  return OnScreen(font, 0, [](plat::HDC dc) { return static_cast<int>(Extent(dc, "W").cy); });
}

// A null caption gives 0 even for text that is not empty. Otherwise the width is measured with the
// caption's tracing, and the depth is added once.
int ZLKGet3DTextWidth(const std::string& text, const TZLK3DTextStyle* caption, plat::TFont& font) {
  if (caption == nullptr) return 0;
  const int width =
      OnScreen(font, caption->tracing, [&](plat::HDC dc) { return static_cast<int>(Extent(dc, text).cx); });
  return width + ZLK3DTextDepth(*caption);
}

// With a null caption this is the plain font height.
int ZLKGet3DTextHeight(const TZLK3DTextStyle* caption, plat::TFont& font) {
  return ZLKGetFontHeight(font) + (caption != nullptr ? ZLK3DTextDepth(*caption) : 0);
}

// The caption's style is cast to int so it matches the style numbers tested in ZLK3DTextDepth.
TZLK3DTextStyle ZLK3DTextStyleOf(const TZLK3DCaption& caption) {
  return TZLK3DTextStyle{static_cast<int>(caption.Style()), caption.LightDepth(), caption.ShadowDepth(),
                         caption.Tracing()};
}

int ZLKGet3DTextWidth(const std::string& text, const TZLK3DCaption& caption, plat::TFont& font) {
  const TZLK3DTextStyle style = ZLK3DTextStyleOf(caption);
  return ZLKGet3DTextWidth(text, &style, font);
}

int ZLKGet3DTextHeight(const TZLK3DCaption& caption, plat::TFont& font) {
  const TZLK3DTextStyle style = ZLK3DTextStyleOf(caption);
  return ZLKGet3DTextHeight(&style, font);
}

}  // namespace zlk
