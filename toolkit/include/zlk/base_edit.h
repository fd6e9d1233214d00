// The toolkit's self-painted edit: a bevel panel whose text, caret,
// selection and undo live in the editing model (no system edit window). It
// turns keys, characters, the mouse, the clipboard and the edit messages
// into model operations and tells its descendants when to draw; drawing,
// caret placement and mouse-to-character mapping are theirs.
#ifndef ZLK_BASE_EDIT_H_
#define ZLK_BASE_EDIT_H_

#include <functional>
#include <memory>
#include <string>

#include "zlk/caption_3d.h"
#include "zlk/caret.h"
#include "zlk/custom_control.h"
#include "zlk/edit_model.h"

namespace zlk {

using TZLKTextChangedAtEvent = std::function<void(plat::TObject* sender, int at)>;

class TZLKBaseEdit : public TZLKCustomBevelPanel, protected TZLKEditModelHost {
 public:
  // The auto-scroll step while the mouse selects beyond the text.
  static constexpr int kAutoScrollMs = 200;

  explicit TZLKBaseEdit(plat::TComponent* owner);
  ~TZLKBaseEdit() override;

  TZLKEditModel& Model() { return model_; }
  int32_t MaxLength() const { return model_.MaxLength(); }
  void SetMaxLength(int32_t max_length) { model_.SetMaxLength(max_length); }
  bool ReadOnly() const { return model_.ReadOnly(); }
  void SetReadOnly(bool is_read_only) { model_.SetReadOnly(is_read_only); }
  bool Modified() const { return model_.Modified(); }
  void SetModified(bool is_modified) { model_.SetModified(is_modified); }
  bool HideSelection() const { return is_hide_selection_; }
  void SetHideSelection(bool is_hide) { is_hide_selection_ = is_hide; }
  bool AutoSelect() const { return is_auto_select_; }
  void SetAutoSelect(bool is_auto_select) { is_auto_select_ = is_auto_select; }
  bool FocusOnMouseAbove() const { return is_focus_on_mouse_above_; }
  void SetFocusOnMouseAbove(bool is_focus) { is_focus_on_mouse_above_ = is_focus; }
  TZLKCharCase CharCase() const { return model_.CharCase(); }
  void SetCharCase(TZLKCharCase char_case) { model_.SetCharCase(char_case); }
  plat::TColor HighlightBack() const { return highlight_back_; }
  void SetHighlightBack(plat::TColor color);
  plat::TColor HighlightText() const { return highlight_text_; }
  void SetHighlightText(plat::TColor color);
  TZLKCaret* Caret() const { return caret_.get(); }
  // The 3D style of the text; a change lays the control out again.
  TZLK3DCaption* Font3D() const { return font_3d_.get(); }
  void SetFont3D(const TZLK3DCaption* caption) { font_3d_->Assign(caption); }

  // Positions are 1-based.
  int CaretPos() const { return model_.CaretPos(); }
  void SetCaretPos(int position) { model_.SetCaretPos(position); }
  int SelStart() const { return model_.SelStart(); }
  void SetSelStart(int start) { model_.SetSelStart(start); }
  int SelLength() const { return model_.SelLength(); }
  void SetSelLength(int length) { model_.SetSelLength(length); }
  std::string SelText() const { return model_.GetSelText(); }
  void SetSelText(const std::string& text) { model_.SetSelText(text); }
  // SetSelText of a character string (none: the empty one).
  void SetSelTextBuf(const char* text) { model_.SetSelText(text != nullptr ? text : ""); }
  int GetSelTextBuf(char* buffer, int size) const { return model_.GetSelTextBuf(buffer, size); }
  void SelectAll() { model_.SelectAll(); }
  void ClearSelection() { model_.ClearSelection(); }
  void Clear() { model_.Clear(); }
  void Undo() { model_.Undo(); }
  void Redo() { model_.Redo(); }
  void ClearUndo() { model_.ClearUndo(); }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool Search(const std::string& text, TZLKSearchStart start, bool match_case, bool whole_word,
              TZLKSearchDirection direction) {
    return model_.Search(text, start, match_case, whole_word, direction);
  }
  bool SearchAndReplace(const std::string& text, const std::string& replacement, TZLKSearchStart start,
                        bool match_case, bool whole_word, TZLKSearchDirection direction, bool confirm,
                        bool replace_all) {
    return model_.SearchAndReplace(text, replacement, start, match_case, whole_word, direction, confirm, replace_all);
  }
  void BeginUpdate() { ++update_count_; }
  void EndUpdate();
  // The client rectangle inside the bevel, and that inset by one pixel.
  plat::RECT PaintRect() const { return paint_rect_; }
  plat::RECT TextRect() const { return text_rect_; }
  int RowHeight() const { return row_height_; }

