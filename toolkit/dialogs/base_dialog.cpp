// Showing a dialog form: caption, extra button, customisation, placement,
// animation, title bar and background, then the modal run.
#include "zlk/base_dialog.h"

#include "plat/user.h"
#include "zlk/form_fill.h"
#include "zlk/form_styler.h"
#include "zlk/window_utils.h"

namespace zlk {

TZLKBaseDialog::TZLKBaseDialog(plat::TComponent* owner)
    : TZLKContainerComponent(owner), hints_(std::make_unique<plat::TStringList>()) {}

TZLKBaseDialog::~TZLKBaseDialog() = default;

plat::RECT TZLKBaseDialog::TargetRect(plat::TCustomForm* relative) const {
  if (ComponentState().Contains(plat::csDesigning)) {
    plat::RECT area{};
    plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &area, 0);
    return area;
  }
  if (relative != nullptr) return relative->BoundsRect();
  return ZLKDlgGetTargetRect(RelatePos);
}

int TZLKBaseDialog::BaseExecute(plat::TCustomForm& form, plat::TCustomForm* relative, plat::TControl* extra_button,
                                TZLKFormStyler* styler, TZLKCustomFormFill* fill,
                                const std::string& default_caption) {
  form.SetCaption(Caption.empty() ? default_caption : Caption);
  if (extra_button != nullptr) {
    if (CustomButtonCaption.empty()) {
      extra_button->SetVisible(false);
    } else {
      extra_button->SetCaption(CustomButtonCaption);
      extra_button->SetVisible(true);
      if (OnCustomButtonClick) extra_button->OnClick = OnCustomButtonClick;
    }
  }
  if (OnCustomize) OnCustomize(this, &form);

  ZLKPositionWindow(form.Handle(), TargetRect(relative), Position);
  if (Effect == deExplode) ZLKExplodeForm(form);
  if (Effect == deExplode2) ZLKExplodeForm2(form);

  if (styler != nullptr) {
    styler->SetEnabled(StylerEnabled);
    if (StylerEnabled) styler->SetColors(StylerColors);
    TZLKFormStyleOptions options = styler->Options();
    options.Include(fsCheckSystemGradient);
    styler->SetOptions(options);
  }
  if (fill != nullptr && ImageList() != nullptr) {
    fill->SetImageList(ImageList());
    fill->SetIndex(kListIndex, ListIndex());
    fill->SetIndex(kImageIndex, ImageIndex());
    fill->SetEnabled(true);
  }
  return form.ShowModal();
}

}  // namespace zlk
