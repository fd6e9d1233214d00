// The preview window: its components, zoom, copy, the rectangle state fed by
// the image edit control's events, and its position from the settings file.
#include "preview_window/preview_form.h"

#include <initializer_list>
#include <string>

#include "common/window_look.h"
#include "common/window_place.h"
#include "main_window/main_form.h"
#include "main_window/settings_file.h"
#include "plat/messages.h"

namespace quorvel_k {

TPreviewForm1* PreviewForm1 = nullptr;

namespace {

constexpr int kClientWidth = 656;
constexpr int kClientHeight = 530;
constexpr int kZoomMin = 1;
constexpr int kZoomMax = 200;
constexpr int kZoomStart = 100;

}  // namespace

TPreviewForm1::TPreviewForm1(plat::TComponent* owner) : plat::TForm(owner) {
  SetName("PreviewForm1");
  MakeBorderlessWindow(this, "Preview", kClientWidth, kClientHeight);
  MakeComponents();
  BindHandlers();
}

TPreviewForm1::~TPreviewForm1() {
  if (PreviewForm1 == this) PreviewForm1 = nullptr;
}

void TPreviewForm1::MakeComponents() {
  dxfLabel1 = new components::TdxfLabel(this);
  dxfLabel1->SetParent(this);
  dxfLabel1->SetAutoSize(false);
  dxfLabel1->SetBounds(8, 2, 120, 20);
  dxfLabel1->SetCaption("ﾌﾟﾚﾋﾞｭｰ");
  dxfLabel1->SetTransparent(true);
  dxfLabel1->Font()->SetColor(plat::clAqua);
  dxfLabel1->Effect3D()->SetDepth(1);

  ImageEdit1 = new TVexaImageEdit(this);
  ImageEdit1->SetName("ImageEdit1");
  ImageEdit1->SetParent(this);
  ImageEdit1->SetBounds(8, 24, 640, 480);
  ImageEdit1->SetHint(" 変換前の画像");
  ImageEdit1->SetShowHint(true);

  TrackBar1 = new plat::TTrackBar(this);
  TrackBar1->SetParent(this);
  TrackBar1->SetBounds(8, 506, 260, 22);
  TrackBar1->SetMin(kZoomMin);
  TrackBar1->SetMax(kZoomMax);
  TrackBar1->SetPosition(kZoomStart);
  TrackBar1->SetTickStyle(plat::tsNone);
  TrackBar1->SetHint(" 画像の拡大・縮小");
  TrackBar1->SetShowHint(true);

  Label2 = new components::TShadowLabel(this);
  Label2->SetParent(this);
  Label2->SetAutoSize(false);
  Label2->SetBounds(272, 508, 48, 18);
  Label2->SetCaption("100%");
  Label2->SetTransparent(true);
  Label2->SetLayout(plat::tlCenter);
  Label2->Highlight()->SetVisible(false);

  CButton5 = MakeRoundButton(this, {"ｺﾋﾟｰ"}, kButtonFace, plat::clBlack, {488, 509, 564, 525}, " クリップボードコピー");
  CButton2 = MakeRoundButton(this, {"再ﾌﾟﾚﾋﾞｭｰ"}, kButtonFace, plat::clBlack, {572, 509, 648, 525}, " 再スキャンプレビュー");
  CButton1 = MakeRoundButton(this, {"×"}, plat::clGray, plat::clWhite, {620, 4, 648, 18}, " 閉じる");
}

void TPreviewForm1::BindHandlers() {
  const auto notify = [this](void (TPreviewForm1::*handler)(plat::TObject*)) {
    return [this, handler](plat::TObject* sender) { (this->*handler)(sender); };
  };
  OnCreate = notify(&TPreviewForm1::FormCreate);
  TrackBar1->OnChange = notify(&TPreviewForm1::TrackBar1Change);
  CButton1->OnClick = notify(&TPreviewForm1::CButton1Click);
  CButton2->OnClick = notify(&TPreviewForm1::CButton2Click);
  CButton5->OnClick = notify(&TPreviewForm1::CButton5Click);
  ImageEdit1->OnNotifyDraggedRect = [this](plat::TObject* sender, int32_t left, int32_t top, int32_t right,
                                           int32_t bottom) { ImageEdit1NotifyDraggedRect(sender, left, top, right, bottom); };
  ImageEdit1->OnNotifyDraggingRect = [this](plat::TObject* sender, int32_t left, int32_t top, int32_t right,
                                            int32_t bottom) { ImageEdit1NotifyDraggingRect(sender, left, top, right, bottom); };
  ImageEdit1->OnNotifyCancelDrag = notify(&TPreviewForm1::ImageEdit1NotifyCancelDrag);
}

// The position the settings file holds, kept inside the work area; without
// one, beside the main window (both are centred at first, and the larger
// preview would hide the main window whole), and where the screen has no
// room beside it, never over its title bar, or at least not over its title
// buttons: a click meant for × must not land on the preview.
void TPreviewForm1::FormCreate(plat::TObject*) {
  ProgramSettings settings;
  plat::POINT beside{Left(), Top()};
  if (MainForm1 != nullptr) {
    const plat::RECT keep_clear[] = {MainForm1->TitleBarOnScreen(), MainForm1->TitleButtonsOnScreen()};
    beside = PlaceBeside(MainForm1->BoundsRect(), keep_clear, Width(), Height());
  }
  settings.preview_top = beside.y;
  settings.preview_left = beside.x;
  ReadPreviewPosition(SettingsFilePath(), settings);
  const plat::POINT place = PlaceInWorkArea(settings.preview_left, settings.preview_top, Width(), Height());
  SetBounds(place.x, place.y, Width(), Height());
}

void TPreviewForm1::TrackBar1Change(plat::TObject*) {
  const int percent = TrackBar1->Position();
  ImageEdit1->SetZoom(static_cast<int16_t>(percent));
  Label2->SetCaption(std::to_string(percent) + "%");
}

void TPreviewForm1::ImageEdit1NotifyDraggedRect(plat::TObject*, int32_t left, int32_t top, int32_t right,
                                                int32_t bottom) {
  rect_left_ = left;
  rect_top_ = top;
  rect_right_ = right;
  rect_bottom_ = bottom;
  has_rect_ = true;
}

// A new rectangle is being drawn: until it is done, a copy takes the whole image.
void TPreviewForm1::ImageEdit1NotifyDraggingRect(plat::TObject*, int32_t, int32_t, int32_t, int32_t) {
  has_rect_ = false;
}

void TPreviewForm1::ImageEdit1NotifyCancelDrag(plat::TObject*) { has_rect_ = false; }

void TPreviewForm1::CButton1Click(plat::TObject*) {
  Close();
  ImageEdit1->Delete();
}

void TPreviewForm1::CButton2Click(plat::TObject*) { MainForm1->CButton5Click(this); }

// The rectangle as left, top, width and height; (0, 0, 0, 0) copies the whole image.
void TPreviewForm1::CButton5Click(plat::TObject*) {
  if (has_rect_) {
    ImageEdit1->CopyToClipboard(rect_left_, rect_top_, rect_right_ - rect_left_, rect_bottom_ - rect_top_);
  } else {
    ImageEdit1->CopyToClipboard(0, 0, 0, 0);
  }
}

void TPreviewForm1::Dispatch(plat::TMessage& msg) {
  if (msg.Msg == plat::WM_NCHITTEST) {
    msg.Result = plat::HTCAPTION;
    return;
  }
  plat::TForm::Dispatch(msg);
}

}  // namespace quorvel_k
