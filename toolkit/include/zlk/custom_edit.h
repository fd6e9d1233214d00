// The single-line self-painted edit: alignment, horizontal scrolling that
// keeps the caret in view, a password character, an automatic height and a
// row of special buttons at its right end.
#ifndef ZLK_CUSTOM_EDIT_H_
#define ZLK_CUSTOM_EDIT_H_

#include <memory>
#include <string>

#include "plat/forms/stdctrls.h"
#include "zlk/base_edit.h"
#include "zlk/special_buttons.h"

namespace zlk {

class TZLKCustomEdit : public TZLKBaseEdit, public TZLKSpecialButtonHost {
 public:
  explicit TZLKCustomEdit(plat::TComponent* owner);
  ~TZLKCustomEdit() override;

  // 0: none; otherwise every character shows as it, and copy and paste are refused.
  char32_t PasswordChar() const { return password_char_; }
  void SetPasswordChar(char32_t c);
  void SetAutoSize(bool is_auto_size) override;
  TZLKSpecialButtons* CustomButtons() const { return custom_buttons_.get(); }
  int CustomButtonWidth() const { return custom_button_width_; }
  void SetCustomButtonWidth(int width);
  int CustomButtonStyle() const { return custom_button_style_; }
  void SetCustomButtonStyle(int style);
  plat::TAlignment Alignment() const { return alignment_; }
  // A change resets the horizontal scroll.
  void SetAlignment(plat::TAlignment alignment);
  int ScrollOffset() const { return scroll_offset_; }
  // What is shown: the text, or one password character per character.
  std::string DisplayText() const;
  // The height from the font (with AutoSize), the least width for the
  // buttons, and the buttons' places.
  void CorrectBounds();
  // The button of `index` was clicked: OnCustomBtnClick; other indexes do nothing.
  virtual void BtnClick(int index);

  TZLKOnCustomBtnClick OnCustomBtnClick;

 protected:
  int CalcMousePos(int x) override;
  void SetCaret() override;
  void DrawText(int from) override;
  int CharPosX(int position) override;
  bool AllowCopyPaste() const override { return password_char_ == 0; }
  void ModifyTextRect(plat::RECT& rect) override;
  void SpecialButtonsChanged() override;
  void SpecialButtonClick(TZLKSpeedButton* button, int index) override;
  void Dispatch(plat::TMessage& msg) override;
  void Loaded() override;
  // Any change of the bevel, its own settings included, sizes the edit again.
  void BevelChanged() override;

 private:
  // The x where the displayed text starts, before scrolling.
  int TextOriginX();
  int DisplayWidth(int characters);
  int TextTop() const;
  void LayoutButtons();

  char32_t password_char_ = 0;
  std::unique_ptr<TZLKSpecialButtons> custom_buttons_;
  int custom_button_width_ = 16;
  int custom_button_style_ = 10;
  plat::TAlignment alignment_ = plat::taLeftJustify;
  int scroll_offset_ = 0;
};

}  // namespace zlk

#endif  // ZLK_CUSTOM_EDIT_H_
