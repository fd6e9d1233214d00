// The self-painted edit over the editing model: input to model operations,
// model notifications to drawing, caret and events. Events may free the
// edit: nothing of it is touched after one without checking its alive token.
#include "zlk/base_edit.h"

#include <algorithm>

#include "common/app_timers.h"
#include "common/texts.h"
#include "plat/controls.h"
#include "plat/dialog.h"
#include "plat/forms/clipbrd.h"
#include "plat/forms/forms.h"
#include "plat/forms/menus.h"
#include "plat/messages.h"
#include "plat/user.h"
#include "plat/utf8.h"
#include "zlk/application.h"

namespace zlk {
namespace {

constexpr plat::LRESULT kWantArrowsAndChars = plat::DLGC_WANTARROWS | plat::DLGC_WANTCHARS;
constexpr int kReplaceAllId = 100;

plat::INT_PTR ConfirmReplaceProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wparam, plat::LPARAM) {
  if (message == plat::WM_INITDIALOG) return TRUE;
  if (message != plat::WM_COMMAND) return FALSE;
  const int id = plat::LOWORD(wparam);
  if (id == plat::IDYES || id == plat::IDNO || id == plat::IDCANCEL || id == kReplaceAllId) {
    plat::EndDialog(dialog, id);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

TZLKBaseEdit::TZLKBaseEdit(plat::TComponent* owner)
    : TZLKCustomBevelPanel(owner),
      model_(this),
      caret_(std::make_unique<TZLKCaret>(this)),
      font_3d_(std::make_unique<TZLK3DCaption>()) {
  font_3d_->OnChange = [this](plat::TObject*) {
    UpdateRects();
    Invalidate();
  };
  control_style_.Exclude(plat::csAcceptsControls);
  Bevel()->SetMode(bmWindows);
  SetHeight(21);
  SetCursor(plat::crIBeam);
  SetColor(plat::clWhite);
  SetTabStop(true);
}

void TZLKBaseEdit::Notification(plat::TComponent* component, plat::TOperation operation) {
  TZLKCustomBevelPanel::Notification(component, operation);
  caret_->ForgetRemoved(component, operation);
}

TZLKBaseEdit::~TZLKBaseEdit() {
  font_3d_->OnChange = nullptr;
  StopAutoScroll();
}

// ---- The model's host -----------------------------------------------------------------------

bool TZLKBaseEdit::IsOverwrite() const {
  return ZLKApplication != nullptr && !ZLKApplication->EditMode().Contains(emInsert);
}

bool TZLKBaseEdit::IsExtending() const {
  return is_selecting_ || (ZLKApplication != nullptr && ZLKApplication->EditMode().Contains(emShift));
}

bool TZLKBaseEdit::IsUpdating() const {
  return update_count_ > 0 || ComponentState().Contains(plat::csLoading);
}

void TZLKBaseEdit::TextChanged(int at) {
  if (IsUpdating()) return;
  DrawText(at);
  const std::weak_ptr<void> alive = AliveToken();
  if (OnTextChangedAt) OnTextChangedAt(this, at);
  if (alive.expired()) return;
  if (OnChange) OnChange(this);
}

void TZLKBaseEdit::CaretMoved() {
  SetCaret();
  if (OnCursorPosChanged) OnCursorPosChanged(this);
}

void TZLKBaseEdit::SelectionChanged() {
  if (!IsUpdating()) DrawText(model_.CaretPos());
}

void TZLKBaseEdit::ModifiedChanged() {
  if (OnModified) OnModified(this);
}

bool TZLKBaseEdit::AskRestartSearch(TZLKSearchDirection direction) {
  if (plat::Application == nullptr) return false;
  const std::string question = ZLKLoadStr(direction == sdUp ? SRestartFromBottom : SRestartFromTop);
  return plat::Application->MessageBox(question, ZLKLoadStr(SSearchCaption), plat::MB_YESNO) == plat::IDYES;
}

TZLKReplaceAnswer TZLKBaseEdit::ConfirmReplace(bool offer_all) {
  // A message box has no All button: the question is a small dialog.
  const std::string question = ZLKLoadStr(SReplaceQuestion);
  const std::string all = ZLKLoadStr(SReplaceAll);
  constexpr plat::DWORD kButton = plat::WS_VISIBLE | plat::WS_TABSTOP;
  plat::DialogTemplate dialog{.cx = offer_all ? 220 : 170, .cy = 48, .title = question.c_str(), .items = {}};
  dialog.items.push_back({plat::kStaticClass, question.c_str(), -1, plat::WS_VISIBLE | plat::SS_LEFT, 0, 7, 7, 150, 10});
  dialog.items.push_back({plat::kButtonClass, "&Yes", plat::IDYES, kButton | plat::BS_DEFPUSHBUTTON, 0, 7, 26, 50, 14});
  dialog.items.push_back({plat::kButtonClass, "&No", plat::IDNO, kButton, 0, 60, 26, 50, 14});
  dialog.items.push_back({plat::kButtonClass, "Cancel", plat::IDCANCEL, kButton, 0, 113, 26, 50, 14});
  if (offer_all) dialog.items.push_back({plat::kButtonClass, all.c_str(), kReplaceAllId, kButton, 0, 166, 26, 50, 14});
  const plat::INT_PTR answer =
      plat::DialogBoxIndirectParam(nullptr, &dialog, HandleAllocated() ? Handle() : nullptr, &ConfirmReplaceProc, 0);
  switch (answer) {
    case plat::IDYES:
      return raYes;
    case plat::IDNO:
      return raNo;
    case kReplaceAllId:
      return raAll;
    default:
      return raCancel;
  }
}

// ---- Properties and commands ----------------------------------------------------------------

void TZLKBaseEdit::SetHighlightBack(plat::TColor color) {
  highlight_back_ = color;
  Invalidate();
}

void TZLKBaseEdit::SetHighlightText(plat::TColor color) {
  highlight_text_ = color;
  Invalidate();
}

void TZLKBaseEdit::EndUpdate() {
  if (update_count_ > 0) --update_count_;
  if (update_count_ == 0) Invalidate();
}

void TZLKBaseEdit::CopyToClipboard() {
  if (!AllowCopyPaste() || model_.SelLength() == 0) return;
  plat::Clipboard()->SetAsText(model_.GetSelText());
}

void TZLKBaseEdit::CutToClipboard() {
  if (!AllowCopyPaste() || model_.SelLength() == 0 || ReadOnly()) return;
  CopyToClipboard();
  model_.ClearSelection();
}

// A paste inserts what typing could have typed: a path copied with its line
// end, or text with tabs, DEL or C1 characters, comes without them.
void TZLKBaseEdit::PasteFromClipboard() {
  if (!AllowCopyPaste() || !plat::Clipboard()->HasFormat(plat::CF_TEXT)) return;
  model_.SetSelText(plat::WithoutControlCharacters(plat::Clipboard()->AsText()));
}

bool TZLKBaseEdit::IsSelectionShown() { return !is_hide_selection_ || (HandleAllocated() && Focused()); }

// ---- Layout and painting --------------------------------------------------------------------

void TZLKBaseEdit::UpdateRects() {
  paint_rect_ = Bevel()->ClientRect(ClientRect());
  text_rect_ = paint_rect_;
  plat::InflateRect(&text_rect_, -1, -1);
  ModifyTextRect(text_rect_);
  if (HandleAllocated()) {
    Canvas()->Font()->Assign(Font());
    row_height_ = Canvas()->TextHeight("Qp");
    // Styles with a shadow need its depth below the text.
    const TZLKThreeDStyle style = font_3d_->Style();
    if (style == tdSunkenShadow || style == tdRaisedShadow || style == tdShadow) row_height_ += font_3d_->ShadowDepth();
    caret_->SetFontHeight(row_height_);
  }
}

void TZLKBaseEdit::Resize() {
  TZLKCustomBevelPanel::Resize();
  UpdateRects();
}

void TZLKBaseEdit::Paint() {
  if (IsUpdating()) return;
  UpdateRects();
  // The background, then the bevel (the flat frame while flat and unfocused).
  TZLKCustomBevelPanel::Paint();
  DrawText(-1);
  SetCaret();
}

// ---- Keys -----------------------------------------------------------------------------------

void TZLKBaseEdit::SetEditModeKeys(plat::TShiftState shift) {
  if (ZLKApplication == nullptr) return;
  TZLKEditModes modes = ZLKApplication->EditMode();
  const auto apply = [&](TZLKEditMode mode, bool is_on) {
    if (is_on) {
      modes.Include(mode);
    } else {
      modes.Exclude(mode);
    }
  };
  apply(emAlt, shift.Contains(plat::ssAlt));
  apply(emCtrl, shift.Contains(plat::ssCtrl));
  apply(emShift, shift.Contains(plat::ssShift));
  ZLKApplication->SetEditMode(modes);
}

bool TZLKBaseEdit::GetCommandKey(plat::WORD key, plat::TShiftState shift) {
  const bool is_ctrl = shift.Contains(plat::ssCtrl);
  const bool is_shift = shift.Contains(plat::ssShift);
  switch (key) {
    case plat::VK_BACK:
      model_.DeleteBack();
      return true;
    case plat::VK_ESCAPE:
      model_.SetSelLength(0);
      return false;
    case plat::VK_END:
      model_.GotoParaEnd();
      return true;
    case plat::VK_HOME:
      if (is_ctrl) {
        model_.SetCaretPos(1);
      } else {
        model_.GotoParaStart();
      }
      return true;
    case plat::VK_LEFT:
      model_.MoveLeft();
      if (is_ctrl) model_.GotoPrevWord();
      return true;
    case plat::VK_RIGHT:
      model_.MoveRight();
      if (is_ctrl) model_.GotoNextWord();
      return true;
    case plat::VK_INSERT:
      if (is_shift) {
        PasteFromClipboard();
      } else if (is_ctrl) {
        CopyToClipboard();
      } else if (!shift.Contains(plat::ssAlt) && ZLKApplication != nullptr) {
        TZLKEditModes modes = ZLKApplication->EditMode();
        if (modes.Contains(emInsert)) {
          modes.Exclude(emInsert);
        } else {
          modes.Include(emInsert);
        }
        ZLKApplication->SetEditMode(modes);
      }
      return true;
    case plat::VK_DELETE:
      if (is_shift) {
        CutToClipboard();
      } else {
        model_.DeleteForward();
      }
      return true;
    default:
      break;
  }
  if (!is_ctrl) return false;
  switch (key) {
    case 'A':
      model_.SelectAll();
      return true;
    case 'C':
      CopyToClipboard();
      return true;
    case 'V':
      PasteFromClipboard();
      return true;
    case 'X':
      CutToClipboard();
      return true;
    default:
      return false;
  }
}

void TZLKBaseEdit::KeyDown(plat::WORD& key, plat::TShiftState shift) {
  SetEditModeKeys(shift);
  const std::weak_ptr<void> alive = AliveToken();
  TZLKCustomBevelPanel::KeyDown(key, shift);
  if (alive.expired() || key == 0) return;
  if (GetCommandKey(key, shift) && !alive.expired()) key = 0;
}

void TZLKBaseEdit::KeyUp(plat::WORD& key, plat::TShiftState shift) {
  TZLKCustomBevelPanel::KeyUp(key, shift);
  SetEditModeKeys(shift);
}

void TZLKBaseEdit::KeyPress(char32_t& key) {
  const std::weak_ptr<void> alive = AliveToken();
  TZLKCustomBevelPanel::KeyPress(key);
  if (alive.expired()) return;
  model_.TypeChar(key);
}

// ---- Mouse ----------------------------------------------------------------------------------

void TZLKBaseEdit::MouseDown(plat::TMouseButton button, plat::TShiftState shift, int x, int y) {
  const std::weak_ptr<void> alive = AliveToken();
  TZLKCustomBevelPanel::MouseDown(button, shift, x, y);
  if (alive.expired() || button != plat::mbLeft || !Enabled()) return;
  if (CanFocus() && !Focused()) SetFocus();
  const int position = CalcMousePos(x);
  const int start = model_.SelStart();
  const int end = start + model_.SelLength();
  mouse_x_ = x;
  if (model_.SelLength() > 0 && position > start && position < end && !shift.Contains(plat::ssShift)) {
    is_dragging_ = true;
    plat::Screen->SetCursor(plat::crDrag);
    return;
  }
  is_selecting_ = shift.Contains(plat::ssShift);
  model_.SetCaretPos(position);
  is_selecting_ = true;
  if (auto_scroll_timer_ == 0) {
    auto_scroll_timer_ = ZLKTakeTimer(kAutoScrollMs, [this](plat::TObject*) { AutoScrollTick(); });
    ZLKSetTimer(auto_scroll_timer_, kAutoScrollMs, true);
  }
}

void TZLKBaseEdit::AutoScrollTick() {
  // The selection follows a pointer held beyond the text's edges.
  if (is_selecting_) model_.SetCaretPos(CalcMousePos(mouse_x_));
}

void TZLKBaseEdit::StopAutoScroll() {
  ZLKDropTimer(auto_scroll_timer_);
  auto_scroll_timer_ = 0;
}

void TZLKBaseEdit::MouseMove(plat::TShiftState shift, int x, int y) {
  TZLKCustomBevelPanel::MouseMove(shift, x, y);
  mouse_x_ = x;
  if (is_selecting_ && shift.Contains(plat::ssLeft)) model_.SetCaretPos(CalcMousePos(x));
}

void TZLKBaseEdit::MouseUp(plat::TMouseButton button, plat::TShiftState shift, int x, int y) {
  const std::weak_ptr<void> alive = AliveToken();
  TZLKCustomBevelPanel::MouseUp(button, shift, x, y);
  if (alive.expired()) return;
  if (button == plat::mbRight) {
    if (Enabled() && PopupMenu() == nullptr) ShowContextMenu(x, y);
    return;
  }
  if (button != plat::mbLeft) return;
  StopAutoScroll();
  is_selecting_ = false;
  if (!is_dragging_) return;
  is_dragging_ = false;
  plat::Screen->SetCursor(plat::crDefault);
  model_.MoveSelection(CalcMousePos(x));
}

void TZLKBaseEdit::DblClick() {
  TZLKCustomBevelPanel::DblClick();
  model_.SelectCurrentWord();
}

void TZLKBaseEdit::MouseEnter() {
  TZLKCustomBevelPanel::MouseEnter();
  if (is_focus_on_mouse_above_ && CanFocus() && !Focused()) SetFocus();
}

void TZLKBaseEdit::ShowContextMenu(int x, int y) {
  plat::TPopupMenu menu(nullptr);
  const bool has_selection = model_.SelLength() > 0;
  const auto add = [&](int text_id, bool is_enabled, std::function<void()> action) {
    auto* item = new plat::TMenuItem(&menu);
    item->SetCaption(text_id == 0 ? "-" : ZLKLoadStr(text_id));
    item->SetEnabled(is_enabled);
    if (action) item->OnClick = [action](plat::TObject*) { action(); };
    menu.Items()->Add(item);
  };
  add(SMenuUndo, model_.CanUndo(), [this] { model_.Undo(); });
  add(0, true, nullptr);
  add(SMenuCut, has_selection && !ReadOnly(), [this] { CutToClipboard(); });
  add(SMenuCopy, has_selection, [this] { CopyToClipboard(); });
  add(SMenuInsert, plat::Clipboard()->HasFormat(plat::CF_TEXT) && !ReadOnly(), [this] { PasteFromClipboard(); });
  add(SMenuDelete, has_selection, [this] { model_.ClearSelection(); });
  add(0, true, nullptr);
  add(SMenuSelectAll, model_.Length() > 0, [this] { model_.SelectAll(); });
  const plat::POINT screen = ClientToScreen(plat::POINT{x, y});
  menu.Popup(screen.x, screen.y);
}

// ---- Messages -------------------------------------------------------------------------------

bool TZLKBaseEdit::AnswerMessage(plat::TMessage& msg) {
  switch (msg.Msg) {
    case plat::WM_GETTEXT: {
      if (msg.WParam == 0 || msg.LParam == 0) return true;
      const std::string text = model_.Text();
      // Whole characters only: a cut UTF-8 sequence is no text.
      const size_t count = plat::CutAtCodePoint(text, static_cast<size_t>(msg.WParam) - 1).size();
      char* buffer = reinterpret_cast<char*>(msg.LParam);
      std::copy_n(text.data(), count, buffer);
      buffer[count] = '\0';
      msg.Result = static_cast<plat::LRESULT>(count);
      return true;
    }
    case plat::WM_SETTEXT:
      model_.SetText(msg.LParam != 0 ? reinterpret_cast<const char*>(msg.LParam) : "");
      msg.Result = TRUE;
      return true;
    case plat::WM_CUT:
      CutToClipboard();
      return true;
    case plat::WM_COPY:
      CopyToClipboard();
      return true;
    case plat::WM_PASTE:
      PasteFromClipboard();
      return true;
    case plat::EM_GETRECT:
      if (msg.LParam != 0) *reinterpret_cast<plat::RECT*>(msg.LParam) = text_rect_;
      return true;
    case plat::EM_POSFROMCHAR:
      msg.Result = plat::MAKELONG(static_cast<plat::WORD>(CharPosX(static_cast<int>(msg.WParam) + 1)), 0);
      return true;
    case plat::EM_CHARFROMPOS:
      msg.Result = CalcMousePos(static_cast<int16_t>(plat::LOWORD(msg.LParam))) - 1;
      return true;
    case plat::EM_GETPASSWORDCHAR:
    case plat::EM_SETPASSWORDCHAR:
      return true;
    default:
      return model_.AnswerMessage(msg.Msg, msg.WParam, msg.LParam, msg.Result);
  }
}

void TZLKBaseEdit::Dispatch(plat::TMessage& msg) {
  switch (msg.Msg) {
    case plat::WM_SETFOCUS: {
      TZLKCustomBevelPanel::Dispatch(msg);
      UpdateRects();
      caret_->BuildCaret();
      caret_->Enable();
      if (is_auto_select_) model_.SelectAll();
      DrawText(-1);
      SetCaret();
      return;
    }
    case plat::WM_KILLFOCUS:
      TZLKCustomBevelPanel::Dispatch(msg);
      if (is_hide_selection_) DrawText(-1);
      caret_->DestroyCaret();
      return;
    case plat::WM_GETDLGCODE:
      TZLKCustomBevelPanel::Dispatch(msg);
      msg.Result |= kWantArrowsAndChars;
      return;
    case plat::WM_ERASEBKGND:
      msg.Result = 1;
      return;
    case plat::CM_TEXTCHANGED:
      return;  // the model has told of the change already
    case plat::CM_FONTCHANGED:
      TZLKCustomBevelPanel::Dispatch(msg);
      UpdateRects();
      if (Focused()) caret_->BuildCaret();
      Invalidate();
      return;
    default:
      break;
  }
  if (AnswerMessage(msg)) return;
  TZLKCustomBevelPanel::Dispatch(msg);
}

}  // namespace zlk
