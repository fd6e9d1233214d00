// The timer pool and its items. The pool's window gets WM_TIMER for timer 1;
// each tick is one pass over a snapshot of the items. The re-entry flag is
// cleared on every path out of a pass, before an exception goes on to the
// application's handler.
#include "zlk/timer_pool.h"

#include <algorithm>
#include <climits>

#include "common/texts.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/forms.h"
#include "plat/modules.h"
#include "plat/user.h"

namespace zlk {

namespace {

constexpr const char* kPoolWindowClass = "TZLKTimerPoolWindow";

// Sets a flag for the life of the guard and clears it on every path.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
};

void RegisterPoolWindowClass(plat::WNDPROC proc) {
  plat::WNDCLASSEX existing;
  if (plat::GetClassInfoEx(plat::ThisModule(), kPoolWindowClass, &existing)) return;
  plat::WNDCLASSEX wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = plat::ThisModule();
  wc.lpszClassName = kPoolWindowClass;
  plat::RegisterClassEx(&wc);
}

}  // namespace

// ---- Items ------------------------------------------------------------------------------------

TZLKTimerItem::TZLKTimerItem(TZLKTimerPool* owner, uint16_t ident, TList* list)
    : owner_(owner), list_(list), ident_(ident) {
  if (owner == nullptr || list == nullptr) {
    ZLKRaise<plat::EInvalidOperation>(SInvalidOwnerOrList, {ClassName()});
  }
  ticks_ = std::max<int32_t>(1, interval_ / owner_->MinInterval());
  list_->push_back(this);
}

TZLKTimerItem::~TZLKTimerItem() {
  is_enabled_ = false;
  OnTimer = nullptr;
  auto found = std::find(list_->begin(), list_->end(), this);
  if (found != list_->end()) list_->erase(found);
}

void TZLKTimerItem::SetInterval(uint16_t ms) {
  if (ms == interval_) return;
  const TZLKTimerInterval min_interval = owner_->MinInterval();
  if (ms == 0) ms = min_interval;
  if (ms % min_interval != 0) return;
  ticks_ = ms / min_interval;
  interval_ = ms;
  counter_ = 0;
}

void TZLKTimerItem::SetCallCount(int32_t count) {
  call_count_ = std::max(count, -1);
  if (call_count_ == 0) SetEnabled(false);
}

void TZLKTimerItem::SetEnabled(bool is_enabled) {
  if (is_enabled == is_enabled_) return;
  if (is_enabled && call_count_ == 0) return;
  is_enabled_ = is_enabled;
  counter_ = 0;
}

void TZLKTimerItem::Timer() {
  if (!is_enabled_) return;
  counter_ = counter_ == INT32_MAX ? 0 : counter_ + 1;
  if (counter_ == call_count_) {
    // Ran out: it still fires this time, and stays off until a new CallCount.
    is_enabled_ = false;
    call_count_ = 0;
  }
  // The handlers run on copies: one may remove this item, and what it
  // removes is freed only after the pass.
  TZLKTimerPool* pool = owner_;
  if (OnTimer) {
    plat::TNotifyEvent handler = OnTimer;
    handler(pool);
  } else if (pool->OnTimer) {
    TZLKTimerPoolEvent handler = pool->OnTimer;
    handler(pool, ident_, counter_);
  }
}

// ---- The pool ---------------------------------------------------------------------------------

TZLKTimerPool::TZLKTimerPool(plat::TComponent* owner) : TZLKCustomComponent(owner) {}

TZLKTimerPool::TZLKTimerPool(plat::TComponent* owner, TZLKTimerInterval min_interval) : TZLKCustomComponent(owner) {
  if (min_interval != 0) min_interval_ = min_interval;
}

TZLKTimerPool::~TZLKTimerPool() {
  *alive_ = false;
  StopWindowTimer();
  while (!items_.empty()) delete items_.back();
  discarded_.clear();
  if (window_ != nullptr) plat::DestroyWindow(window_);
}

void TZLKTimerPool::SetMinInterval(TZLKTimerInterval ms) {
  const plat::TComponentState state = ComponentState();
  if (ms == 0 || !(state.Contains(plat::csLoading) || state.Contains(plat::csDesigning))) return;
  min_interval_ = ms;
}

int TZLKTimerPool::AddTimer(uint16_t ident, uint16_t interval, plat::TNotifyEvent handler) {
  if (IndexOf(ident) >= 0) throw plat::Exception(plat::LoadStr(plat::SListIndexError));
  if (interval < min_interval_ || interval % min_interval_ != 0) ZLKRaise<plat::Exception>(SIntervalNotCompatible);
  auto* item = new TZLKTimerItem(this, ident, &items_);
  item->SetInterval(interval);
  item->OnTimer = std::move(handler);
  UpdateMainTimer(true);
  return IndexOf(ident);
}

