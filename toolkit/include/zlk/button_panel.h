// A panel that lays its special buttons out in a grid of ButtonWidth x
// ButtonHeight cells, as many columns as fit, and sizes itself around them.
// The grid is reckoned in the size the panel was last given from outside,
// not the size it shrank itself to, so buttons added one by one end as if
// they had come at once. Sizes below 1 count as 1 in the layout, so it
// never divides by zero.
#ifndef ZLK_BUTTON_PANEL_H_
#define ZLK_BUTTON_PANEL_H_

#include <functional>
#include <memory>

#include "zlk/graphic_types.h"
#include "zlk/parent_panel.h"
#include "zlk/special_buttons.h"

namespace zlk {

// Sender is the panel, `send_btn` the clicked button, `btn` its tag (its place).
using TZLKButtonPanelClickEvent = std::function<void(plat::TObject* sender, TZLKSpeedButton* send_btn, int btn)>;

class TZLKButtonPanel : public TZLKCustomPanelFill, public TZLKSpecialButtonHost {
 public:
  // Which size SetBtnSize sets.
  static constexpr int kButtonHeight = 0;
  static constexpr int kButtonWidth = 1;

  explicit TZLKButtonPanel(plat::TComponent* owner);
  ~TZLKButtonPanel() override;

  TZLKSpecialButtons* Buttons() const { return buttons_.get(); }
  // Copies the items of `buttons`.
  void SetButtons(const TZLKSpecialButtons* buttons);
  // A new button at the end (Add) or at `index`; the panel lays out again
  // and the new button's index comes back.
  int AddButton();
  int InsertButton(int index);
  bool GetEmpty() const { return buttons_->Count() == 0; }

  int ButtonHeight() const { return button_height_; }
  void SetButtonHeight(int height) { SetBtnSize(kButtonHeight, height); }
  int ButtonWidth() const { return button_width_; }
  void SetButtonWidth(int width) { SetBtnSize(kButtonWidth, width); }
  // Stores the size; lays out again only when it changed.
  void SetBtnSize(int which, int size);
  TZLKUserButtonStyle ButtonStyle() const { return button_style_; }
  // Stores the style and gives it to every button.
  void SetBtnStyle(TZLKUserButtonStyle style);

  // Places the buttons and sizes the panel around them (not while loading,
  // nor inside itself).
  void SetBorders();
  // The layout is running.
  bool Busy() const { return is_busy_; }
  // Bounds set from outside the layout are the size the grid is reckoned in.
  void SetBounds(int left, int top, int width, int height) override;

  TZLKButtonPanelClickEvent OnButtonClick;

 protected:
  void SpecialButtonsChanged() override;
  void SpecialButtonClick(TZLKSpeedButton* button, int index) override;
  void Resize() override;
  void Loaded() override;
  void BevelChanged() override;

 private:
  std::unique_ptr<TZLKSpecialButtons> buttons_;
  int button_height_ = 20;
  int button_width_ = 20;
  TZLKUserButtonStyle button_style_ = ubsAutoDetect;
  bool is_busy_ = false;
  int given_width_ = 0;
  int given_height_ = 0;
};

}  // namespace zlk

#endif  // ZLK_BUTTON_PANEL_H_
