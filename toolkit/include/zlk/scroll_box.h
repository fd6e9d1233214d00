// The toolkit's scroll box: no background of its own, but a transparent box
// passes its parent's background on to its children, repainting it every
// Delta-th scroll step and at the end of a scroll, and paints the corner
// between its two scroll bars from it.
#ifndef ZLK_SCROLL_BOX_H_
#define ZLK_SCROLL_BOX_H_

#include <cstdint>
#include <memory>

#include "plat/forms/forms.h"
#include "zlk/bevel.h"
#include "zlk/custom_control.h"

namespace zlk {

// The scroll box's bevel: the window's own border at first (Windows mode),
// drawn by the box itself.
class TZLKScrollBoxBevel : public TZLKBevel {
 public:
  TZLKScrollBoxBevel() {
    SetSupport(true);
    SetMode(bmWindows);
  }
};

class TZLKCustomScrollBox : public plat::TScrollBox, public TZLKBackgroundSource {
 public:
  explicit TZLKCustomScrollBox(plat::TComponent* owner);
  ~TZLKCustomScrollBox() override;
  TZLKScrollBoxBevel* Bevel() const { return bevel_.get(); }
  // Copies; a changed bevel makes the window again.
  void SetBevel(const TZLKBevel* bevel);

  bool Transparent() const { return is_transparent_; }
  // Clears the opaque style and makes the window again.
  void SetTransparent(bool is_transparent);
  uint8_t Delta() const { return delta_; }
  // A new non-zero value restarts the step count; 0 is ignored.
  void SetDelta(uint8_t delta);
  bool IsCounting() const { return is_counting_; }
  void SetCounting(bool is_counting) { is_counting_ = is_counting; }
  // Transparent over a parent that offers its background.
  bool CheckOptimized();

  bool BackBitmapCheck() override;
  plat::TBitmap* BackBitmap() override;
  plat::POINT BackMapPoint(plat::POINT point) override;
  // Copies the background under `rect` (client coordinates) onto `canvas`.
  bool BackDrawArea(plat::TCanvas* canvas, const plat::RECT& rect);

  plat::TNotifyEvent OnPaint;

 protected:
  void CreateParams(plat::TCreateParams& params) override;
  void Dispatch(plat::TMessage& msg) override;

 private:
  void Scrolled(plat::WORD code);
  void PaintCorner();
  void PaintFromBackground(plat::HDC dc);
  bool ShowsBothBars();

  // The non-client area the bevel takes outside Windows mode.
  void CalcNonClient(plat::RECT& window);
  void PaintBevel();

  std::unique_ptr<TZLKScrollBoxBevel> bevel_;
  bool is_transparent_ = false;
  uint8_t delta_ = 1;
  uint8_t steps_ = 0;
  bool is_counting_ = true;
};

}  // namespace zlk

#endif  // ZLK_SCROLL_BOX_H_
