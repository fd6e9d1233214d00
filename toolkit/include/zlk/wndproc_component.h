// A component that sees the messages of its owner form's window (and, with
// HandleApp, of the application's window) through the class library's
// window-procedure hook tokens: hooks of several components come off in
// any order; while the form's window is being destroyed every message goes
// on to the form untouched, and the form's next window is hooked again.
#ifndef ZLK_WNDPROC_COMPONENT_H_
#define ZLK_WNDPROC_COMPONENT_H_

#include <cstdint>
#include <memory>

#include "plat/forms/controls.h"
#include "zlk/custom_component.h"

namespace zlk {

// The owner form's kind, from its form style at construction.
enum class TZLKFormKind { fkNormal, fkMDIChild, fkMDIFrame };

class TZLKWndProcComponent : public TZLKCustomComponent {
 public:
  explicit TZLKWndProcComponent(plat::TComponent* owner);
  ~TZLKWndProcComponent() override;

  bool Enabled() const { return is_enabled_; }
  void SetEnabled(bool is_enabled);
  bool DesignEnabled() const { return is_design_enabled_; }
  void SetDesignEnabled(bool is_enabled);
  bool HandleApp() const { return is_handle_app_; }
  void SetHandleApp(bool is_handle_app) { is_handle_app_ = is_handle_app; }
  bool HandleMDI() const { return is_handle_mdi_; }
  void SetHandleMDI(bool is_handle_mdi) { is_handle_mdi_ = is_handle_mdi; }
  TZLKFormKind FormKind() const { return form_kind_; }
  bool Hooked() const { return form_token_ != 0; }

  // Hooks the owner's window when enabled, not hooked yet, the owner has a
  // window and (at design time) DesignEnabled is set. A subclass that sets
  // up its own state once hooked overrides it and calls it first.
  virtual void Init();
  // Takes the hooks off (RestoreState first when there were any); the
  // owner's window keeps working.
  void Restore();
  void SilentRemove() { Restore(); }

 protected:
  // A message of the owner form's window; true when answered (in msg.Result).
  virtual bool HookProc(plat::TMessage& msg) { return false; }
  // A message of the application's window (HandleApp).
  virtual bool AppHookProc(plat::TMessage& msg) { return false; }
  // The hook is about to come off: a subclass puts back what Init changed.
  // The base destructor cannot reach an override, so a subclass with one
  // calls Restore in its own destructor.
  virtual void RestoreState() {}
  void Loaded() override;

 private:
  bool FormHook(plat::TMessage& msg);
  plat::TWinControl* OwnerWindow() const;

  bool is_enabled_ = true;
  bool is_design_enabled_ = false;
  bool is_handle_app_ = false;
  bool is_handle_mdi_ = false;
  bool is_destroying_ = false;
  TZLKFormKind form_kind_ = TZLKFormKind::fkNormal;
  plat::TWinControl* hooked_window_ = nullptr;
  std::weak_ptr<void> hooked_window_alive_;  // the owner may be gone before this component
  plat::UINT_PTR form_token_ = 0;
  plat::UINT_PTR app_token_ = 0;
};

}  // namespace zlk

#endif  // ZLK_WNDPROC_COMPONENT_H_
