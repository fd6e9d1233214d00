// The multimedia button: faces by state, the hit test on the face's
// pixels, painting off-screen, and its stored properties.
#include "zlk/mm_button.h"

#include "common/checked_reads.h"
#include "plat/forms/exceptions.h"
#include "zlk/container.h"
#include "zlk/containers.h"

namespace zlk {
namespace {

constexpr int kOldStates = 7;                      // the old formats know states 0 to 6
constexpr int64_t kOldIndicesBytes = 56;           // "ButtonFaceIndices": 7 pairs of int32
constexpr int64_t kNewIndicesBytes = 4 * 2 * kOldStates;
constexpr int64_t kNew2IndicesBytes = 4 * 2 * kZLKButtonStateCount;
constexpr int64_t kColourBytes = 4;
constexpr int kAutoSizeFallback = 20;              // a list that reports no size

// ZLKBmpDrawExt-style flags of the face styles.
uint16_t StyleFlags(TZLKBitmapStyle style) {
  switch (style) {
    case sbCenter: return 0x8;
    case sbStretch: return 0x10;
    case sbTile: return 0x20;
    case sbKeepAspRatio: return 0x610;
    case sbKeepWidth: return 0x210;
    case sbKeepHeight: return 0x410;
    default: return 0;
  }
}

void RequireBytes(plat::TStream& stream, int64_t count, const std::string& name) {
  if (BytesRemaining(stream) < count) {
    throw plat::EReadError("\"" + name + "\" needs " + std::to_string(count) + " bytes");
  }
}

bool BorrowsUpFace(TZLKButtonState state) {
  return state == bsDisabledUp || state == bsMouseOver || state == bsDragOver;
}

}  // namespace

TZLKCustomMMButton::TZLKCustomMMButton(plat::TComponent* owner)
    : TZLKBaseGraphicButton(owner), faces_(this, [this] { Invalidate(); }) {}

void TZLKCustomMMButton::Notification(plat::TComponent* component, plat::TOperation operation) {
  TZLKBaseGraphicButton::Notification(component, operation);
  faces_.ForgetRemoved(component, operation);
}

void TZLKCustomMMButton::SetFace(TZLKButtonState state, TZLKFaceIndex face) {
  face_[static_cast<size_t>(state)] = face;
  Invalidate();
}

void TZLKCustomMMButton::SetButtonFaceStyle(TZLKBitmapStyle style) {
  face_style_ = style;
  Invalidate();
}

int TZLKCustomMMButton::FaceStateFor(TZLKButtonState state) {
  TZLKCustomImageList* list = faces_.ImageList();
  if (list == nullptr) return -1;
  const auto valid = [&](TZLKButtonState s) {
    const TZLKFaceIndex face = Face(s);
    return list->IsValidItem(face.a, face.b);
  };
  if (valid(state)) return static_cast<int>(state);
  if (state == bsUp) return -1;
  const TZLKButtonState lender = BorrowsUpFace(state) ? bsUp : bsDown;
  return valid(lender) ? static_cast<int>(lender) : -1;
}

uint16_t TZLKCustomMMButton::DrawFlags() const {
  uint16_t flags = StyleFlags(face_style_);
  if (!is_quick_draw_) flags |= 4096;
  if (Transparent() || is_force_transparent_) flags |= 0x40;
  return flags;
}

bool TZLKCustomMMButton::VerifyTransparency(int x, int y) {
  if (x < face_rect_.left || y < face_rect_.top || x >= face_rect_.right || y >= face_rect_.bottom) return false;
  const int face_state = FaceStateFor(State());
  if (face_state < 0) return false;
  const TZLKFaceIndex face = face_[static_cast<size_t>(face_state)];
  const plat::POINT in_face{x - face_rect_.left, y - face_rect_.top};
  return faces_.ImageList()->GetColorAtPoint(in_face, face.a, face.b) != face_transparent_color_;
}

void TZLKCustomMMButton::Paint() {
  TZLKCustomImageList* list = faces_.ImageList();
  const int face_state = FaceStateFor(State());
  if (face_style_ == sbAutosize && list != nullptr && face_state >= 0) {
    const TZLKFaceIndex face = face_[static_cast<size_t>(face_state)];
    const int width = list->Dimensions(face.a, 0) > 0 ? list->Dimensions(face.a, 0) : kAutoSizeFallback;
    const int height = list->Dimensions(face.a, 1) > 0 ? list->Dimensions(face.a, 1) : kAutoSizeFallback;
    if (width != Width() || height != Height()) {
      SetBounds(Left(), Top(), width, height);  // repaints at the new size
      return;
    }
  }
  plat::TBitmap off_screen;
  off_screen.SetSize(Width(), Height());
  const plat::RECT client{0, 0, Width(), Height()};
  if (!(Transparent() && BackDrawArea(off_screen.Canvas(), client))) {
    off_screen.Canvas()->Brush()->SetColor(Color());
    off_screen.Canvas()->FillRect(client);
  }
  face_rect_ = plat::RECT{0, 0, 0, 0};
  if (face_state >= 0) {
    const TZLKFaceIndex face = face_[static_cast<size_t>(face_state)];
    list->DrawExt(off_screen.Canvas(), client, face_rect_, face.a, face.b, DrawFlags());
  }
  const std::string caption = Caption();
  if (!caption.empty()) {
    const int shift = ZLKIsDownState(State()) ? caption_down_ : 0;
    plat::TCanvas* canvas = off_screen.Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(plat::TBrushStyle::bsClear);
    const plat::SIZE extent = canvas->TextExtent(caption);
    canvas->TextOut((Width() - extent.cx) / 2 + shift, (Height() - extent.cy) / 2 + shift, caption);
  }
  Canvas()->CopyRect(client, off_screen.Canvas(), client);
}

const std::vector<std::string>& TZLKCustomMMButton::PropertyNames() {
  static const std::vector<std::string> names = {"ButtonFace", "ButtonFaceIndicesNew2", "ButtonFaceTransColNew"};
  return names;
}

void TZLKCustomMMButton::WriteProperty(const std::string& name, plat::TStream& stream) const {
  if (name == "ButtonFace") {
    ZLKWriteGlobalIdent(stream, faces_.ImageList());
  } else if (name == "ButtonFaceIndicesNew2") {
    // The image indexes of states 0 to 7, then the list indexes of states 7 down to 0.
    for (const TZLKFaceIndex& face : face_) WriteInt32(stream, face.b);
    for (auto it = face_.rbegin(); it != face_.rend(); ++it) WriteInt32(stream, it->a);
  } else if (name == "ButtonFaceTransColNew") {
    WriteInt32(stream, static_cast<int32_t>(face_transparent_color_));
  } else {
    throw plat::EPropertyError("Unknown property \"" + name + "\"");
  }
}

void TZLKCustomMMButton::ReadProperty(const std::string& name, plat::TStream& stream) {
  if (name == "ButtonFace") {
    faces_.SetImageList(ZLKReadGlobalIdent(stream));
  } else if (name == "ButtonFaceIndicesNew2") {
    RequireBytes(stream, kNew2IndicesBytes, name);
    for (TZLKFaceIndex& face : face_) face.b = ReadInt32(stream);
    for (auto it = face_.rbegin(); it != face_.rend(); ++it) it->a = ReadInt32(stream);
  } else if (name == "ButtonFaceIndicesNew") {
    RequireBytes(stream, kNewIndicesBytes, name);
    for (int i = 0; i < kOldStates; ++i) face_[static_cast<size_t>(i)].a = ReadInt32(stream);
    for (int i = 0; i < kOldStates; ++i) face_[static_cast<size_t>(i)].b = ReadInt32(stream);
  } else if (name == "ButtonFaceIndices") {
    RequireBytes(stream, kOldIndicesBytes, name);
    for (int i = 0; i < kOldStates; ++i) {
      face_[static_cast<size_t>(i)].a = ReadInt32(stream);
      face_[static_cast<size_t>(i)].b = ReadInt32(stream);
    }
  } else if (name == "ButtonFaceTransColNew" || name == "ButtonFaceTransCol") {
    RequireBytes(stream, kColourBytes, name);
    face_transparent_color_ = static_cast<plat::TColor>(ReadInt32(stream));
  } else {
    throw plat::EPropertyError("Unknown property \"" + name + "\"");
  }
  Invalidate();
}

}  // namespace zlk
