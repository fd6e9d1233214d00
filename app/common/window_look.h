// The look the program's borderless windows share: a black ground, white
// text in the Japanese face, and round colour buttons with a caption of
// one or more lines and a hint.
#ifndef APP_COMMON_WINDOW_LOOK_H_
#define APP_COMMON_WINDOW_LOOK_H_

#include <initializer_list>

#include "components/color_button.h"
#include "plat/forms/forms.h"

namespace quorvel_k {

inline constexpr char kWindowFontFace[] = "ＭＳ Ｐゴシック";
inline constexpr int kWindowFontSize = 9;
inline constexpr plat::TColor kButtonFace = 0xC0C0C0;

// Makes `form` a borderless black window with a client area of `width` by
// `height`, centred in the work area.
void MakeBorderlessWindow(plat::TForm* form, const char* caption, int width, int height);

// A round button on `form` at `bounds` (client coordinates), its hint shown.
components::TdxfColorButton* MakeRoundButton(plat::TForm* form, std::initializer_list<const char*> lines,
                                             plat::TColor face, plat::TColor text, const plat::RECT& bounds,
                                             const char* hint);

}  // namespace quorvel_k

#endif  // APP_COMMON_WINDOW_LOOK_H_
