// The spin edit: a single-line numeric edit (the class library's edit) with
// a square two-way button at its right end. The text is the only state: the
// number followed by Suffix; the value is read from it and written into it,
// clamped to MinValue..MaxValue (no clamping while both are equal).
#ifndef ZLK_SPIN_EDIT_H_
#define ZLK_SPIN_EDIT_H_

#include <cstdint>
#include <memory>
#include <string>

#include "plat/forms/bitmap.h"
#include "plat/forms/controls.h"
#include "plat/forms/stdctrls.h"

namespace zlk {

// The two-way button: the upper-left half steps up, the lower-right half
// down; held, it repeats after Interval + 200 ms, then every Interval ms.
class TZLKSpinButton : public plat::TGraphicControl {
 public:
  // The frame drawn, and the half under a press.
  static constexpr uint8_t kNormal = 0;
  static constexpr uint8_t kUpper = 1;
  static constexpr uint8_t kLower = 2;
  static constexpr uint8_t kDisabled = 3;

  explicit TZLKSpinButton(plat::TComponent* owner);
  ~TZLKSpinButton() override;

  uint16_t Interval() const { return interval_; }
  void SetInterval(uint16_t interval_ms) { interval_ = interval_ms; }
  uint8_t State() const { return state_; }
  // The timer of the repeats; 0 while none is held.
  uint16_t TimerIdent() const { return timer_ident_; }
  // The half a client point belongs to (kUpper or kLower).
  uint8_t HalfAt(int x, int y) const;

  plat::TNotifyEvent OnTopClick;
  plat::TNotifyEvent OnBottomClick;

 protected:
  void Dispatch(plat::TMessage& msg) override;
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int x, int y) override;
  void MouseMove(plat::TShiftState shift, int x, int y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int x, int y) override;
  void Paint() override;

 private:
  void FireState(uint8_t state);
  void Tick(plat::TObject* sender);
  void ReleaseTimer();
  void SetState(uint8_t state);
  void DrawFrames();
  void DrawFrame(plat::TCanvas* canvas, int frame, int width, int height);
  bool IsInside(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }

  uint8_t state_ = kNormal;
  uint8_t pressed_half_ = kNormal;
  bool is_tracking_ = false;
  uint16_t timer_ident_ = 0;
  uint16_t interval_ = 100;
  std::unique_ptr<plat::TBitmap> frames_;
};

class TZLKCustomSpinEdit : public plat::TCustomEdit {
 public:
  explicit TZLKCustomSpinEdit(plat::TComponent* owner);
  ~TZLKCustomSpinEdit() override;

  // Parses the text (Suffix removed from its end), rewrites it in normal
  // form and answers the number; text that is no number reads as MinValue.
  int32_t GetValue();
  void SetValue(int32_t value);
  int32_t CheckValue(int32_t value) const;

  int32_t MaxValue() const { return max_value_; }
  int32_t MinValue() const { return min_value_; }
  int32_t LineSize() const { return line_size_; }
  int32_t PageSize() const { return page_size_; }
  void SetMaxValue(int32_t value) { SetIntProp(kMaxValueIndex, value); }
  void SetMinValue(int32_t value) { SetIntProp(kMinValueIndex, value); }
  void SetLineSize(int32_t value) { SetIntProp(kLineSizeIndex, value); }
  void SetPageSize(int32_t value) { SetIntProp(kPageSizeIndex, value); }
  bool EditorEnabled() const { return is_editor_enabled_; }
  void SetEditorEnabled(bool is_enabled) { is_editor_enabled_ = is_enabled; }
  const std::string& Suffix() const { return suffix_; }
  void SetSuffix(const std::string& suffix);
  plat::TAlignment Alignment() const { return alignment_; }
  void SetAlignment(plat::TAlignment alignment);
  uint16_t Interval() const { return button_->Interval(); }
  void SetInterval(uint16_t interval_ms) { button_->SetInterval(interval_ms); }
  TZLKSpinButton* Button() const { return button_; }

  virtual void UpClick(plat::TObject* sender);
  virtual void DownClick(plat::TObject* sender);
  virtual bool IsValidChar(char32_t key) const;
  int GetMinHeight();
  void AdjustSizeZLK();

 protected:
  static constexpr int kMaxValueIndex = 0;
  static constexpr int kMinValueIndex = 1;
  static constexpr int kLineSizeIndex = 2;
  static constexpr int kPageSizeIndex = 3;

  void SetIntProp(int index, int32_t value);
  void CreateParams(plat::TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(plat::TMessage& msg) override;
  void KeyDown(plat::WORD& key, plat::TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  // Every change of size lays the button out again.
  void Resize() override;

 private:
  // The value plus `step`, saturated to 32 bits, then clamped.
  void StepBy(int64_t step);
  void SetEditRect();

  plat::TWinControl* button_host_;
  TZLKSpinButton* button_;
  int32_t max_value_ = 100;
  int32_t min_value_ = 0;
  int32_t line_size_ = 1;
  int32_t page_size_ = 10;
  bool is_editor_enabled_ = true;
  std::string suffix_;
  plat::TAlignment alignment_ = plat::taLeftJustify;
};

class TZLKSpinEdit : public TZLKCustomSpinEdit {
 public:
  using TZLKCustomSpinEdit::TZLKCustomSpinEdit;
  int32_t Value() { return GetValue(); }
};

}  // namespace zlk

#endif  // ZLK_SPIN_EDIT_H_
