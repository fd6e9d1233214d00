// Owners of drawing objects for the toolkit's drawing code: every DC, object
// and selection made here is undone on every path, also when drawing raises,
// so a routine leaves no object behind and no object selected.
#ifndef ZLK_COMMON_GDI_SCOPE_H_
#define ZLK_COMMON_GDI_SCOPE_H_

#include <memory>

#include "plat/forms/bitmap.h"
#include "plat/forms/graphics.h"
#include "plat/gdi.h"

namespace zlk {

// A memory DC, deleted at the end of the scope.
class ScopedMemoryDc {
 public:
  ScopedMemoryDc() : dc_(plat::CreateCompatibleDC(nullptr)) {}
  ~ScopedMemoryDc() {
    if (dc_ != nullptr) plat::DeleteDC(dc_);
  }
  ScopedMemoryDc(const ScopedMemoryDc&) = delete;
  ScopedMemoryDc& operator=(const ScopedMemoryDc&) = delete;
  plat::HDC get() const { return dc_; }

 private:
  plat::HDC dc_;
};

// A drawing object (pen, brush, bitmap, region, palette), deleted at the end
// of the scope; it must be deselected by then (ScopedSelect does that).
template <class Handle>
class ScopedObject {
 public:
  explicit ScopedObject(Handle handle = nullptr) : handle_(handle) {}
  ~ScopedObject() { reset(); }
  ScopedObject(const ScopedObject&) = delete;
  ScopedObject& operator=(const ScopedObject&) = delete;
  Handle get() const { return handle_; }
  Handle release() {
    Handle handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void reset(Handle handle = nullptr) {
    if (handle_ != nullptr) plat::DeleteObject(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_;
};

// An object selected into a DC, and the DC's previous one put back at the
// end of the scope.
class ScopedSelect {
 public:
  template <class Handle>
  ScopedSelect(plat::HDC dc, Handle object)
      : dc_(dc), old_(plat::SelectObject(dc, reinterpret_cast<plat::HGDIOBJ>(object))) {}
  ~ScopedSelect() {
    if (old_ != nullptr) plat::SelectObject(dc_, old_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  plat::HDC dc_;
  plat::HGDIOBJ old_;
};

// A palette selected (and realised) into a DC, the previous one put back.
class ScopedPalette {
 public:
  ScopedPalette(plat::HDC dc, plat::HPALETTE palette);
  ~ScopedPalette();
  ScopedPalette(const ScopedPalette&) = delete;
  ScopedPalette& operator=(const ScopedPalette&) = delete;

 private:
  plat::HDC dc_;
  plat::HPALETTE old_ = nullptr;
};

// The text and background colours of a DC, put back at the end of the scope.
class ScopedDcColors {
 public:
  ScopedDcColors(plat::HDC dc, plat::COLORREF text, plat::COLORREF back)
      : dc_(dc), old_text_(plat::SetTextColor(dc, text)), old_back_(plat::SetBkColor(dc, back)) {}
  ~ScopedDcColors() {
    plat::SetTextColor(dc_, old_text_);
    plat::SetBkColor(dc_, old_back_);
  }
  ScopedDcColors(const ScopedDcColors&) = delete;
  ScopedDcColors& operator=(const ScopedDcColors&) = delete;

 private:
  plat::HDC dc_;
  plat::COLORREF old_text_;
  plat::COLORREF old_back_;
};

// A clip region of one rectangle (device coordinates) selected into a DC
// and removed again at the end of the scope, also when drawing raises.
class ScopedClipRect {
 public:
  ScopedClipRect(plat::HDC dc, const plat::RECT& rect) : dc_(dc), region_(plat::CreateRectRgnIndirect(&rect)) {
    plat::SelectClipRgn(dc, region_.get());
  }
  ~ScopedClipRect() { plat::SelectClipRgn(dc_, nullptr); }
  ScopedClipRect(const ScopedClipRect&) = delete;
  ScopedClipRect& operator=(const ScopedClipRect&) = delete;

 private:
  plat::HDC dc_;
  ScopedObject<plat::HRGN> region_;
};

// The RGB value a toolkit colour stands for: system colours resolved, the
// flag bits above the 24 colour bits (0x02000000 of a bitmap's transparent
// colour) dropped.
plat::COLORREF ZLKRgb(plat::TColor color);

// A device-monochrome bitmap (bits 0 black, 1 white) of the size, held by a
// TBitmap. Blits into it give 1 exactly where the source shows the source
// DC's background colour; blits out of it give the target's text colour for
// 0 and its background colour for 1.
std::unique_ptr<plat::TBitmap> ZLKNewMonoBitmap(int width, int height);
void ZLKMakeMonoBitmap(plat::TBitmap& bitmap, int width, int height);
bool ZLKIsDeviceMono(plat::TBitmap& bitmap);

// Fills `rect` of the DC with a solid colour, the DC's brush left as it was.
void ZLKFillSolid(plat::HDC dc, const plat::RECT& rect, plat::COLORREF color);

}  // namespace zlk

#endif  // ZLK_COMMON_GDI_SCOPE_H_
