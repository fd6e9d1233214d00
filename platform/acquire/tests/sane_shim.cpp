// A recording stand-in for libsane.so.1, named through PLAT_SANE_LIBRARY: it
// forwards every call to the real library and notes which thread made it.
// A test may script it further: a frame's sane_read fails with a chosen
// status once a chosen number of its bytes were handed out, a frame's
// sane_start fails, a cancel is answered with a chosen status, or a call
// pauses at a chosen point of a frame while the test acts (its pause
// function runs on the thread that made the call).
// A frame's sane_start may also start a thread of the shim's own that runs
// for a while as a backend's reader thread does before the pipe it fills is
// full; a sane_cancel made while it runs is counted.
// Frames are counted by sane_start calls from 1 since the last SaneShimClear.
#include <dlfcn.h>
#include <sane/sane.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

using PauseFn = void (*)(void* context);

// A call of a frame at which the test acts once.
struct Pause {
  std::string call;      // "sane_start", "sane_get_parameters" or "sane_read"
  int frame = 0;         // 0: none set
  // sane_read: the first read with at least this many of the frame's bytes
  // handed out before it (or, after it, by its end); -1: the read once all
  // announced bytes are out (after it: the read that ends the frame).
  long at_bytes = 0;
  bool is_after = false;  // after the real call returned, before its result goes back
  PauseFn pause = nullptr;
  void* context = nullptr;
};

struct Script {
  int fail_read_frame = 0;  // 0: none
  long fail_read_bytes = 0;
  SANE_Status fail_read_status = SANE_STATUS_GOOD;
  int fail_start_frame = 0;  // 0: none
  SANE_Status fail_start_status = SANE_STATUS_GOOD;
  // Once sane_cancel was called, every sane_read answers with this (GOOD:
  // the real device's answer).
  SANE_Status cancel_answer = SANE_STATUS_GOOD;
  Pause pause;
  int busy_frame = 0;  // 0: none
};

// A thread that stays runnable for a while after its frame started, then
// blocks, as a reader thread does once its pipe is full.
class BusyThread {
 public:
  static constexpr std::chrono::milliseconds kRunning{1500};

  ~BusyThread() { Stop(); }

  void Start() {
    Stop();
    is_running_ = true;
    thread_ = std::thread([this] {
      const auto until = std::chrono::steady_clock::now() + kRunning;
      while (std::chrono::steady_clock::now() < until) {
      }
      is_running_ = false;
    });
  }
  void Stop() {
    if (thread_.joinable()) thread_.join();
  }
  bool IsRunning() const { return is_running_; }

 private:
  std::thread thread_;
  std::atomic<bool> is_running_{false};
};

std::mutex g_mutex;
std::string g_log;
Script g_script;
int g_frame = 0;            // sane_start calls so far
long g_frame_bytes = 0;     // bytes of the current frame handed out
long g_frame_size = 0;      // bytes_per_line x lines of the last parameters
int g_cancels = 0;
int g_cancels_while_busy = 0;  // sane_cancel calls while the busy thread ran
BusyThread g_busy;
bool g_is_cancel_answered = false;  // sane_read now gives the script's cancel answer

void* Real(const char* name) {
  static void* library = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
  return library != nullptr ? dlsym(library, name) : nullptr;
}

void Note(const char* call, const char* detail = "") {
  std::ostringstream line;
  line << call << ' ' << std::hash<std::thread::id>()(std::this_thread::get_id()) << ' ' << detail << '\n';
  std::lock_guard<std::mutex> lock(g_mutex);
  g_log += line.str();
}

template <typename Fn>
Fn Forward(const char* name) {
  return reinterpret_cast<Fn>(Real(name));
}

// The pause function when `call` of the current frame has reached the
// scripted point (it is then taken: each pause runs once), else null.
PauseFn TakePause(const char* call, bool is_after, long bytes, bool is_frame_end, void** context) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Pause& p = g_script.pause;
  if (p.pause == nullptr || p.frame != g_frame || p.is_after != is_after || p.call != call) return nullptr;
  if (p.call == "sane_read" && (p.at_bytes < 0 ? !is_frame_end : bytes < p.at_bytes)) return nullptr;
  const PauseFn pause = p.pause;
  *context = p.context;
  p.pause = nullptr;
  return pause;
}

void PauseIfScripted(const char* call, bool is_after, long bytes = 0, bool is_frame_end = false) {
  void* context = nullptr;
  if (const PauseFn pause = TakePause(call, is_after, bytes, is_frame_end, &context)) pause(context);
}

}  // namespace

extern "C" {

// One line per call: the call's name, the calling thread and, for sane_open, the device.
const char* SaneShimLog() {
  static std::string copy;
  std::lock_guard<std::mutex> lock(g_mutex);
  copy = g_log;
  return copy.c_str();
}

// Forgets the log, the script and the frames counted.
void SaneShimClear() {
  g_busy.Stop();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_log.clear();
  g_script = Script{};
  g_frame = 0;
  g_frame_bytes = 0;
  g_frame_size = 0;
  g_cancels = 0;
  g_cancels_while_busy = 0;
  g_is_cancel_answered = false;
}

// Frame `frame`'s sane_read hands out `bytes` of its bytes, then returns `status`.
void SaneShimFailRead(int frame, long bytes, int status) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_script.fail_read_frame = frame;
  g_script.fail_read_bytes = bytes;
  g_script.fail_read_status = static_cast<SANE_Status>(status);
}

