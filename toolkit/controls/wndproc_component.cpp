// Window-procedure hook components. Each holds its own token, so removing
// one never touches another's hook; from WM_DESTROY to the window's end the
// hook does nothing of its own and every message reaches the form.
#include "zlk/wndproc_component.h"

#include "plat/forms/forms.h"
#include "plat/messages.h"

namespace zlk {

TZLKWndProcComponent::TZLKWndProcComponent(plat::TComponent* owner) : TZLKCustomComponent(owner) {
  if (auto* form = dynamic_cast<plat::TCustomForm*>(owner)) {
    if (form->FormStyle() == plat::fsMDIChild) form_kind_ = TZLKFormKind::fkMDIChild;
    if (form->FormStyle() == plat::fsMDIForm) form_kind_ = TZLKFormKind::fkMDIFrame;
  }
}

TZLKWndProcComponent::~TZLKWndProcComponent() { Restore(); }

plat::TWinControl* TZLKWndProcComponent::OwnerWindow() const { return dynamic_cast<plat::TWinControl*>(Owner()); }

void TZLKWndProcComponent::SetEnabled(bool is_enabled) {
  if (is_enabled == is_enabled_) return;
  is_enabled_ = is_enabled;
  if (is_enabled_) {
    Init();
  } else {
    Restore();
  }
}

void TZLKWndProcComponent::SetDesignEnabled(bool is_enabled) {
  if (is_enabled == is_design_enabled_) return;
  is_design_enabled_ = is_enabled;
  if (!ComponentState().Contains(plat::csDesigning)) return;
  if (is_design_enabled_) {
    Init();
  } else {
    Restore();
  }
}

void TZLKWndProcComponent::Loaded() {
  TZLKCustomComponent::Loaded();
  Init();
}

void TZLKWndProcComponent::Init() {
  plat::TWinControl* window = OwnerWindow();
  if (!is_enabled_ || Hooked() || window == nullptr || !window->HandleAllocated()) return;
  if (ComponentState().Contains(plat::csDesigning) && !is_design_enabled_) return;
  is_destroying_ = false;
  hooked_window_ = window;
  hooked_window_alive_ = window->AliveToken();
  form_token_ = window->AddWindowProcHook([this](plat::TMessage& msg) { return FormHook(msg); });
  if (is_handle_app_ && plat::Application != nullptr) {
    app_token_ = plat::Application->HookMainWindow([this](plat::TMessage& msg) { return AppHookProc(msg); });
  }
}

bool TZLKWndProcComponent::FormHook(plat::TMessage& msg) {
  if (msg.Msg == plat::WM_NCDESTROY) {
    // The window's last message: the form keeps this hook for its next
    // window, where it works again.
    is_destroying_ = false;
    return false;
  }
  if (is_destroying_) return false;
  if (msg.Msg == plat::WM_DESTROY) {
    is_destroying_ = true;
    return false;
  }
  return HookProc(msg);
}

void TZLKWndProcComponent::Restore() {
  if (Hooked()) RestoreState();
  if (form_token_ != 0 && !hooked_window_alive_.expired()) hooked_window_->RemoveWindowProcHook(form_token_);
  if (app_token_ != 0 && plat::Application != nullptr) plat::Application->UnhookMainWindow(app_token_);
  hooked_window_ = nullptr;
  form_token_ = 0;
  app_token_ = 0;
  is_destroying_ = false;
}

}  // namespace zlk
