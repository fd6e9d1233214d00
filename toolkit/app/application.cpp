// The application object: construction, application timers, edit mode,
// checker bitmaps, stopwatch and the one-instance helpers. The log writer
// is in application_log.cpp.
#include "zlk/application.h"

#include <algorithm>

#include "common/texts.h"
#include "plat/clock.h"
#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"
#include "plat/forms/forms.h"
#include "plat/forms/sysutils.h"
#include "plat/last_error.h"
#include "plat/modules.h"
#include "plat/sync.h"
#include "plat/user.h"
#include "zlk/ini_ctrl.h"
#include "zlk/timer_pool.h"

namespace zlk {

TZLKApplication* ZLKApplication = nullptr;

namespace {

constexpr int kCheckerSize = 8;
constexpr uint16_t kMaxInterval = 0xFFFF;

// Paints the checker: white where x and y have the same parity, `color` elsewhere.
void PaintChecker(plat::TBitmap& bitmap, plat::TColor color, bool is_fresh) {
  if (is_fresh) bitmap.SetSize(kCheckerSize, kCheckerSize);  // new pixels are white
  plat::TCanvas* canvas = bitmap.Canvas();
  for (int y = 0; y < kCheckerSize; ++y) {
    for (int x = 0; x < kCheckerSize; ++x) {
      if ((x + y) % 2 != 0) canvas->SetPixels(x, y, color);
    }
  }
}

// "p\" for a piece p without its trailing backslash, "" for an empty one.
std::string KeyPiece(const std::string& piece) {
  if (piece.empty()) return {};
  return piece.back() == '\\' ? piece : piece + '\\';
}

}  // namespace

TZLKApplication::TZLKApplication(plat::TComponent* owner) : plat::TComponent(owner) {
  ini_ctrl_ = new TZLKIniCtrl(nullptr);
  // The instance lock is named after the program file. A second process
  // finds it held; the lock goes with a process that dies.
  if (!ComponentState().Contains(plat::csDesigning)) {
    const std::string name = plat::ExtractFileName(ZLKProgramPath());
    mutex_handle_ = plat::CreateMutex(nullptr, FALSE, name.c_str());
    is_prev_running_ = mutex_handle_ != nullptr && plat::GetLastError() == plat::ERROR_ALREADY_EXISTS;
  }
  timer_pool_ = new TZLKTimerPool(nullptr, kPoolMinInterval);
  SetLogName("");
  plat::LARGE_INTEGER frequency;
  if (plat::QueryPerformanceFrequency(&frequency)) timer_frequency_ = frequency.QuadPart;
  if (plat::Screen != nullptr) {
    plat::HCURSOR cursor = plat::LoadCursor(plat::ThisModule(), plat::MAKEINTRESOURCE(kCursorResourceId));
    if (cursor != nullptr) plat::Screen->SetCursors(kCursorIndex, cursor);
  }
}

TZLKApplication::~TZLKApplication() {
  delete ini_ctrl_;
  mono_pattern_.reset();
  pattern_bitmap_.reset();
  delete timer_pool_;
  if (mutex_handle_ != nullptr) plat::CloseHandle(mutex_handle_);
}

// ---- Application timers ---------------------------------------------------------------------

TZLKTimerItem* TZLKApplication::GetTimer(uint16_t ident) const { return timer_pool_->GetTimer(ident); }

uint16_t TZLKApplication::AddTimer(int interval_ms, plat::TNotifyEvent handler) {
  return SlotTimer(interval_ms, -1, true, std::move(handler));
}

uint16_t TZLKApplication::AddTimerExt(int interval_ms, int32_t call_count, bool is_enabled,
                                      plat::TNotifyEvent handler) {
  return SlotTimer(interval_ms, call_count, is_enabled, std::move(handler));
}

int TZLKApplication::FreeTimerSlot() const {
  for (int slot = 1; slot <= kTimerSlots; ++slot) {
    if (!timer_slots_[static_cast<size_t>(slot)]) return slot;
  }
  return 0;
}

uint16_t TZLKApplication::SlotTimer(int interval_ms, int32_t call_count, bool is_enabled, plat::TNotifyEvent handler) {
  const int slot = FreeTimerSlot();
  if (slot == 0) return 0;
  // Periods computed by callers may pass 16 bits: they are cut to the
  // longest period the pool takes rather than wrapped to a short one.
  const int min_interval = timer_pool_->MinInterval();
  const int interval = std::clamp(interval_ms, 0, kMaxInterval - kMaxInterval % min_interval);
  const auto ident = static_cast<uint16_t>(kTimerIdentBase + slot);
  const int index =
      timer_pool_->AddTimerExt(ident, static_cast<uint16_t>(interval), call_count, is_enabled, std::move(handler));
  if (index < 0) return 0;
  timer_slots_[static_cast<size_t>(slot)] = true;
  return ident;
}

void TZLKApplication::RemoveTimer(uint16_t ident) {
  // Only identifiers of the table: anything else would name a slot outside it.
  if (ident <= kTimerIdentBase || ident > kTimerIdentBase + kTimerSlots) return;
  timer_pool_->RemoveTimer(ident);
  timer_slots_[static_cast<size_t>(ident - kTimerIdentBase)] = false;
}

// ---- Modes and paths ------------------------------------------------------------------------

void TZLKApplication::SetEditMode(TZLKEditModes modes) {
  if (modes == edit_mode_) return;
  edit_mode_ = modes;
  if (OnEditModeChange) OnEditModeChange(this);
}

std::string ZLKMakeRegPath(const std::string& company, const std::string& title, const std::string& version) {
  return "Software\\" + KeyPiece(company) + KeyPiece(title.empty() ? ZLKProgramPath() : title) + KeyPiece(version);
}

std::string TZLKApplication::GetDefaultRegPath() const {
  return ZLKMakeRegPath(company_, plat::Application != nullptr ? plat::Application->Title() : std::string(), version_);
}

// ---- Bitmaps --------------------------------------------------------------------------------

plat::TBitmap* TZLKApplication::GetBrushBitmap(plat::TColor color) {
  if (pattern_bitmap_ && color == last_color_) return pattern_bitmap_.get();
  const bool is_fresh = !pattern_bitmap_;
  if (is_fresh) pattern_bitmap_ = std::make_unique<plat::TBitmap>();
  PaintChecker(*pattern_bitmap_, color, is_fresh);
  last_color_ = color;
  return pattern_bitmap_.get();
}

plat::TBitmap* TZLKApplication::GetBitmap() {
  if (!mono_pattern_) {
    mono_pattern_ = std::make_unique<plat::TBitmap>();
    PaintChecker(*mono_pattern_, plat::clBlack, true);
  }
  return mono_pattern_.get();
}

// ---- Stopwatch ------------------------------------------------------------------------------

void TZLKApplication::STWStart() {
  if (is_stopwatch_running_) STWStop();
  start_time_ = plat::GetTickCount();
  end_time_ = 0;
  is_stopwatch_running_ = true;
}

uint32_t TZLKApplication::STWStop() {
  if (!is_stopwatch_running_) return 0;
  end_time_ = plat::GetTickCount();
  is_stopwatch_running_ = false;
  return end_time_ - start_time_;  // modulo 2^32, so a wrap of the tick count is harmless
}

// ---- Shutting down the machine --------------------------------------------------------------

bool TZLKApplication::QuitWindows(TZLKExitCode code) {
  static constexpr const char* kRequests[] = {"shut down", "reboot", "log off"};
  LogWrite(plat::Format(ZLKLoadStr(SQuitRefused), {kRequests[static_cast<int>(code)]}));
  return false;
}

// ---- One-instance helpers -------------------------------------------------------------------

ZLKEOneInstError::ZLKEOneInstError(const std::string& name, int kind)
    : plat::Exception(kind == kSecondInstance ? plat::Format(ZLKLoadStr(SOneInstSecond), {name, name})
                                              : plat::Format(ZLKLoadStr(SOneInstInvalidOwner), {name})) {}

bool ZLKCheckForSameClass(plat::TComponent* owner, const TZLKClassTest& is_of_class, bool /*allow_data_module*/) {
  if (dynamic_cast<plat::TCustomForm*>(owner) == nullptr) return true;
  if (!is_of_class) return false;
  int count = 0;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    if (is_of_class(*owner->Components(i))) ++count;
  }
  return count >= 2;
}

void ZLKRaiseDockError(const plat::TComponent& component, const plat::TComponent& other) {
  ZLKRaise<plat::Exception>(SDockAttached, {component.Name(), other.Name()});
}

}  // namespace zlk
