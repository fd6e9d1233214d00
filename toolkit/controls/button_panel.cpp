// The button panel: the grid rule, the self-sizing and the click routing.
#include "zlk/button_panel.h"

#include <algorithm>

namespace zlk {
namespace {

struct Grid {
  int columns;
  int rows;
};

// As many columns as whole cells fit (at most `count`, at least one); rows
// from the height, then brought to the fewest that hold every button.
Grid GridFor(int client_width, int client_height, int cell_width, int cell_height, int count) {
  Grid grid{std::max(1, std::min(client_width / cell_width, count)), 1};
  if (grid.columns >= count) return grid;
  grid.rows = client_height / cell_height;
  if (grid.columns == 1 && count < grid.rows) grid.rows = count;
  if (grid.rows <= 0) grid.rows = 1;
  while (grid.columns * grid.rows > count) --grid.rows;
  while (grid.columns * grid.rows < count) ++grid.rows;
  return grid;
}

}  // namespace

TZLKButtonPanel::TZLKButtonPanel(plat::TComponent* owner) : TZLKCustomPanelFill(owner) {
  // The buttons are the panel's own; no caption comes from the name.
  control_style_.Exclude(plat::csAcceptsControls);
  control_style_.Exclude(plat::csSetCaption);
  buttons_ = std::make_unique<TZLKSpecialButtons>(this, true);
  given_width_ = Width();
  given_height_ = Height();
}

void TZLKButtonPanel::SetBounds(int left, int top, int width, int height) {
  if (!is_busy_) {
    given_width_ = width;
    given_height_ = height;
  }
  TZLKCustomPanelFill::SetBounds(left, top, width, height);
}

TZLKButtonPanel::~TZLKButtonPanel() {
  // The buttons go before the panel they stand on, and tell it nothing more.
  buttons_->SetUpdate(false);
  buttons_.reset();
}

void TZLKButtonPanel::SetButtons(const TZLKSpecialButtons* buttons) {
  buttons_->Assign(buttons);
  SetBtnStyle(button_style_);
}

int TZLKButtonPanel::AddButton() { return InsertButton(buttons_->Count()); }

int TZLKButtonPanel::InsertButton(int index) {
  auto* item = static_cast<TZLKSpecialButton*>(buttons_->Insert(index));
  item->Button()->SetStyle(static_cast<int>(button_style_));
  SetBorders();
  return item->Index();
}

void TZLKButtonPanel::SetBtnSize(int which, int size) {
  int& stored = which == kButtonHeight ? button_height_ : button_width_;
  if (size == stored) return;
  stored = size;
  SetBorders();
}

void TZLKButtonPanel::SetBtnStyle(TZLKUserButtonStyle style) {
  button_style_ = style;
  for (int i = 0; i < buttons_->Count(); ++i) buttons_->Items(i)->Button()->SetStyle(static_cast<int>(style));
}

void TZLKButtonPanel::SetBorders() {
  if (is_busy_ || buttons_ == nullptr || ComponentState().Contains(plat::csLoading)) return;
  is_busy_ = true;
  const struct BusyEnd {
    bool& is_busy;
    ~BusyEnd() { is_busy = false; }
  } busy_end{is_busy_};
  const int bevel_width = Bevel()->Ext();
  // The client area the given size has (the window's border, if any, kept).
  plat::RECT client = ClientRect();
  client.right += given_width_ - Width();
  client.bottom += given_height_ - Height();
  if (Bevel()->Mode() != bmWindows) {
    client.left += bevel_width;
    client.top += bevel_width;
    client.right -= bevel_width;
    client.bottom -= bevel_width;
  }
  const int cell_width = std::max(1, button_width_);
  const int cell_height = std::max(1, button_height_);
  const int count = buttons_->Count();
  const Grid grid =
      GridFor(client.right - client.left, client.bottom - client.top, cell_width, cell_height, count);
  SetBounds(Left(), Top(), grid.columns * cell_width + 2 * bevel_width, grid.rows * cell_height + 2 * bevel_width);
  for (int i = 0; i < count; ++i) {
    TZLKSpeedButton* button = buttons_->Items(i)->Button();
    if (button == nullptr) break;
    button->SetBounds(client.left + cell_width * (i % grid.columns),
                      client.top + cell_height * ((i / grid.columns) % grid.rows), cell_width, cell_height);
  }
}

void TZLKButtonPanel::SpecialButtonsChanged() { SetBorders(); }

void TZLKButtonPanel::SpecialButtonClick(TZLKSpeedButton* button, int) {
  if (OnButtonClick) OnButtonClick(this, button, static_cast<int>(button->Tag()));
}

void TZLKButtonPanel::Resize() {
  TZLKCustomPanelFill::Resize();
  SetBorders();
}

void TZLKButtonPanel::Loaded() {
  TZLKCustomPanelFill::Loaded();
  SetBorders();
}

void TZLKButtonPanel::BevelChanged() {
  TZLKCustomPanelFill::BevelChanged();
  SetBorders();
}

}  // namespace zlk
