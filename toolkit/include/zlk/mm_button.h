// The multimedia button: a graphic button whose whole face comes from an
// image list, one face per state (a state without one borrows the up or
// the down face), hit only where its face is not transparent. Its stored
// properties are payload functions over streams; the older index formats
// are read, never written.
#ifndef ZLK_MM_BUTTON_H_
#define ZLK_MM_BUTTON_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plat/forms/streams.h"
#include "zlk/button_face.h"
#include "zlk/graphic_button.h"
#include "zlk/graphic_types.h"
#include "zlk/image_list_link.h"

namespace zlk {

class TZLKCustomMMButton : public TZLKBaseGraphicButton {
 public:
  explicit TZLKCustomMMButton(plat::TComponent* owner);

  TZLKCustomImageList* ButtonFaceImageList() const { return faces_.ImageList(); }
  void SetButtonFaceImageList(TZLKCustomImageList* list) { faces_.SetImageList(list); }
  // The face of a state: a = list index, b = image index.
  TZLKFaceIndex Face(TZLKButtonState state) const { return face_[static_cast<size_t>(state)]; }
  void SetFace(TZLKButtonState state, TZLKFaceIndex face);
  // The state whose face a state shows: its own when valid, else bsUp's for
  // bsDisabledUp, bsMouseOver and bsDragOver and bsDown's for the others;
  // -1 for no face at all.
  int FaceStateFor(TZLKButtonState state);
  TZLKBitmapStyle ButtonFaceStyle() const { return face_style_; }
  void SetButtonFaceStyle(TZLKBitmapStyle style);
  int CaptionDown() const { return caption_down_; }
  void SetCaptionDown(int pixels) { caption_down_ = pixels; }
  bool ForceTransparent() const { return is_force_transparent_; }
  void SetForceTransparent(bool is_forced) { is_force_transparent_ = is_forced; }
  bool QuickDraw() const { return is_quick_draw_; }
  void SetQuickDraw(bool is_quick) { is_quick_draw_ = is_quick; }
  plat::TColor FaceTransparentColor() const { return face_transparent_color_; }
  void SetFaceTransparentColor(plat::TColor color) { face_transparent_color_ = color; }

  // Only inside the face, where its colour is not the transparent one.
  bool VerifyTransparency(int x, int y) override;

  // ---- Stored properties ----
  // "ButtonFace", "ButtonFaceIndicesNew2", "ButtonFaceTransColNew".
  static const std::vector<std::string>& PropertyNames();
  void WriteProperty(const std::string& name, plat::TStream& stream) const;
  // Also the old "ButtonFaceIndices", "ButtonFaceIndicesNew" and
  // "ButtonFaceTransCol". A block shorter than its format is refused with
  // EReadError before anything is read; an unknown name raises EPropertyError.
  void ReadProperty(const std::string& name, plat::TStream& stream);

 protected:
  void Paint() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

 private:
  uint16_t DrawFlags() const;

  TZLKImageListLink faces_;
  std::array<TZLKFaceIndex, kZLKButtonStateCount> face_{};
  TZLKBitmapStyle face_style_ = sbNone;
  int caption_down_ = 1;
  bool is_force_transparent_ = true;
  bool is_quick_draw_ = false;
  plat::TColor face_transparent_color_ = plat::clWhite;
  plat::RECT face_rect_{0, 0, 0, 0};
};

}  // namespace zlk

#endif  // ZLK_MM_BUTTON_H_
