// The spin edit: the class library's edit in multi-line mode (so that it
// keeps a formatting rectangle clear of the button), a button host window at
// its right end, and the value read from and written into the text.
#include "zlk/spin_edit.h"

#include <algorithm>
#include <limits>

#include "plat/controls.h"
#include "plat/forms/clipbrd.h"
#include "plat/forms/forms.h"
#include "plat/forms/sysutils.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/text.h"
#include "plat/utf8.h"

namespace zlk {
namespace {

bool IsSignOrDigit(char c) { return c == '+' || c == '-' || (c >= '0' && c <= '9'); }

int FontHeight(plat::HDC dc, plat::HFONT font) {
  const plat::HFONT old = plat::SelectObject(dc, font);
  plat::TEXTMETRIC metrics{};
  plat::GetTextMetrics(dc, &metrics);
  plat::SelectObject(dc, old);
  return metrics.tmHeight;
}

}  // namespace

TZLKCustomSpinEdit::TZLKCustomSpinEdit(plat::TComponent* owner) : plat::TCustomEdit(owner) {
  control_style_.Exclude(plat::csSetCaption);
  button_host_ = new plat::TWinControl(this);
  button_host_->SetParent(this);
  button_host_->SetBounds(0, 0, Height(), Height());
  button_ = new TZLKSpinButton(this);
  button_->SetParent(button_host_);
  button_->OnTopClick = [this](plat::TObject* sender) { UpClick(sender); };
  button_->OnBottomClick = [this](plat::TObject* sender) { DownClick(sender); };
  SetText("0");
}

TZLKCustomSpinEdit::~TZLKCustomSpinEdit() {
  delete button_;
  delete button_host_;
}

int32_t TZLKCustomSpinEdit::CheckValue(int32_t value) const {
  if (min_value_ == max_value_) return value;
  return std::clamp(value, std::min(min_value_, max_value_), std::max(min_value_, max_value_));
}

int32_t TZLKCustomSpinEdit::GetValue() {
  const std::string text = Text();
  const std::string min_text = plat::IntToStr(min_value_);
  if (suffix_.empty()) {
    if (text.empty()) SetText(min_text);
    int value = 0;
    if (plat::TryStrToInt(text.empty() ? min_text : text, value)) return value;
    SetText(min_text);
    return min_value_;
  }
  // The suffix is taken off the end first, so its own digits never count.
  const bool has_suffix = text.size() >= suffix_.size() && text.ends_with(suffix_);
  const std::string_view body(text.data(), has_suffix ? text.size() - suffix_.size() : text.size());
  std::string number;
  for (char c : body) {
    if (IsSignOrDigit(c)) number += c;
  }
  if (number.empty()) number = min_text;
  int value = 0;
  if (!plat::TryStrToInt(number, value)) {
    value = min_value_;
    number = min_text;
  }
  if (Text() != number + suffix_) SetText(number + suffix_);
  return value;
}

void TZLKCustomSpinEdit::SetValue(int32_t value) {
  const std::string text = plat::IntToStr(CheckValue(value)) + suffix_;
  if (Text() != text) SetText(text);
}

void TZLKCustomSpinEdit::SetIntProp(int index, int32_t value) {
  const bool is_loading = ComponentState().Contains(plat::csLoading);
  switch (index) {
    case kMaxValueIndex:
      if (value == max_value_ || (value <= min_value_ && !is_loading)) return;
      max_value_ = value;
      if (!is_loading && GetValue() > max_value_) SetValue(max_value_);
      return;
    case kMinValueIndex:
      if (value == min_value_ || (value >= max_value_ && !is_loading)) return;
      min_value_ = value;
      if (!is_loading && GetValue() < min_value_) SetValue(min_value_);
      return;
    case kLineSizeIndex:
      line_size_ = value;
      return;
    case kPageSizeIndex:
      page_size_ = value;
      return;
    default:
      return;
  }
}

void TZLKCustomSpinEdit::SetSuffix(const std::string& suffix) {
  if (suffix == suffix_) return;
  // Read with the old suffix: the new one would not strip it from the text.
  const int32_t value = GetValue();
  suffix_ = suffix;
  SetValue(value);
}

void TZLKCustomSpinEdit::SetAlignment(plat::TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  if (HandleAllocated()) RecreateWnd();
}

void TZLKCustomSpinEdit::StepBy(int64_t step) {
  const int64_t sum = int64_t{GetValue()} + step;
  const int64_t saturated = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  SetValue(static_cast<int32_t>(saturated));
}

void TZLKCustomSpinEdit::UpClick(plat::TObject*) {
  if (ReadOnly()) {
    plat::MessageBeep(0);
    return;
  }
  StepBy(line_size_);
}

void TZLKCustomSpinEdit::DownClick(plat::TObject*) {
  if (ReadOnly()) {
    plat::MessageBeep(0);
    return;
  }
  StepBy(-int64_t{line_size_});
}

bool TZLKCustomSpinEdit::IsValidChar(char32_t key) const {
  const bool is_control = key < 32;
  bool is_valid = key == U'+' || key == U'-' || (key >= U'0' && key <= U'9') || is_control;
  if (!is_editor_enabled_ && is_valid && (key >= 32 || key == 8 || key == 46)) is_valid = false;
  return is_valid;
}

void TZLKCustomSpinEdit::KeyDown(plat::WORD& key, plat::TShiftState shift) {
  // The character filter keeps typing out of a field whose editor is
  // disabled; the Delete key edits without a character, so it goes here.
  if (key == plat::VK_DELETE && !is_editor_enabled_) {
    key = 0;
    return;
  }
  switch (key) {
    case plat::VK_PRIOR:
      if (!ReadOnly()) StepBy(page_size_);
      break;
    case plat::VK_NEXT:
      if (!ReadOnly()) StepBy(-int64_t{page_size_});
      break;
    case plat::VK_UP:
      UpClick(this);
      break;
    case plat::VK_DOWN:
      DownClick(this);
      break;
    default:
      break;
  }
  plat::TCustomEdit::KeyDown(key, shift);
}

void TZLKCustomSpinEdit::KeyPress(char32_t& key) {
  if (!IsValidChar(key)) {
    key = 0;
    plat::MessageBeep(0);
    return;
  }
  const char32_t typed = key;
  plat::TCustomEdit::KeyPress(key);
  if (typed != 13 && typed != 27) return;
  // The form's default or cancel button answers Enter and Escape.
  if (plat::TCustomForm* form = GetParentForm()) form->Perform(plat::CM_DIALOGKEY, typed, 0);
  if (typed == 13) key = 0;
}

int TZLKCustomSpinEdit::GetMinHeight() {
  const plat::HDC dc = plat::GetDC(nullptr);
  const int system_height = FontHeight(dc, reinterpret_cast<plat::HFONT>(plat::GetStockObject(plat::SYSTEM_FONT)));
  const int font_height = FontHeight(dc, Font()->Handle());
  plat::ReleaseDC(nullptr, dc);
  int height = font_height + std::min(system_height, font_height) / 4;
  if (BorderStyle() == plat::bsSingle) height += 4 * plat::GetSystemMetrics(plat::SM_CYBORDER);
  return height;
}

void TZLKCustomSpinEdit::AdjustSizeZLK() {
  // Too low for the font: grow. The layout below runs in any case, since a
  // resize asked for while the window reports its size may not come back.
  const int min_height = GetMinHeight();
  if (Height() < min_height) SetHeight(min_height);
  // The single 3D border takes 2 pixels on each side of the client area.
  const int side = Ctl3D() && BorderStyle() == plat::bsSingle
                       ? Height() - 4 * plat::GetSystemMetrics(plat::SM_CYBORDER)
                       : Height();
  button_host_->SetBounds(Width() - Height(), 0, side, side);
  button_->SetBounds(0, 0, button_host_->Height(), button_host_->Height());
  SetEditRect();
}

void TZLKCustomSpinEdit::SetEditRect() {
  if (!HandleAllocated()) return;
  const plat::RECT client = ClientRect();
  plat::RECT rect{0, 0, client.right - button_->Width() - 2, client.bottom + 1};
  plat::SendMessage(Handle(), plat::EM_SETRECTNP, 0, reinterpret_cast<plat::LPARAM>(&rect));
  plat::SendMessage(Handle(), plat::EM_GETRECT, 0, reinterpret_cast<plat::LPARAM>(&rect));
}

void TZLKCustomSpinEdit::Resize() {
  plat::TCustomEdit::Resize();
  if (HandleAllocated()) AdjustSizeZLK();
}

void TZLKCustomSpinEdit::CreateParams(plat::TCreateParams& params) {
  plat::TCustomEdit::CreateParams(params);
  constexpr plat::DWORD kAlignmentStyles[] = {plat::ES_LEFT, plat::ES_RIGHT, plat::ES_CENTER};
  params.Style |= plat::ES_MULTILINE | plat::WS_CLIPCHILDREN | kAlignmentStyles[static_cast<int>(alignment_)];
}

void TZLKCustomSpinEdit::CreateWnd() {
  plat::TCustomEdit::CreateWnd();
  AdjustSizeZLK();
  SetEditRect();
}

void TZLKCustomSpinEdit::Dispatch(plat::TMessage& msg) {
  switch (msg.Msg) {
    case plat::WM_MOUSEWHEEL: {
      // One step per whole notch; a touchpad's finer turns add up to one.
      const auto delta = static_cast<int16_t>(plat::HIWORD(msg.WParam));
      const int notches = plat::TakeWheelNotches(WindowHandle(), delta);
      for (int step = 0; step < notches; ++step) UpClick(this);
      for (int step = 0; step > notches; --step) DownClick(this);
      msg.Result = 1;
      return;
    }
    case plat::CM_ENTER:
      if (AutoSelect() && plat::GetKeyState(plat::VK_LBUTTON) >= 0) SelectAll();
      plat::TCustomEdit::Dispatch(msg);
      return;
    case plat::CM_EXIT: {
      plat::TCustomEdit::Dispatch(msg);
      const int32_t value = GetValue();
      if (CheckValue(value) != value) SetValue(value);
      return;
    }
    case plat::CM_ENABLEDCHANGED:
      plat::TCustomEdit::Dispatch(msg);
      button_->SetEnabled(Enabled());
      return;
    case plat::CM_TEXTCHANGED:
      if (ComponentState().Contains(plat::csLoading)) return;
      break;
    case plat::WM_PASTE:
      // The edit below is multi-line for its formatting rectangle only: the
      // field takes one line of text, so a paste comes without the control
      // characters (a line end, tabs) that typing never inserts either.
      if (!is_editor_enabled_ || ReadOnly()) return;
      if (plat::Clipboard()->HasFormat(plat::CF_TEXT)) {
        const std::string text = plat::WithoutControlCharacters(plat::Clipboard()->AsText());
        plat::SendMessage(Handle(), plat::EM_REPLACESEL, TRUE, reinterpret_cast<plat::LPARAM>(text.c_str()));
      }
      return;
    case plat::WM_CUT:
    case plat::WM_CLEAR:
    case plat::WM_UNDO:
    case plat::EM_UNDO:
      // Nothing edits a field whose editor is disabled: not the clipboard,
      // not the context menu's Delete, not Ctrl+Z.
      if (!is_editor_enabled_ || ReadOnly()) return;
      break;
    default:
      break;
  }
  plat::TCustomEdit::Dispatch(msg);
}

}  // namespace zlk
