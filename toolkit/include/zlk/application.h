// The toolkit's application object: one per process, ZLKApplication,
// made by zlk::Init() and freed by the outermost zlk::Shutdown(). It tells
// whether another instance of the program runs, lends application timers
// (identifiers 0xFD01-0xFDFA) from its timer pool, holds the keyboard edit
// mode the toolkit's edits share, writes the log file, and keeps an 8x8
// checker brush bitmap and a stopwatch.
#ifndef ZLK_APPLICATION_H_
#define ZLK_APPLICATION_H_

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "plat/forms/component.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/graphics.h"
#include "plat/types.h"
#include "zlk/paths.h"

namespace plat {
class TBitmap;
}

namespace zlk {

class TZLKIniCtrl;
class TZLKTimerPool;
class TZLKTimerItem;

enum class TZLKApplicationOption {
  aoAutoRealizePalette,
  aoMouseCtrlActive,
  aoLogAlwaysClear,
  aoLogException,
  aoLogHeader,
  aoLogNr,
  aoLogTime,
  aoLogDate,
};
using enum TZLKApplicationOption;
using TZLKApplicationOptions = plat::TSet<TZLKApplicationOption>;

enum class TZLKEditMode { emInsert, emShift, emCtrl, emAlt, emCaps, emNum, emScroll };
using enum TZLKEditMode;
using TZLKEditModes = plat::TSet<TZLKEditMode>;

enum class TZLKExitCode { ecQuit, ecReboot, ecRestart };
using enum TZLKExitCode;
enum class TZLKLogAction { laNone, laClearLog, laBackupLog };
using enum TZLKLogAction;

using TZLKExceptionEvent = std::function<void(plat::TObject* sender, const std::exception& e, bool& cancel)>;
// Adds the caller's own lines to a new log's header.
using TZLKOnHeaderWrite = std::function<void(plat::TObject* sender, std::vector<std::string>& lines)>;
using TZLKMaxLogSizeEvent = std::function<void(plat::TObject* sender, const std::string& log_name, bool& cancel)>;

class TZLKApplication : public plat::TComponent {
 public:
  static constexpr uint16_t kTimerIdentBase = 0xFD00;
  static constexpr int kTimerSlots = 250;
  static constexpr uint16_t kPoolMinInterval = 50;
  static constexpr int kCursorResourceId = 16548;
  static constexpr int kCursorIndex = -255;
  static constexpr plat::TColor kNoColor = 0x1FFFFFFF;  // matches no colour
  static constexpr int kLogSizeCheckFloor = 100;        // limits up to this mean none

  explicit TZLKApplication(plat::TComponent* owner);
  ~TZLKApplication() override;

  // Another instance of the program held the instance lock when this one started.
  bool IsPrevRunning() const { return is_prev_running_; }

  // ---- Application timers ----
  TZLKTimerPool* TimerPool() const { return timer_pool_; }
  TZLKTimerItem* GetTimer(uint16_t ident) const;
  // Adds a timer on the lowest free slot i and gives 0xFD00 + i; 0 when all
  // 250 slots are taken. The interval must be a multiple of 50 (the pool
  // raises otherwise); one above 65535 is cut to the largest such multiple.
  uint16_t AddTimer(int interval_ms, plat::TNotifyEvent handler);
  uint16_t AddTimerExt(int interval_ms, int32_t call_count, bool is_enabled, plat::TNotifyEvent handler);
  // Frees the timer of an identifier AddTimer gave; any other value is ignored.
  void RemoveTimer(uint16_t ident);

  // ---- Settings, modes and small parts ----
  TZLKIniCtrl* IniCtrl() const { return ini_ctrl_; }
  TZLKEditModes EditMode() const { return edit_mode_; }
  void SetEditMode(TZLKEditModes modes);
  uint8_t EffectDelay() const { return effect_delay_; }
  void SetEffectDelay(uint8_t delay) { effect_delay_ = delay; }
  TZLKApplicationOptions Options() const { return options_; }
  void SetOptions(TZLKApplicationOptions options) { options_ = options; }
  uint32_t MsgBoxStyle() const { return msg_box_style_; }
  void SetMsgBoxStyle(uint32_t style) { msg_box_style_ = style; }
  const std::string& Company() const { return company_; }
  void SetCompany(const std::string& company) { company_ = company; }
  const std::string& Version() const { return version_; }
  void SetVersion(const std::string& version) { version_ = version; }
  // ZLKMakeRegPath of Company, the class library's application title and Version.
  std::string GetDefaultRegPath() const;