  plat::TNotifyEvent OnChange;
  plat::TNotifyEvent OnModified;
  plat::TNotifyEvent OnCursorPosChanged;
  TZLKTextChangedAtEvent OnTextChangedAt;

 protected:
  // ---- What the single-line edit supplies ----
  // The character position (1 .. length + 1) under a client x.
  virtual int CalcMousePos(int x) = 0;
  // Places the caret at the cursor and scrolls the text to keep it in view.
  virtual void SetCaret() = 0;
  // Draws the text from position `from` (-1: all) onto `canvas`.
  virtual void DrawText(int from) = 0;
  // The x of a character position in client coordinates.
  virtual int CharPosX(int position) = 0;
  // Copy and paste are allowed (not for a password edit).
  virtual bool AllowCopyPaste() const { return true; }
  virtual void ModifyTextRect(plat::RECT& rect) {}
  // The rectangles and the row height from the font and the size.
  virtual void UpdateRects();
  bool IsUpdating() const;
  bool IsSelectionShown();

  // ---- The model's host ----
  bool IsOverwrite() const override;
  bool IsExtending() const override;
  void TextChanged(int at) override;
  void CaretMoved() override;
  void SelectionChanged() override;
  void ModifiedChanged() override;
  bool AskRestartSearch(TZLKSearchDirection direction) override;
  TZLKReplaceAnswer ConfirmReplace(bool offer_all) override;

  std::string GetText() override { return model_.Text(); }
  void SetTextContent(const std::string& text) override { model_.SetText(text); }
  void Paint() override;
  void Dispatch(plat::TMessage& msg) override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void KeyDown(plat::WORD& key, plat::TShiftState shift) override;
  void KeyUp(plat::WORD& key, plat::TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int x, int y) override;
  void MouseMove(plat::TShiftState shift, int x, int y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int x, int y) override;
  void DblClick() override;
  void MouseEnter() override;
  void Resize() override;

 private:
  void SetEditModeKeys(plat::TShiftState shift);
  // The key's command; true when the key was used.
  bool GetCommandKey(plat::WORD key, plat::TShiftState shift);
  void AutoScrollTick();
  void StopAutoScroll();
  void ShowContextMenu(int x, int y);
  bool AnswerMessage(plat::TMessage& msg);

  TZLKEditModel model_;
  std::unique_ptr<TZLKCaret> caret_;
  std::unique_ptr<TZLK3DCaption> font_3d_;
  bool is_hide_selection_ = true;
  bool is_auto_select_ = false;
  bool is_focus_on_mouse_above_ = false;
  plat::TColor highlight_back_ = plat::clHighlight;
  plat::TColor highlight_text_ = plat::clHighlightText;
  int update_count_ = 0;
  plat::RECT paint_rect_{-1, -1, -1, -1};
  plat::RECT text_rect_{-1, -1, -1, -1};
  int row_height_ = 0;
  bool is_selecting_ = false;
  bool is_dragging_ = false;
  int mouse_x_ = 0;
  uint16_t auto_scroll_timer_ = 0;
};

}  // namespace zlk

#endif  // ZLK_BASE_EDIT_H_
