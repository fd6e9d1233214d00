// The base of the toolkit's dialog components: it shows a dialog form that
// a concrete dialog has prepared, with the caption, the extra button, the
// placement, the opening animation, the title-bar styler and the background
// set from its own properties, and gives the form's modal result.
#ifndef ZLK_BASE_DIALOG_H_
#define ZLK_BASE_DIALOG_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "plat/forms/forms.h"
#include "plat/forms/strings.h"
#include "zlk/browse_dlg.h"
#include "zlk/container_component.h"

namespace zlk {

class TZLKFormStyler;
class TZLKCustomFormFill;

// The opening animation of a dialog form.
enum class TZLKDlgEffect { deNone, deExplode, deExplode2 };
using enum TZLKDlgEffect;

// Called with the dialog form before it is shown.
using TZLKCustomizeDlgEvent = std::function<void(plat::TObject* sender, plat::TCustomForm* form)>;

class TZLKBaseDialog : public TZLKContainerComponent {
 public:
  static constexpr uint8_t kDefaultStylerColors = 32;

  explicit TZLKBaseDialog(plat::TComponent* owner);
  ~TZLKBaseDialog() override;

  // Hint texts for the dialog's controls; setting copies.
  plat::TStrings* GetHints() const { return hints_.get(); }
  void SetHints(const plat::TStrings* hints) { hints_->Assign(hints); }

  // The concrete dialogs show their forms; the base has none.
  virtual bool Execute() { return false; }

  // Empty: the caption the concrete dialog passes.
  std::string Caption;
  // When set, the dialog's extra button shows it; OnCustomButtonClick, when
  // set, is what the button does.
  std::string CustomButtonCaption;
  plat::TNotifyEvent OnCustomButtonClick;
  TZLKCustomizeDlgEvent OnCustomize;
  TZLKDlgEffect Effect = deNone;
  TZLKDlgPosition Position = bpCenter;
  TZLKDlgPosRel RelatePos = brScreen;
  bool StylerEnabled = false;
  uint8_t StylerColors = kDefaultStylerColors;
  // ImageList, ListIndex and ImageIndex (from the container component): the
  // background of the dialog form when a list is set.

 protected:
  // Prepares `form` and shows it modally; gives its modal result. The form
  // is placed in `relative`'s bounds when given. `extra_button`, `styler`
  // and `fill` are the form's own (each may be absent).
  int BaseExecute(plat::TCustomForm& form, plat::TCustomForm* relative, plat::TControl* extra_button,
                  TZLKFormStyler* styler, TZLKCustomFormFill* fill, const std::string& default_caption);

 private:
  plat::RECT TargetRect(plat::TCustomForm* relative) const;

  std::unique_ptr<plat::TStringList> hints_;
};

}  // namespace zlk

#endif  // ZLK_BASE_DIALOG_H_