// Frame `frame`'s sane_start returns `status` without asking the device.
void SaneShimFailStart(int frame, int status) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_script.fail_start_frame = frame;
  g_script.fail_start_status = static_cast<SANE_Status>(status);
}

// Once sane_cancel was called, sane_read answers `status`, as a device may
// take a cancel (an early end, an I/O error) instead of SANE_STATUS_CANCELLED.
void SaneShimAnswerCancelWith(int status) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_script.cancel_answer = static_cast<SANE_Status>(status);
}

// Runs `pause(context)` once, when `call` of frame `frame` reaches the point
// (see Pause).
void SaneShimPauseAt(const char* call, int frame, long at_bytes, int is_after, PauseFn pause, void* context) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_script.pause = Pause{call, frame, at_bytes, is_after != 0, pause, context};
}

// Frame `frame`'s sane_start starts the busy thread once the device started.
void SaneShimBusyThreadAt(int frame) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_script.busy_frame = frame;
}

// sane_cancel calls made while the busy thread ran, since the last clear.
int SaneShimCancelsWhileBusy() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_cancels_while_busy;
}

// The bytes of a frame as its last parameters announced them.
long SaneShimFrameBytes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_frame_size;
}

// sane_cancel calls since the last clear.
int SaneShimCancels() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_cancels;
}

SANE_Status sane_init(SANE_Int* version, SANE_Auth_Callback authorize) {
  Note("sane_init");
  return Forward<decltype(&sane_init)>("sane_init")(version, authorize);
}

void sane_exit() {
  Note("sane_exit");
  Forward<decltype(&sane_exit)>("sane_exit")();
}

SANE_Status sane_get_devices(const SANE_Device*** list, SANE_Bool local_only) {
  Note("sane_get_devices");
  return Forward<decltype(&sane_get_devices)>("sane_get_devices")(list, local_only);
}

SANE_Status sane_open(SANE_String_Const name, SANE_Handle* handle) {
  Note("sane_open", name);
  return Forward<decltype(&sane_open)>("sane_open")(name, handle);
}

void sane_close(SANE_Handle handle) {
  Note("sane_close");
  Forward<decltype(&sane_close)>("sane_close")(handle);
}

const SANE_Option_Descriptor* sane_get_option_descriptor(SANE_Handle handle, SANE_Int option) {
  Note("sane_get_option_descriptor");
  return Forward<decltype(&sane_get_option_descriptor)>("sane_get_option_descriptor")(handle, option);
}

SANE_Status sane_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                                SANE_Int* info) {
  Note("sane_control_option");
  return Forward<decltype(&sane_control_option)>("sane_control_option")(handle, option, action, value, info);
}

SANE_Status sane_get_parameters(SANE_Handle handle, SANE_Parameters* parameters) {
  Note("sane_get_parameters");
  PauseIfScripted("sane_get_parameters", false);
  const SANE_Status status = Forward<decltype(&sane_get_parameters)>("sane_get_parameters")(handle, parameters);
  if (status == SANE_STATUS_GOOD && parameters != nullptr) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_frame_size = static_cast<long>(parameters->bytes_per_line) * parameters->lines;
  }
  PauseIfScripted("sane_get_parameters", true);
  return status;
}

SANE_Status sane_start(SANE_Handle handle) {
  Note("sane_start");
  SANE_Status scripted = SANE_STATUS_GOOD;
  bool is_busy_frame = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_frame;
    g_frame_bytes = 0;
    if (g_frame == g_script.fail_start_frame) scripted = g_script.fail_start_status;
    is_busy_frame = g_frame == g_script.busy_frame;
  }
  if (scripted != SANE_STATUS_GOOD) return scripted;
  PauseIfScripted("sane_start", false);
  const SANE_Status status = Forward<decltype(&sane_start)>("sane_start")(handle);
  if (status == SANE_STATUS_GOOD && is_busy_frame) g_busy.Start();
  PauseIfScripted("sane_start", true);
  return status;
}

SANE_Status sane_read(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length) {
  Note("sane_read");
  long before = 0;
  long fail_at = -1;
  bool is_all_out = false;
  SANE_Status fail_status = SANE_STATUS_GOOD;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    before = g_frame_bytes;
    is_all_out = g_frame_size > 0 && before >= g_frame_size;
    if (g_frame == g_script.fail_read_frame) {
      fail_at = g_script.fail_read_bytes;
      fail_status = g_script.fail_read_status;
    }
  }
  if (fail_at >= 0 && before >= fail_at) {
    if (length != nullptr) *length = 0;
    return fail_status;
  }
  if (fail_at >= 0) max_length = static_cast<SANE_Int>(std::min<long>(max_length, fail_at - before));
  PauseIfScripted("sane_read", false, before, is_all_out);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_is_cancel_answered) {
      if (length != nullptr) *length = 0;
      return g_script.cancel_answer;
    }
  }
  const SANE_Status status = Forward<decltype(&sane_read)>("sane_read")(handle, data, max_length, length);
  long after = before;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (status == SANE_STATUS_GOOD && length != nullptr) g_frame_bytes += *length;
    after = g_frame_bytes;
  }
  PauseIfScripted("sane_read", true, after, status != SANE_STATUS_GOOD);
  return status;
}

void sane_cancel(SANE_Handle handle) {
  Note("sane_cancel");
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_cancels;
    if (g_busy.IsRunning()) ++g_cancels_while_busy;
    g_is_cancel_answered = g_script.cancel_answer != SANE_STATUS_GOOD;
  }
  Forward<decltype(&sane_cancel)>("sane_cancel")(handle);
}

}  // extern "C"
