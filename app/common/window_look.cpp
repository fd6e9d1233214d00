// The shared look of the borderless windows.
#include "common/window_look.h"

#include "common/window_place.h"

namespace quorvel_k {

void MakeBorderlessWindow(plat::TForm* form, const char* caption, int width, int height) {
  form->SetBorderStyle(plat::bsNone);
  form->SetCaption(caption);
  form->SetColor(plat::clBlack);
  form->Font()->SetName(kWindowFontFace);
  form->Font()->SetSize(kWindowFontSize);
  form->Font()->SetColor(plat::clWhite);
  form->SetClientWidth(width);
  form->SetClientHeight(height);
  const plat::POINT centre = CentreOfWorkArea(form->Width(), form->Height());
  form->SetBounds(centre.x, centre.y, form->Width(), form->Height());
}

components::TdxfColorButton* MakeRoundButton(plat::TForm* form, std::initializer_list<const char*> lines,
                                             plat::TColor face, plat::TColor text, const plat::RECT& bounds,
                                             const char* hint) {
  auto* button = new components::TdxfColorButton(form);
  button->SetParent(form);
  button->SetBoundsRect(bounds);
  for (const char* line : lines) button->Caption()->Add(line);
  button->SetColor(face);
  button->Font()->SetColor(text);
  button->SetHint(hint);
  button->SetShowHint(true);
  return button;
}

}  // namespace quorvel_k
