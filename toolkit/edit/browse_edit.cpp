// The path field and its browse button.
#include "zlk/browse_edit.h"

#include <memory>

namespace zlk {

TZLKCustomBrowseEdit::TZLKCustomBrowseEdit(plat::TComponent* owner) : TZLKCustomEdit(owner) {
  TZLKSpecialButton* button = CustomButtons()->Add();
  SetCustomButtonWidth(kBrowseButtonWidth);
  button->OnClick = [this](plat::TObject* sender, int index) { DoOnBrowseClick(sender, index); };
}

TZLKBrowseEdit::TZLKBrowseEdit(plat::TComponent* owner) : TZLKCustomBrowseEdit(owner) {
  CustomButtons()->Items(0)->Button()->SetGlyphKind(kFolderGlyphKind);
}

void TZLKBrowseEdit::DoOnBrowseClick(plat::TObject*, int) {
  // One dialog per click with one owner, this call: freed on every path,
  // and never with a form that OnExecute or the open browser frees. It is
  // shown over the form an owned dialog would be.
  auto dialog = std::make_unique<TZLKBrowseDlg>(nullptr);
  dialog->StartFolder = StartFolder;
  dialog->Options = Options;
  const std::string text = Text();
  if (is_start_with_last_ && !text.empty()) dialog->SetSelectedFolder(text);
  const std::weak_ptr<void> alive = AliveToken();
  if (OnExecute) OnExecute(this, dialog.get());
  if (alive.expired()) return;
  if (!dialog->ExecuteEnh(TZLKBrowseDlg::FormFor(Owner())) || alive.expired()) return;
  SetText(dialog->SelectedFolder());
}

}  // namespace zlk
