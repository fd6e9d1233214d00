// TPreviewForm1, the preview window: a borderless window of 656 by 530 that
// shows a scanned page in the image edit control, zoomed by a track bar
// from 1 to 200 percent, and copies the whole page or the last rectangle
// dragged on it to the clipboard. Closing only hides it.
#ifndef APP_PREVIEW_WINDOW_PREVIEW_FORM_H_
#define APP_PREVIEW_WINDOW_PREVIEW_FORM_H_

#include <cstdint>

#include "components/color_button.h"
#include "components/dxf_label.h"
#include "components/shadow_label.h"
#include "hosting/vexa_image_edit.h"
#include "plat/forms/comctrls.h"
#include "plat/forms/forms.h"

namespace quorvel_k {

class TPreviewForm1 : public plat::TForm {
 public:
  explicit TPreviewForm1(plat::TComponent* owner);
  ~TPreviewForm1() override;

  components::TdxfLabel* dxfLabel1;  // "ﾌﾟﾚﾋﾞｭｰ"
  TVexaImageEdit* ImageEdit1;
  plat::TTrackBar* TrackBar1;
  components::TShadowLabel* Label2;  // the zoom, "N%"
  components::TdxfColorButton* CButton1;  // ×: close
  components::TdxfColorButton* CButton2;  // preview again
  components::TdxfColorButton* CButton5;  // copy

  void FormCreate(plat::TObject* sender);
  void TrackBar1Change(plat::TObject* sender);
  void ImageEdit1NotifyDraggedRect(plat::TObject* sender, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void ImageEdit1NotifyDraggingRect(plat::TObject* sender, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void ImageEdit1NotifyCancelDrag(plat::TObject* sender);
  void CButton1Click(plat::TObject* sender);
  void CButton2Click(plat::TObject* sender);
  void CButton5Click(plat::TObject* sender);

 protected:
  // Every point of the window that is not a child window drags it.
  void Dispatch(plat::TMessage& msg) override;

 private:
  void MakeComponents();
  void BindHandlers();

  // The last rectangle dragged out, while one is present.
  bool has_rect_ = false;
  int32_t rect_left_ = 0;
  int32_t rect_top_ = 0;
  int32_t rect_right_ = 0;
  int32_t rect_bottom_ = 0;
};

extern TPreviewForm1* PreviewForm1;

}  // namespace quorvel_k

#endif  // APP_PREVIEW_WINDOW_PREVIEW_FORM_H_
