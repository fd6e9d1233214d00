// The main window: its components and layout, the title buttons, dragging,
// and the settings file loaded at creation and saved at close.
#include "main_window/main_form.h"

#include <algorithm>
#include <initializer_list>

#include "common/messages.h"
#include "common/window_messages.h"
#include "common/user_message.h"
#include "common/window_look.h"
#include "common/window_place.h"
#include "info_window/info_form.h"
#include "main_window/option_lists.h"
#include "main_window/preview_folder.h"
#include "preview_window/preview_form.h"
#include "plat/forms/sysutils.h"
#include "plat/messages.h"
#include "plat/shell.h"
#include "plat/user.h"

namespace quorvel_k {

TMainForm1* MainForm1 = nullptr;

namespace {

using components::TdxfColorButton;
using components::TMultiColComboBox;
using components::TShadowLabel;

constexpr int kClientWidth = 514;
constexpr int kClientHeight = 246;
constexpr int kFramesTop = 26;  // the option frames; the title bar above them
constexpr int kFieldHeight = 18;
constexpr int kRowStep = 22;
// The scanner frame's labels and fields, and the saving frame's.
constexpr int kScannerLabelLeft = 30;
constexpr int kScannerLabelWidth = 78;
constexpr int kScannerFieldLeft = 110;
constexpr int kScannerFieldWidth = 136;
constexpr int kSavingLabelLeft = 284;
constexpr int kSavingLabelWidth = 74;
constexpr int kSavingFieldLeft = 360;
constexpr int kSavingFieldWidth = 146;
constexpr int kSavingTop = 30;
// The two columns of every list, in pixels.
constexpr int kFirstColumnWidth = 150;
constexpr int kSecondColumnWidth = 200;
constexpr int kListRows = 14;
// Room beside a column's widest text besides its indent.
constexpr int kColumnSlack = 4;

constexpr plat::TColor kFrameTop = 0x404040;
constexpr plat::TColor kFrameLast = 0x101010;
constexpr plat::TColor kScanFace = 0x2020A0;  // a deep red (colours are 0x00BBGGRR)

void Place(plat::TControl* control, plat::TWinControl* parent, int left, int top, int width, int height) {
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
}

void SetHintText(plat::TControl* control, const char* hint) {
  control->SetHint(hint);
  control->SetShowHint(true);
}

TShadowLabel* MakeFieldLabel(plat::TForm* form, const char* caption, int left, int top, int width) {
  auto* label = new TShadowLabel(form);
  label->SetAutoSize(false);
  Place(label, form, left, top, width, kFieldHeight);
  label->SetCaption(caption);
  label->SetTransparent(true);
  label->SetLayout(plat::tlCenter);
  label->SetAlignment(plat::taRightJustify);
  label->Shadow()->SetColor(plat::clGray);
  label->Highlight()->SetVisible(false);
  return label;
}

// Puts a one-row field on `form`: black text on `ground`, its hint shown.
template <class Field>
Field* PlaceField(Field* field, plat::TForm* form, int left, int top, int width, plat::TColor ground,
                  const char* hint) {
  Place(field, form, left, top, width, kFieldHeight);
  field->SetColor(ground);
  field->Font()->SetColor(plat::clBlack);
  SetHintText(field, hint);
  return field;
}

// Each column at least as wide as its widest text, so the dropped list (as
// wide as its columns) shows every text whole, whatever the font.
void FitColumnsToTexts(TMultiColComboBox* list) {
  plat::TCanvas* canvas = list->Canvas();
  for (int column = 0; column < list->Columns()->Count(); ++column) {
    components::TCBColumn* cells = list->Columns()->Items(column);
    canvas->SetFont(cells->Font());
    int widest = 0;
    for (int line = 0; line < list->Items()->Count(); ++line) {
      widest = std::max(widest, canvas->TextWidth(list->GetColumnText(line, column)));
    }
    const int needed = widest + 2 * list->Indent() + kColumnSlack;
    if (needed > cells->Width()) cells->SetWidth(needed);
  }
}

TMultiColComboBox* MakeList(plat::TForm* form, int left, int top, int width, const char* hint) {
  auto* list = PlaceField(new TMultiColComboBox(form), form, left, top, width, plat::clWhite, hint);
  list->SetCanEdit(false);
  list->Columns()->Items(0)->SetWidth(kFirstColumnWidth);
  list->Columns()->Add()->SetWidth(kSecondColumnWidth);
  list->Columns()->Items(1)->SetColor(plat::clSilver);
  list->SetDropDownCount(kListRows);
  list->OnDropDown = [list](plat::TObject*) { FitColumnsToTexts(list); };
  return list;
}

TdxfColorButton* MakeButton(plat::TForm* form, std::initializer_list<const char*> lines, plat::TColor face,
                            plat::TColor text, int left, int top, int width, int height, const char* hint) {
  return MakeRoundButton(form, lines, face, text, plat::RECT{left, top, left + width, top + height}, hint);
}

components::TdxfLabel* MakeFrameTitle(plat::TForm* form, const char* caption, int left, int top) {
  auto* title = new components::TdxfLabel(form);
  Place(title, form, left, top, 20, 82);
  title->SetAutoSize(false);
  title->SetCaption(caption);
  title->SetTransparent(true);
  title->Font()->SetColor(plat::clAqua);
  title->SetAngle(270);
  title->Effect3D()->SetDepth(1);
  return title;
}

components::TGradBox* MakeFrame(plat::TForm* form, int left, int top, int width, int height) {
  auto* frame = new components::TGradBox(form);
  Place(frame, form, left, top, width, height);
  frame->SetTopColor(kFrameTop);
  frame->SetLastColor(kFrameLast);
  frame->SetDrawOutLine(true);
  frame->SetOutLineColor(plat::clGray);
  frame->SetCaption("");
  return frame;
}

template <class Items>
void FillList(TMultiColComboBox* list, Items items) {
  for (const auto& item : items) list->Items()->Add(item.text);
}

}  // namespace

TMainForm1::TMainForm1(plat::TComponent* owner) : plat::TForm(owner) {
  program_directory_ = plat::ExtractFileDir(plat::Application->ExeName());
  SetName("MainForm1");
  MakeBorderlessWindow(this, "Quorvel! Tandry", kClientWidth, kClientHeight);
  MakeComponents();
  FillLists();
  BindHandlers();
}

TMainForm1::~TMainForm1() {
  if (MainForm1 == this) MainForm1 = nullptr;
}

void TMainForm1::MakeComponents() {
  GradBox1 = MakeFrame(this, 4, kFramesTop, 250, 216);
  GradBox2 = MakeFrame(this, 258, kFramesTop, 252, 216);
  dxfLabel1 = MakeFrameTitle(this, "ｽｷｬﾅ設定", 8, 30);
  dxfLabel2 = MakeFrameTitle(this, "保存設定", 262, 30);

  ShadowLabel1 = new TShadowLabel(this);
  ShadowLabel1->SetAutoSize(false);
  Place(ShadowLabel1, this, 8, 4, 400, 16);
  ShadowLabel1->SetTransparent(false);
  ShadowLabel1->SetColor(plat::clBlack);
  ShadowLabel1->SetGradation(true);
  ShadowLabel1->SetGradationColor(plat::clNavy);
  ShadowLabel1->SetLayout(plat::tlCenter);
  ShadowLabel1->Font()->SetColor(plat::clYellow);
  ShadowLabel1->Highlight()->SetVisible(false);

  CButton3 = MakeButton(this, {"？"}, plat::clGray, plat::clWhite, 418, 4, 28, 14, " ユーザーズガイド");
  CButton2 = MakeButton(this, {"＿"}, plat::clGray, plat::clWhite, 450, 4, 28, 14, " 最小化");
  CButton1 = MakeButton(this, {"×"}, plat::clGray, plat::clWhite, 482, 4, 28, 14, " 閉じる");
  MakeScannerFrame();
  MakeSavingFrame();

  AppHint1 = new components::TAppHint(this);
  AppHint1->SetHintStyle(components::hsRoundRect);
  AppHint1->SetHintPause(500);
  AppHint1->SetHintHidePause(2500);
}

void TMainForm1::MakeScannerFrame() {
  const auto label = [&](const char* caption, int top) {
    return MakeFieldLabel(this, caption, kScannerLabelLeft, top, kScannerLabelWidth);
  };
  const auto list = [&](int top, const char* hint) {
    return MakeList(this, kScannerFieldLeft, top, kScannerFieldWidth, hint);
  };
  L0_01 = label("取込機器 ：", 30);
  C0_01 = PlaceField(new plat::TEdit(this), this, kScannerFieldLeft, 30, kScannerFieldWidth, plat::clSilver,
                     " 使用するスキャナ機器");
  C0_01->SetReadOnly(true);
  CButton12 = MakeButton(this, {"機器選択"}, kButtonFace, plat::clBlack, 170, 52, 76, 16, " スキャナ機器の選択");
  L1_06 = label("SI表示 ：", 74);
  C1_06 = list(74, " スキャナ用インターフェース(詳細設定可)の使用");
  L1_07 = label("ｵｰﾄﾌｨｰﾀﾞ ：", 96);
  C1_07 = list(96, " オートフィーダの使用");
  L1_08 = label("ｽｷｬﾝ解像度 ：", 118);
  C1_08 = list(118, " 取込時の解像度(dpi)");
  L1_09 = label("ｽｷｬﾝｻｲｽﾞ ：", 140);
  C1_09 = list(140, " 取込時の用紙サイズ");
  CButton5 = MakeButton(this, {"ﾌﾟﾚﾋﾞｭｰ"}, kButtonFace, plat::clBlack, 30, 170, 76, 16, " 取込プレビュー");
  CButton11 = MakeButton(this, {"ﾘｾｯﾄ"}, kButtonFace, plat::clBlack, 110, 170, 76, 16, " 各種設定のリセット");
  CButton4 = MakeButton(this, {"ｲﾝﾌｫﾒｰｼｮﾝ"}, kButtonFace, plat::clBlack, 30, 192, 76, 16, " インフォメーションの表示");
  CButton10 = MakeButton(this, {"Ｓ", "Ｃ", "Ａ", "Ｎ", " !"}, kScanFace, plat::clWhite, 190, 162, 56, 78, " スキャンの実行");
  CButton10->SetEnabled(false);
  CButton5->SetEnabled(false);
  ImageAcquire1 = new TVexaImageAcquire(this);
  ImageAcquire1->SetName("ImageAcquire1");
  Place(ImageAcquire1, this, 4, 214, 28, 28);
}

void TMainForm1::MakeSavingFrame() {
  const auto top = [](int row) { return kSavingTop + kRowStep * row; };
  const auto label = [&](const char* caption, int row) {
    return MakeFieldLabel(this, caption, kSavingLabelLeft, top(row), kSavingLabelWidth);
  };
  const auto list = [&](int row, const char* hint) {
    return MakeList(this, kSavingFieldLeft, top(row), kSavingFieldWidth, hint);
  };
  L0_02 = label("保存先 ：", 0);
  C0_02 = PlaceField(new zlk::TZLKBrowseEdit(this), this, kSavingFieldLeft, top(0), kSavingFieldWidth, plat::clWhite,
                     " 保存先のパス");
  C0_02->SetStartWithLast(true);
  L0_03 = label("ﾌｧｲﾙ書式 ：", 1);
  C0_03 = list(1, " 保存ファイル名の生成書式");
  L0_04 = label("文字列 ：", 2);
  C0_04 = PlaceField(new plat::TEdit(this), this, kSavingFieldLeft, top(2), kSavingFieldWidth, plat::clWhite,
                     " ファイル名(任意文字列)");
  C0_04->SetText("ScanImage");
  L0_05 = label("振番 ：", 3);
  C0_05 = PlaceField(new zlk::TZLKSpinEdit(this), this, kSavingFieldLeft, top(3), 70, plat::clWhite,
                     " 振番の初期(開始)値");
  C0_05->SetMaxValue(kMaxStartNumber);
  C0_05->SetValue(1);
  L1_01 = label("保存形式 ：", 4);
  C1_01 = list(4, " 保存後のファイル形式(フォーマット)");
  L1_02 = label("JPEG画質 ：", 5);
  C1_02 = list(5, " JPEG保存時の画質(圧縮率)");
  L1_03 = label("色数 ：", 6);
  C1_03 = list(6, " 保存後の画像の色数");
  L1_04 = label("解像度 ：", 7);
  C1_04 = list(7, " BMP･TIFF･PCX保存時の解像度(dpi)");
  L1_05 = label("回転 ：", 8);
  C1_05 = list(8, " 保存後の画像の回転角度(時計回り)");
}

void TMainForm1::FillLists() {
  FillList(C0_03, FileNameFormItems());
  FillList(C1_01, SaveFormatItems());
  FillList(C1_02, QualityItems());
  FillList(C1_03, ColourItems());
  FillList(C1_04, SaveResolutionItems());
  FillList(C1_05, RotationItems());
  FillList(C1_06, ScannerDialogItems());
  FillList(C1_07, FeederItems());
  FillList(C1_08, ScanResolutionItems());
  FillList(C1_09, PaperSizeItems());
}

void TMainForm1::BindHandlers() {
  const auto click = [this](void (TMainForm1::*handler)(plat::TObject*)) {
    return [this, handler](plat::TObject* sender) { (this->*handler)(sender); };
  };
  OnCreate = click(&TMainForm1::FormCreate);
  OnCloseQuery = [this](plat::TObject* sender, bool& can_close) { FormCloseQuery(sender, can_close); };
  OnClose = [this](plat::TObject* sender, plat::TCloseAction& action) { FormClose(sender, action); };
  C0_01->OnChange = click(&TMainForm1::C0_01Change);
  C0_02->OnChange = click(&TMainForm1::C0_02Change);
  C0_02->OnExit = click(&TMainForm1::C0_02Exit);
  C0_03->OnChange = click(&TMainForm1::C0_03Change);
  C1_01->OnChange = click(&TMainForm1::C1_01Change);
  C1_06->OnChange = click(&TMainForm1::C1_06Change);
  C1_08->OnChange = click(&TMainForm1::C1_08Change);
  CButton1->OnClick = click(&TMainForm1::CButton1Click);
  CButton2->OnClick = click(&TMainForm1::CButton2Click);
  CButton3->OnClick = click(&TMainForm1::CButton3Click);
  CButton4->OnClick = click(&TMainForm1::CButton4Click);
  CButton5->OnClick = click(&TMainForm1::CButton5Click);
  CButton10->OnClick = click(&TMainForm1::CButton10Click);
  CButton11->OnClick = click(&TMainForm1::CButton11Click);
  CButton12->OnClick = click(&TMainForm1::CButton12Click);
  ImageAcquire1->OnFileSaveNotify = [this](plat::TObject* sender, int32_t data_no, const std::string& file_name,
                                           bool success) { ImageAcquire1FileSaveNotify(sender, data_no, file_name, success); };
}

// ---- Creation and closing --------------------------------------------------------------------

void TMainForm1::FormCreate(plat::TObject*) {
  Reset();
  ProgramSettings settings = CurrentSettings();
  ReadSettings(SettingsFilePath(), settings);
  ApplySettings(settings);
}

// A close asked for while the control acquires (a window manager's close,
// a signal) waits until AcquireImages has returned: the control is never
// destroyed inside its own method.
void TMainForm1::FormCloseQuery(plat::TObject*, bool& can_close) {
  if (!is_acquiring_) return;
  is_close_pending_ = true;
  can_close = false;
}

// The settings are written whole; when that fails the user is told once and
// the program ends anyway, the earlier file as it was. A folder or text the
// file cannot hold (a line break: the folder browser may give one) is never
// dropped without a word.
void TMainForm1::FormClose(plat::TObject*, plat::TCloseAction&) {
  const ProgramSettings settings = CurrentSettings();
  if (!WriteSettings(SettingsFilePath(), settings)) {
    ShowUserMessage(messages::kSettingsNotSaved);
    return;
  }
  if (!IsStorableText(settings.save_folder)) ShowUserMessage(messages::kFolderNotKept);
  if (!IsStorableText(settings.fixed_text)) ShowUserMessage(messages::kFixedTextNotKept);
}

ProgramSettings TMainForm1::CurrentSettings() {
  ProgramSettings settings;
  settings.main_top = Top();
  settings.main_left = Left();
  settings.preview_top = PreviewForm1 != nullptr ? PreviewForm1->Top() : 0;
  settings.preview_left = PreviewForm1 != nullptr ? PreviewForm1->Left() : 0;
  settings.source_name = C0_01->Text();
  settings.save_folder = SaveFolder();
  settings.file_name_form = C0_03->ItemIndex();
  settings.fixed_text = C0_04->Text();
  settings.start_number = StartNumber();
  TMultiColComboBox* const lists[kScanAndSaveLists] = {C1_01, C1_02, C1_03, C1_04, C1_05, C1_06, C1_07, C1_08, C1_09};
  for (int i = 0; i < kScanAndSaveLists; ++i) settings.list_indexes[i] = lists[i]->ItemIndex();
  return settings;
}

// In the order of the file, with the change rules a stored value needs;
// the scan resolution's rule is not run, so a stored save resolution stays.
void TMainForm1::ApplySettings(const ProgramSettings& settings) {
  const plat::POINT place = PlaceInWorkArea(settings.main_left, settings.main_top, Width(), Height());
  SetBounds(place.x, place.y, Width(), Height());
  C0_01->SetText(settings.source_name);  // its change rule runs from the edit's OnChange
  SetSaveFolder(settings.save_folder);
  C0_03->SetItemIndex(settings.file_name_form);
  C0_03Change(this);
  C0_04->SetText(settings.fixed_text);
  SetStartNumber(settings.start_number);
  const auto& lists = settings.list_indexes;
  C1_01->SetItemIndex(lists[0]);
  C1_01Change(this);
  C1_02->SetItemIndex(lists[1]);
  C1_03->SetItemIndex(lists[2]);
  C1_04->SetItemIndex(lists[3]);
  C1_05->SetItemIndex(lists[4]);
  C1_06->SetItemIndex(lists[5]);
  C1_06Change(this);
  C1_07->SetItemIndex(lists[6]);
  C1_08->SetItemIndex(lists[7]);
  C1_09->SetItemIndex(lists[8]);
}

std::string TMainForm1::SaveFolder() { return plat::ExcludeTrailingPathDelimiter(C0_02->Path()); }
void TMainForm1::SetSaveFolder(const std::string& folder) { C0_02->SetPath(folder); }
// The number as the field holds it once left (0 to 9999): the scan button
// takes no focus, so a scan or the close may come while a number typed out
// of range still stands in the field. The field then shows the number used.
int TMainForm1::StartNumber() {
  const int typed = C0_05->Value();
  const int held = C0_05->CheckValue(typed);
  if (held != typed) C0_05->SetValue(held);
  return held;
}
void TMainForm1::SetStartNumber(int number) { C0_05->SetValue(number); }

// ---- Title buttons and dragging ----------------------------------------------------------------

void TMainForm1::CButton1Click(plat::TObject*) { Close(); }

void TMainForm1::CButton2Click(plat::TObject*) { SetWindowState(plat::wsMinimized); }

// The user's guide beside the program, opened by the desktop.
void TMainForm1::CButton3Click(plat::TObject*) {
  const std::string guide = plat::IncludeTrailingPathDelimiter(program_directory_) + "Readme.txt";
  const auto result = reinterpret_cast<intptr_t>(
      plat::ShellExecute(Handle(), "OPEN", guide.c_str(), nullptr, nullptr, plat::SW_SHOWNORMAL));
  if (result <= 32) plat::MessageBeep(plat::MB_OK);
}

void TMainForm1::CButton4Click(plat::TObject*) { InfoForm1->ShowModal(); }

plat::RECT TMainForm1::TitleBarOnScreen() { return plat::RECT{Left(), Top(), Left() + Width(), Top() + kFramesTop}; }

// The window has no frame: its client points are its own.
plat::RECT TMainForm1::TitleButtonsOnScreen() {
  const plat::RECT first = CButton3->BoundsRect();
  const plat::RECT last = CButton1->BoundsRect();
  return plat::RECT{Left() + first.left, Top() + first.top, Left() + last.right, Top() + last.bottom};
}

void TMainForm1::Dispatch(plat::TMessage& msg) {
  if (msg.Msg == plat::WM_NCHITTEST) {
    msg.Result = plat::HTCAPTION;
    return;
  }
  if (msg.Msg == kEndForSignal) {
    EndForSignal();
    return;
  }
  plat::TForm::Dispatch(msg);
}

// A termination signal ends the program whatever is open: each dialog or
// message box is closed as its Cancel closes it (the innermost first, each
// closed by its own loop before the next one sees its close), then this
// window as its close button closes it. A control method that opened the
// dialog returns first, so the close is not deferred for ever.
void TMainForm1::EndForSignal() {
  for (plat::HWND modal : plat::ModalLoopWindows()) {
    if (modal != Handle()) plat::PostMessage(modal, plat::WM_CLOSE, 0, 0);
  }
  plat::PostMessage(Handle(), plat::WM_CLOSE, 0, 0);
}

std::string TMainForm1::PreviewFolderPath() {
  if (!preview_folder_) preview_folder_ = std::make_unique<PreviewFolder>();
  return preview_folder_->Path();
}

}  // namespace quorvel_k
