// Many logical timers on one window timer. A TZLKTimerPool runs window
// timer 1 every MinInterval ms on a hidden window of its own; each tick is a
// pass that fires every enabled item whose Ticks divide the pass number.
//
// Handlers may change the pool while it fires: a pass works on a snapshot
// of the items, fires only those still in the pool, and an item removed
// during a pass is freed after the pass, never under its own handler.
#ifndef ZLK_TIMER_POOL_H_
#define ZLK_TIMER_POOL_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "plat/types.h"
#include "zlk/custom_component.h"

namespace zlk {

using TZLKTimerInterval = uint16_t;                                 // milliseconds, 1..65535
enum class TZLKTimerMode { tmGlobalTimer, tmHiTimer, tmThreaded };  // the pool uses the window timer only
using enum TZLKTimerMode;
using TZLKTimerPoolEvent = std::function<void(plat::TObject* sender, uint16_t ident, int32_t counter)>;

class TZLKTimerPool;

class TZLKTimerItem : public plat::TObject {
 public:
  using TList = std::vector<TZLKTimerItem*>;

  // Raises EInvalidOperation "<class>: Invalid Owner or List" without both.
  TZLKTimerItem(TZLKTimerPool* owner, uint16_t ident, TList* list);
  // Disables the item and takes it out of its list.
  ~TZLKTimerItem() override;

  TZLKTimerPool* Owner() const { return owner_; }
  uint16_t Ident() const { return ident_; }
  uint16_t Interval() const { return interval_; }
  // A multiple of the pool's MinInterval (0 means MinInterval); any other
  // value is ignored. Restarts the counter.
  void SetInterval(uint16_t ms);
  // Interval / MinInterval: the item fires on every Ticks-th pass.
  int32_t Ticks() const { return ticks_; }
  // Times fired since the interval or the enabled state last changed.
  int32_t Counter() const { return counter_; }
  // -1 runs without end; n > 0 disables the item after its n-th firing (and
  // sets CallCount to 0, so enabling it again waits for a new CallCount).
  int32_t CallCount() const { return call_count_; }
  void SetCallCount(int32_t count);
  bool Enabled() const { return is_enabled_; }
  // Refused (no change) for true while CallCount is 0.
  void SetEnabled(bool is_enabled);

  // Called with the pool as sender; without it the pool's OnTimer fires.
  plat::TNotifyEvent OnTimer;

  // One firing, when enabled.
  void Timer();

 private:
  TZLKTimerPool* owner_;
  TList* list_;
  uint16_t ident_;
  uint16_t interval_ = 1000;
  int32_t ticks_ = 1;
  int32_t counter_ = 0;
  int32_t call_count_ = -1;
  bool is_enabled_ = true;
};

class TZLKTimerPool : public TZLKCustomComponent {
 public:
  static constexpr TZLKTimerInterval kDefaultMinInterval = 1000;
  static constexpr plat::UINT_PTR kWindowTimerId = 1;

  explicit TZLKTimerPool(plat::TComponent* owner);
  TZLKTimerPool(plat::TComponent* owner, TZLKTimerInterval min_interval);
  ~TZLKTimerPool() override;

  TZLKTimerInterval MinInterval() const { return min_interval_; }
  // Taken only while the pool is loading or designed; ignored at run time.
  void SetMinInterval(TZLKTimerInterval ms);

  // Adds an enabled, unlimited item and restarts the window timer (every
  // item's phase starts again); gives the item's list index. Raises
  // Exception for a duplicate identifier or an interval that is not a
  // multiple of MinInterval, EOutOfResources when no window timer is left.
  int AddTimer(uint16_t ident, uint16_t interval, plat::TNotifyEvent handler);
  int AddTimerExt(uint16_t ident, uint16_t interval, int32_t call_count, bool is_enabled, plat::TNotifyEvent handler);
  // Nothing for an unknown identifier; removing the last item stops the window timer.
  void RemoveTimer(uint16_t ident);
  void ClearTimers();

  TZLKTimerItem* GetTimer(uint16_t ident) const;
  int IndexOf(uint16_t ident) const;
  int GetCount() const { return static_cast<int>(items_.size()); }
  int GetActiveTimers() const;
  bool HasTimerProc() const { return static_cast<bool>(OnTimer); }

  // Whether window timer 1 runs.
  bool Active() const { return is_active_; }
  // The hidden window that receives the ticks; null until first needed.
  plat::HWND WindowHandle() const { return window_; }
  int32_t PassCounter() const { return pass_counter_; }

  // Stops the window timer; with `run` and an enabled item starts it again
  // at MinInterval with the pass counter at 1.
  void UpdateMainTimer(bool run);

  // Fires for items without a handler of their own.
  TZLKTimerPoolEvent OnTimer;

 private:
  friend class TZLKTimerItem;
  static plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wparam, plat::LPARAM lparam);
  void EnsureWindow();
  void StopWindowTimer();
  void Tick();
  void HandleTimers();
  // Out of the list; freed now, or after the pass when a pass runs.
  void Discard(TZLKTimerItem* item);
  void FreeDiscarded();

  TZLKTimerInterval min_interval_ = kDefaultMinInterval;
  TZLKTimerItem::TList items_;
  std::vector<std::unique_ptr<TZLKTimerItem>> discarded_;
  plat::HWND window_ = nullptr;
  int32_t pass_counter_ = 0;
  uint64_t restarts_ = 0;  // counts UpdateMainTimer starts, so a pass sees one made under it
  bool is_active_ = false;
  bool is_in_handler_ = false;
  bool is_updating_ = false;
  // Cleared by the destructor, so a pass learns that a handler freed the pool.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zlk

#endif  // ZLK_TIMER_POOL_H_
