// TAppHint: the current instance, the hint window class it installs, the
// application's hint events it relays, and the pauses it passes through.
// The application holds the relays as std::function values; each relay
// names its instance, so the destructor can take back exactly its own.
#include "components/app_hint.h"

#include "plat/forms/exceptions.h"
#include "plat/messages.h"
#include "plat/user.h"

namespace components {

using plat::Application;

namespace {

TAppHint* g_current = nullptr;

}  // namespace

struct TAppHint::HintRelay {
  TAppHint* hint;
  void operator()(plat::TObject* sender) const { hint->DoHint(sender); }
};

struct TAppHint::ShowHintRelay {
  TAppHint* hint;
  void operator()(std::string& text, bool& can_show, plat::THintInfo& info) const {
    hint->ShowHint(text, can_show, info);
  }
};

TAppHint::TAppHint(plat::TComponent* owner)
    : TComponent(owner),
      brush_(std::make_unique<plat::TBrush>()),
      font_(std::make_unique<plat::TFont>()),
      pen_(std::make_unique<plat::TPen>()) {
  if (!IsRunTime() && g_current != nullptr) {
    plat::MessageBeep(plat::MB_ICONEXCLAMATION);
    throw plat::EComponentError(kOnlyOneAppHint);
  }
  brush_->SetColor(plat::clNavy);
  brush_->SetStyle(plat::bsSolid);
  font_->SetColor(plat::clLime);
  font_->OnChange = [this](plat::TObject*) {
    if (IsRunTime()) RenewHintWindow();
  };
  if (IsRunTime()) RenewHintWindow();
  g_current = this;
}

TAppHint::~TAppHint() {
  font_->OnChange = nullptr;
  if (g_current == this) g_current = nullptr;
  if (Application != nullptr) {
    // Events bound to this instance would call a freed object.
    if (const auto* relay = Application->OnHint.target<HintRelay>(); relay != nullptr && relay->hint == this) {
      Application->OnHint = nullptr;
    }
    if (const auto* relay = Application->OnShowHint.target<ShowHintRelay>(); relay != nullptr && relay->hint == this) {
      Application->OnShowHint = nullptr;
    }
  }
}

TAppHint* TAppHint::Current() { return g_current; }

void TAppHint::RenewHintWindow() {
  plat::HintWindowClass = &plat::MakeHintWindow<THintEx>;
  if (Application == nullptr) return;
  Application->SetShowHint(false);
  Application->SetShowHint(true);
}

void TAppHint::Loaded() {
  TComponent::Loaded();
  if (!IsRunTime()) return;
  RenewHintWindow();
  if (Application == nullptr) return;
  Application->OnHint = HintRelay{this};
  Application->OnShowHint = ShowHintRelay{this};
}

void TAppHint::DoHint(plat::TObject* sender) {
  if (OnHint) OnHint(sender);
}

void TAppHint::ShowHint(std::string& hint, bool& can_show, plat::THintInfo& info) {
  info.HintMaxWidth -= 8;
  if (OnShowHint) OnShowHint(hint, can_show, info);
}

void TAppHint::SetHintStyle(THintStyle style) {
  if (style == hint_style_) return;
  hint_style_ = style;
  if (IsRunTime()) RenewHintWindow();
}

int TAppHint::HintPause() const { return Application != nullptr ? Application->HintPause() : 0; }
int TAppHint::HintHidePause() const { return Application != nullptr ? Application->HintHidePause() : 0; }
int TAppHint::HintShortPause() const { return Application != nullptr ? Application->HintShortPause() : 0; }

void TAppHint::SetHintPause(int ms) {
  if (Application != nullptr) Application->SetHintPause(ms);
}

void TAppHint::SetHintHidePause(int ms) {
  if (Application != nullptr) Application->SetHintHidePause(ms);
}

void TAppHint::SetHintShortPause(int ms) {
  if (Application != nullptr) Application->SetHintShortPause(ms);
}

}  // namespace components