  // ---- Log file ----
  const std::string& Mask() const { return mask_; }
  void SetMask(const std::string& mask) { mask_ = mask; }
  TZLKPathPrefix LogPrefix() const { return log_prefix_; }
  void SetLogPrefix(TZLKPathPrefix prefix);
  const std::string& LogName() const { return log_name_; }
  // "" gives "<program>.LOG"; a name without extension gets ".LOG". Unless
  // the prefix is ppFixed, the file goes to the prefix's folder.
  void SetLogName(const std::string& name);
  int32_t LogMaxSize() const { return log_max_size_; }
  void SetLogMaxSize(int32_t bytes) { log_max_size_ = bytes; }
  TZLKLogAction LogAction() const { return log_action_; }
  void SetLogAction(TZLKLogAction action) { log_action_ = action; }
  int32_t Counter() const { return counter_; }
  bool LogUpdated() const { return is_log_updated_; }
  // One line or command ("#Header", "#Line", "#CR") into the log. Never
  // raises and never handles messages; a log that cannot be opened gets nothing.
  void LogWrite(const std::string& text);
  // The exception being handled now (call it inside a catch), as one line.
  void LogException(plat::TObject* sender);
  // OnException, then (unless cancelled) the log line with aoLogException
  // and the class library's display of the exception.
  void HandleException(plat::TObject* sender, const std::exception& e);

  // Never logs off, shuts down or reboots: there is no exit request to
  // make. Writes a log line and gives false.
  bool QuitWindows(TZLKExitCode code);

  // ---- Bitmaps ----
  // The 8x8 checker of white and `color` (pixels with one odd and one even
  // coordinate take the colour); cached while the colour stays the same.
  plat::TBitmap* GetBrushBitmap(plat::TColor color);
  // The checker for black, made once.
  plat::TBitmap* GetBitmap();

  // ---- Stopwatch ----
  void STWStart();
  // Milliseconds since STWStart; 0 when the stopwatch does not run.
  uint32_t STWStop();
  bool STWRunning() const { return is_stopwatch_running_; }
  double GetTimerFrequency() const { return static_cast<double>(timer_frequency_); }

  TZLKExceptionEvent OnException;
  TZLKOnHeaderWrite OnHeaderWrite;
  TZLKMaxLogSizeEvent OnMaxLogSize;
  plat::TNotifyEvent OnEditModeChange;

 private:
  // The header lines of a new log.
  std::vector<std::string> HeaderLines();
  // What the size limit asks for: write nothing, start a new file, or append.
  enum class SizeVerdict { kSkip, kNewFile, kAppend };
  SizeVerdict CheckLogSize();
  int FreeTimerSlot() const;
  uint16_t SlotTimer(int interval_ms, int32_t call_count, bool is_enabled, plat::TNotifyEvent handler);

  TZLKIniCtrl* ini_ctrl_ = nullptr;
  TZLKTimerPool* timer_pool_ = nullptr;
  std::array<bool, kTimerSlots + 1> timer_slots_{};  // slot i (1..250) marks 0xFD00 + i in use
  TZLKEditModes edit_mode_{emInsert};
  uint8_t effect_delay_ = 3;
  TZLKApplicationOptions options_{aoMouseCtrlActive, aoLogAlwaysClear, aoLogHeader, aoLogNr};
  uint32_t msg_box_style_ = 0;
  std::string company_;
  std::string version_;

  std::string mask_ = "#tdl";
  TZLKPathPrefix log_prefix_ = ppProgram;
  std::string log_name_;
  int32_t log_max_size_ = -1;
  bool is_log_updated_ = false;
  int32_t counter_ = 0;
  TZLKLogAction log_action_ = laNone;

  plat::TColor last_color_ = kNoColor;
  std::unique_ptr<plat::TBitmap> pattern_bitmap_;
  std::unique_ptr<plat::TBitmap> mono_pattern_;

  uint32_t start_time_ = 0;
  uint32_t end_time_ = 0;
  bool is_stopwatch_running_ = false;
  int64_t timer_frequency_ = 0;

  plat::HANDLE mutex_handle_ = nullptr;
  bool is_prev_running_ = false;
};

// "Software\Company\Title\Version\", each piece given its trailing "\" and
// empty pieces left out; the program's path stands in for an empty title.
std::string ZLKMakeRegPath(const std::string& company, const std::string& title, const std::string& version);

// The process's application object between zlk::Init() and zlk::Shutdown().
extern TZLKApplication* ZLKApplication;

// Raised by components that may exist only once on a form.
class ZLKEOneInstError : public plat::Exception {
 public:
  enum Kind { kInvalidOwner = 0, kSecondInstance = 1 };
  ZLKEOneInstError(const std::string& name, int kind);
};

// True (a fault) when `owner` is not a form, or holds two or more
// components that `is_of_class` accepts; false for no class test. The class
// library has no data modules, so a form is needed whatever
// `allow_data_module` says.
using TZLKClassTest = std::function<bool(const plat::TComponent& component)>;
bool ZLKCheckForSameClass(plat::TComponent* owner, const TZLKClassTest& is_of_class, bool allow_data_module);
template <class T>
bool ZLKCheckForSameClass(plat::TComponent* owner, bool allow_data_module) {
  return ZLKCheckForSameClass(
      owner, [](const plat::TComponent& c) { return dynamic_cast<const T*>(&c) != nullptr; }, allow_data_module);
}

// Raises Exception: one dock label or button per control.
[[noreturn]] void ZLKRaiseDockError(const plat::TComponent& component, const plat::TComponent& other);

}  // namespace zlk

#endif  // ZLK_APPLICATION_H_