int TZLKTimerPool::AddTimerExt(uint16_t ident, uint16_t interval, int32_t call_count, bool is_enabled,
                               plat::TNotifyEvent handler) {
  const int index = AddTimer(ident, interval, std::move(handler));
  TZLKTimerItem* item = items_[static_cast<size_t>(index)];
  item->SetCallCount(call_count);
  item->SetEnabled(is_enabled);
  return index;
}

void TZLKTimerPool::RemoveTimer(uint16_t ident) {
  FlagGuard updating(is_updating_);
  TZLKTimerItem* item = GetTimer(ident);
  if (item == nullptr) return;
  item->SetEnabled(false);
  item->OnTimer = nullptr;
  Discard(item);
  if (items_.empty()) StopWindowTimer();
}

void TZLKTimerPool::ClearTimers() {
  StopWindowTimer();
  while (!items_.empty()) Discard(items_.back());
}

TZLKTimerItem* TZLKTimerPool::GetTimer(uint16_t ident) const {
  const int index = IndexOf(ident);
  return index < 0 ? nullptr : items_[static_cast<size_t>(index)];
}

int TZLKTimerPool::IndexOf(uint16_t ident) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->Ident() == ident) return static_cast<int>(i);
  }
  return -1;
}

int TZLKTimerPool::GetActiveTimers() const {
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const TZLKTimerItem* item) { return item->Enabled(); }));
}

void TZLKTimerPool::UpdateMainTimer(bool run) {
  if (ComponentState().Contains(plat::csDesigning)) return;
  EnsureWindow();
  StopWindowTimer();
  if (!run || GetActiveTimers() == 0) return;
  if (window_ == nullptr || plat::SetTimer(window_, kWindowTimerId, min_interval_, nullptr) == 0) {
    plat::RaiseRes<plat::EOutOfResources>(plat::SNoTimers);
  }
  pass_counter_ = 1;
  ++restarts_;
  is_active_ = true;
}

void TZLKTimerPool::EnsureWindow() {
  if (window_ != nullptr) return;
  RegisterPoolWindowClass(&WndProc);
  window_ = plat::CreateWindowEx(0, kPoolWindowClass, "", 0, 0, 0, 0, 0, plat::HWND_MESSAGE, nullptr,
                                 plat::ThisModule(), nullptr);
  if (window_ != nullptr) plat::SetWindowLongPtr(window_, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(this));
}

void TZLKTimerPool::StopWindowTimer() {
  is_active_ = false;
  if (window_ != nullptr) plat::KillTimer(window_, kWindowTimerId);
}

plat::LRESULT TZLKTimerPool::WndProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wparam, plat::LPARAM lparam) {
  auto* pool = reinterpret_cast<TZLKTimerPool*>(plat::GetWindowLongPtr(hwnd, plat::GWLP_USERDATA));
  if (message == plat::WM_TIMER && wparam == kWindowTimerId && pool != nullptr) {
    pool->Tick();
    return 0;
  }
  return plat::DefWindowProc(hwnd, message, wparam, lparam);
}

void TZLKTimerPool::Tick() {
  if (is_in_handler_) return;  // a handler pumped messages: no nested pass
  const std::shared_ptr<bool> alive = alive_;
  is_in_handler_ = true;
  try {
    HandleTimers();
  } catch (...) {
    // A handler that freed the pool leaves nothing here to touch.
    TZLKTimerPool* sender = *alive ? this : nullptr;
    if (sender != nullptr) {
      // Dropped first, so passes run again even while the message below shows.
      is_in_handler_ = false;
      FreeDiscarded();
    }
    if (plat::Application != nullptr) plat::Application->HandleException(sender);
    return;
  }
  if (!*alive) return;
  is_in_handler_ = false;
  FreeDiscarded();
}

void TZLKTimerPool::HandleTimers() {
  if (is_updating_) return;
  const int32_t pass = pass_counter_;
  const uint64_t restarts = restarts_;
  const std::shared_ptr<bool> alive = alive_;
  const TZLKTimerItem::TList snapshot = items_;
  for (TZLKTimerItem* item : snapshot) {
    // Gone since the pass began (it waits in discarded_ until the pass ends).
    if (std::find(items_.begin(), items_.end(), item) == items_.end()) continue;
    if (item->Enabled() && pass % item->Ticks() == 0) item->Timer();
    if (!*alive) return;
  }
  // An AddTimer in a handler restarted the phases at 1; that count stays.
  if (restarts == restarts_) pass_counter_ = pass == INT32_MAX ? 0 : pass + 1;
}

void TZLKTimerPool::Discard(TZLKTimerItem* item) {
  auto found = std::find(items_.begin(), items_.end(), item);
  if (found != items_.end()) items_.erase(found);
  if (is_in_handler_) {
    discarded_.emplace_back(item);
  } else {
    delete item;
  }
}

void TZLKTimerPool::FreeDiscarded() { discarded_.clear(); }

}  // namespace zlk
