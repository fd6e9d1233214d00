// What the acquisition tests share: pictures decoded from our packed bitmaps
// and from the oracles' files, the notifications a run delivered, and SANE
// test configurations written for one test.
#ifndef PLATFORM_ACQUIRE_TESTS_ACQUIRE_TEST_SUPPORT_H_
#define PLATFORM_ACQUIRE_TESTS_ACQUIRE_TEST_SUPPORT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plat/acquire/acquire_notify.h"
#include "plat/types.h"

namespace plat::acquire::test {

// Pixels as 0x00RRGGBB, top-down.
struct Picture {
  int width = 0;
  int height = 0;
  int bit_count = 0;  // of the packed bitmap it came from (0 for other sources)
  int32_t x_ppm = 0;
  int32_t y_ppm = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const Picture& other) const {
    return width == other.width && height == other.height && pixels == other.pixels;
  }
};

// A packed bitmap of 1, 8 or 24 bits (asserts on anything else).
Picture DecodePackedBitmap(HGLOBAL block);
// A PBM, PGM or PPM file (binary); 16-bit samples are cut to their high byte,
// PBM's 1 is black. An empty picture when the file cannot be read. scanimage
// writes the device's padding pixels of each line too: `padding_px` skips them.
Picture ReadPnm(const std::string& path, int padding_px = 0);
// Runs a command through the shell; its exit status.
int RunCommand(const std::string& command);
// Peak signal-to-noise ratio over the three channels, in dB.
double Psnr(const Picture& a, const Picture& b);

// One delivered notification: the record and, for status 1, its picture.
struct Delivery {
  AcquireNotifyRecord record;
  Picture picture;
  uint16_t id = 0;
};

// Collects what is delivered by callback (mode 2) and by window message
// (mode 1, to a window made by MakeWindow); `during` runs inside each
// notification after it was recorded.
class Collector {
 public:
  Collector();
  ~Collector();
  static int32_t Callback(uint16_t id, AcquireNotifyRecord* record);
  HWND MakeWindow();
  std::vector<Delivery> deliveries;
  std::function<void(const Delivery&)> during;
  static Collector* current;

 private:
  HWND window_ = nullptr;
};

// SANE reads SANE_CONFIG_DIR once per process, so a test program that needs
// several configurations rewrites one folder of its own (in the build tree):
// the project's test.conf plus `lines` (later keys win); without the test
// backend no device is configured at all. Takes effect at the next sane_init.
void UseSaneConfig(const std::vector<std::string>& lines, bool has_test_backend = true);

// SANE's statuses by their numbers, for scripting the stand-in library
// below (SANE's header stays inside the platform's scanner code). 12 and 13
// are reserved by SANE's header for later versions; newer backends give them.
enum SaneStatusCode : int {
  kSaneGood = 0,
  kSaneUnsupported = 1,
  kSaneCancelled = 2,
  kSaneDeviceBusy = 3,
  kSaneInval = 4,
  kSaneEof = 5,
  kSaneJammed = 6,
  kSaneNoDocs = 7,
  kSaneCoverOpen = 8,
  kSaneIoError = 9,
  kSaneNoMem = 10,
  kSaneAccessDenied = 11,
  kSaneWarmingUp = 12,
  kSaneHwLocked = 13,
};

// The stand-in SANE library (tests/sane_shim.cpp) for the scanner library of
// this process while the object lives: it records every call, and a test may
// script a device fault or a pause at a point of a frame. Frames count from 1
// (sane_start calls) since the object was made.
class SaneShim {
 public:
  using PauseFn = void (*)(void* context);
  SaneShim();
  ~SaneShim();
  SaneShim(const SaneShim&) = delete;
  SaneShim& operator=(const SaneShim&) = delete;

  bool Loaded() const { return loaded_; }
  // One line per call: its name, the calling thread, for sane_open the device.
  std::string Log() const;
  // Forgets the log, the script and the frames counted.
  void Clear();
  // Frame `frame`'s sane_read hands out `bytes` of its bytes, then returns `status`.
  void FailRead(int frame, long bytes, int status);
  // Frame `frame`'s sane_start returns `status` without asking the device.
  void FailStart(int frame, int status);
  // Once sane_cancel was called, sane_read answers `status`, as a device may
  // take a cancel (an early end, an I/O error) instead of a cancelled status.
  void AnswerCancelWith(int status);
  // Runs `pause(context)` once on the calling thread when `call`
  // ("sane_start", "sane_get_parameters", "sane_read") of frame `frame`
  // reaches the point: before it, or after the device answered. For
  // sane_read, the first read with at least `at_bytes` of the frame handed
  // out before it (after: by its end); -1 the read once every announced byte
  // is out (after: the read that ended the frame).
  void PauseAt(const char* call, int frame, long at_bytes, bool is_after, PauseFn pause, void* context);
  // Frame `frame`'s sane_start starts a thread that runs for a while (1.5 s)
  // and then blocks, as a backend's reader thread does until its pipe is full.
  void BusyThreadAt(int frame);
  // sane_cancel calls made while that thread ran.
  int CancelsWhileBusy() const;
  // The bytes of a frame as the device's last parameters announced them.
  long FrameBytes() const;
  // sane_cancel calls so far.
  int Cancels() const;

 private:
  void* handle_ = nullptr;
  bool loaded_ = false;
};

}  // namespace plat::acquire::test

#endif  // PLATFORM_ACQUIRE_TESTS_ACQUIRE_TEST_SUPPORT_H_
