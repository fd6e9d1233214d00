// The information window: its texts, its picture drawn in code, and the
// desktop opening its addresses.
#include "info_window/info_form.h"

#include "common/window_look.h"
#include "plat/forms/canvas.h"
#include "plat/messages.h"
#include "plat/shell.h"
#include "plat/user.h"

namespace quorvel_k {

TInfoForm1* InfoForm1 = nullptr;

namespace {

constexpr int kClientWidth = 248;
constexpr int kClientHeight = 128;

plat::TLabel* MakeLabel(plat::TForm* form, const char* caption, int left, int top, plat::TColor color) {
  auto* label = new plat::TLabel(form);
  label->SetParent(form);
  label->SetAutoSize(false);
  label->SetBounds(left, top, 192, 16);
  label->SetCaption(caption);
  label->SetTransparent(true);
  label->Font()->SetColor(color);
  return label;
}

// A transparent button over a label: the label shows through, a click opens its address.
plat::TSpeedButton* MakeCover(plat::TForm* form, plat::TLabel* label) {
  auto* button = new plat::TSpeedButton(form);
  button->SetParent(form);
  button->SetBoundsRect(label->BoundsRect());
  button->SetFlat(true);
  button->SetTransparent(true);
  button->SetCursor(plat::crHandPoint);
  return button;
}

// Opens `target` with the desktop's opener; a beep when it cannot be started.
void Open(plat::HWND owner, const char* verb, const char* target) {
  const auto result = reinterpret_cast<intptr_t>(plat::ShellExecute(owner, verb, target, nullptr, nullptr, plat::SW_SHOWNORMAL));
  if (result <= 32) plat::MessageBeep(plat::MB_OK);
}

}  // namespace

TInfoForm1::TInfoForm1(plat::TComponent* owner) : plat::TForm(owner) {
  SetName("InfoForm1");
  SetBorderStyle(plat::bsToolWindow);
  SetCaption("Quorvel! Tandry Ver.1.2");
  SetPosition(plat::poScreenCenter);
  Font()->SetName(kWindowFontFace);
  Font()->SetSize(kWindowFontSize);
  HandleNeeded();  // the client size of a framed window is known once its window is
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);
  MakeComponents();
  DrawPicture();
}

TInfoForm1::~TInfoForm1() {
  if (InfoForm1 == this) InfoForm1 = nullptr;
}

void TInfoForm1::MakeComponents() {
  Image1 = new plat::TImage(this);
  Image1->SetParent(this);
  Image1->SetBounds(8, 8, 32, 32);
  Label1 = MakeLabel(this, "Quorvel! Tandry  batch scanning", 48, 8, plat::clWindowText);
  Label2 = MakeLabel(this, "example.org/quorvel-k", 48, 36, plat::clBlue);
  Label3 = MakeLabel(this, "quorvel-k@example.org", 48, 58, plat::clBlue);
  SpeedButton1 = MakeCover(this, Label2);
  SpeedButton3 = MakeCover(this, Label3);
  SpeedButton2 = new plat::TSpeedButton(this);
  SpeedButton2->SetParent(this);
  SpeedButton2->SetBounds(84, 96, 80, 24);
  SpeedButton2->SetCaption("CLOSE (&X)");
  SpeedButton2->SetHint(" 閉じる");
  SpeedButton2->SetShowHint(true);
  SpeedButton1->OnClick = [this](plat::TObject* sender) { SpeedButton1Click(sender); };
  SpeedButton2->OnClick = [this](plat::TObject* sender) { SpeedButton2Click(sender); };
  SpeedButton3->OnClick = [this](plat::TObject* sender) { SpeedButton3Click(sender); };
}

// A page under a scanner's lid: a grey body, a white sheet, a light bar.
void TInfoForm1::DrawPicture() {
  plat::TCanvas* canvas = Image1->Canvas();
  canvas->Brush()->SetColor(plat::clBtnFace);
  canvas->FillRect(plat::RECT{0, 0, 32, 32});
  canvas->Pen()->SetColor(plat::clBlack);
  canvas->Brush()->SetColor(plat::clGray);
  canvas->RoundRect(1, 12, 31, 28, 6, 6);
  canvas->Brush()->SetColor(plat::clWhite);
  canvas->Rectangle(6, 3, 26, 18);
  canvas->Pen()->SetColor(plat::clLime);
  canvas->MoveTo(4, 20);
  canvas->LineTo(28, 20);
}

void TInfoForm1::SpeedButton1Click(plat::TObject*) { Open(Handle(), "OPEN", kWebAddress); }

void TInfoForm1::SpeedButton2Click(plat::TObject*) { Close(); }

void TInfoForm1::SpeedButton3Click(plat::TObject*) { Open(Handle(), nullptr, kMailAddress); }

}  // namespace quorvel_k
