// The change rules of the main window's lists and fields, and the reset
// (also the first step of the window's creation).
#include "main_window/main_form.h"
#include "main_window/option_lists.h"
#include "plat/forms/sysutils.h"
#include "plat/shell.h"
#include "plat/user_folder.h"

namespace quorvel_k {
namespace {

constexpr char kChooseSource[] = "使用するスキャナ機器を選択してください。";
constexpr char kScanningFrom[] = " からスキャニングします。";
constexpr char kDefaultFixedText[] = "ScanImage";

// XDG documents, else the home folder.
std::string DefaultSaveFolder() {
  std::string path;
  plat::SHGetSpecialFolderPath(nullptr, path, plat::CSIDL_PERSONAL, FALSE);
  return path.empty() ? plat::HomeFolder() : path;
}

void Enable(bool is_enabled, std::initializer_list<plat::TControl*> controls) {
  for (plat::TControl* control : controls) control->SetEnabled(is_enabled);
}

}  // namespace

// A source name enables scanning and previewing from it; an empty one changes nothing.
void TMainForm1::C0_01Change(plat::TObject*) {
  const std::string name = C0_01->Text();
  if (name.empty()) return;
  CButton10->SetEnabled(true);
  CButton5->SetEnabled(true);
  ImageAcquire1->SetTwainSourceName(name);
  ShadowLabel1->SetCaption(name + kScanningFrom);
}

// The folder without a trailing "/" (the root keeps its own), shown as the
// field's hint. While the user types in the field its text stays as typed,
// the caret where it is; the "/" goes when the field is left (C0_02Exit),
// and the folder used never has it (SaveFolder).
void TMainForm1::C0_02Change(plat::TObject*) {
  if (!C0_02->Focused()) DropTrailingDelimiter();
  C0_02->SetHint(SaveFolder());
}

void TMainForm1::C0_02Exit(plat::TObject*) { DropTrailingDelimiter(); }

void TMainForm1::DropTrailingDelimiter() {
  const std::string folder = SaveFolder();
  if (folder != C0_02->Path()) SetSaveFolder(folder);  // runs C0_02Change again
}

void TMainForm1::C0_03Change(plat::TObject*) {
  Enable(C0_03->ItemIndex() == kNumberedNames, {L0_04, C0_04, L0_05, C0_05});
}

void TMainForm1::C1_01Change(plat::TObject*) {
  const int index = C1_01->ItemIndex();
  Enable(IsJpegFormat(index), {L1_02, C1_02});
  Enable(!IsFormatWithoutResolution(index), {L1_04, C1_04});
}

// The scanner's own dialog decides feeder, resolution and size itself.
void TMainForm1::C1_06Change(plat::TObject*) {
  Enable(C1_06->ItemIndex() == 0, {L1_07, C1_07, L1_08, C1_08, L1_09, C1_09});
}

// The save resolution follows a chosen scan resolution (the lists share their dpi items).
void TMainForm1::C1_08Change(plat::TObject*) {
  const int index = C1_08->ItemIndex();
  if (index > 0) C1_04->SetItemIndex(index - 1);
}

void TMainForm1::CButton11Click(plat::TObject*) {
  if (!is_acquiring_) Reset();
}

void TMainForm1::Reset() {
  C0_01->SetText("");
  ImageAcquire1->SetTwainSourceName("");
  SetSaveFolder(DefaultSaveFolder());
  C0_03->SetItemIndex(0);
  C0_03Change(this);
  C0_04->SetText(kDefaultFixedText);
  SetStartNumber(1);
  C1_01->SetItemIndex(0);
  C1_01Change(this);
  C1_02->SetItemIndex(3);
  C1_03->SetItemIndex(5);
  C1_04->SetItemIndex(0);
  C1_05->SetItemIndex(0);
  C1_06->SetItemIndex(0);
  C1_06Change(this);
  C1_07->SetItemIndex(0);
  C1_08->SetItemIndex(0);
  C1_09->SetItemIndex(0);
  CButton10->SetEnabled(false);
  CButton5->SetEnabled(false);
  ShadowLabel1->SetCaption(kChooseSource);
}

}  // namespace quorvel_k
