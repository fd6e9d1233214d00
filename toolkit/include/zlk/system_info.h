// Facts about the machine, the system and the running program: frame
// metrics and the caption layout for self-painted captions, memory and disk
// figures, version and locale texts, the program's version resource and the
// processor clock. The system reports itself as the NT family 4.0, drawing
// new-style controls; everything else is true to the machine.
#ifndef ZLK_SYSTEM_INFO_H_
#define ZLK_SYSTEM_INFO_H_

#include <cstdint>
#include <string>

#include "plat/types.h"

namespace plat {
class TStrings;
}

namespace zlk {

// Process-wide system flags, set once by the toolkit's start (zlk::Init).
extern bool ZLKSIWindows95;
extern bool ZLKSIWindows98;
extern bool ZLKSIWindowsNT;
extern bool ZLKSIWindows2000;
extern bool ZLKSIWindowsExtension;
void ZLKSIInitFlags();

// The system draws new-style (three-dimensional) controls; the class
// library keeps no such flag, so the toolkit holds it.
constexpr bool ZLKNewStyleControls = true;

// clang-format off
enum class TZLKInfoType {
  itUser, itWinDir, itCurrentDir32, itCurrentDiskFree32, itCurrentDiskSize32, itSystemDir,
  itReg_Owner32, itReg_Company32, itVersion, itColorDepth, itScreenSaverDelay, itMemSize,
  itFreeSysRes, itFreeGDIRes, itFreeUserRes, itComputerName32, itMajorVerNr32, itBuildNr32,
  itMemLoaded32, itMemFree32, itMemPageFree32, itMemPageTotal32, itMemVirtFree32, itMemVirtTotal32,
  itPlatformID32, itPlatform32, itProcessorCont32, itProcessor32, itTempPath32, itDOSVersion,
  itNumLock, itCapsLock, itScroll, itCurrentDateTime, itProgCompany, itProgName,
  itProgVersion, itProgCopyright, itProgTrademark, itProgDescription, itProgComments, itCPUSpeed,
};
// clang-format on
using enum TZLKInfoType;
constexpr int kZLKInfoTypeCount = 42;

enum class TZLKVersionInfoType { viCompany, viName, viVersion, viCopyright, viTrademark, viDescription, viComments };
using enum TZLKVersionInfoType;

// The caption of an info kind, from the toolkit's text table.
std::string ZLKSIInfoToString(TZLKInfoType kind);
// The version-resource value name of a kind ("CompanyName" ...).
const char* ZLKSIVersionInfoName(TZLKVersionInfoType kind);

// ---- Frame metrics and the caption layout ----

struct TZLKFrameMetrics {
  int caption_height = 0;
  int caption_button_width = 0;
  int caption_button_height = 0;
  int dialog_frame_width = 0;
  int dialog_frame_height = 0;
  int fixed_border_width = 0;
  int fixed_border_height = 0;
  int sizing_frame_width = 0;
  int sizing_frame_height = 0;
  int border_width = 0;  // border + sizing frame - 1
  int border_height = 0;
  int small_caption_height = 0;
  int small_caption_button_width = 0;
  int small_caption_button_height = 0;
  int caption_icon_width = 0;  // the small icon size
  int caption_icon_height = 0;
};
// The system's metrics; without new style the small ones are the normal ones.
TZLKFrameMetrics ZLKSIFrameMetrics(bool is_new_style = ZLKNewStyleControls);

// Flags of ZLKNCCalcDrawingArea's in/out word.
constexpr uint32_t kNCRightToCaption = 1;  // in: the caption ends where the text area ends
constexpr uint32_t kNCIconToCaption = 2;   // in: with an icon area, the caption starts at the text area
constexpr uint32_t kNCSmallCaption = 4;    // out: a tool window's small caption
constexpr uint32_t kNCHasIcon = 8;         // out: an icon area is kept at the left
constexpr uint32_t kNCMinimized = 16;      // out: the window is minimised
constexpr uint32_t kNCFixedBorder = 32;    // in: an old-style window with a fixed border and an icon

// What the caption layout needs to know of a window.
struct TZLKNCWindow {
  plat::DWORD style = 0;
  plat::DWORD ex_style = 0;
  int width = 0;  // window size in pixels
  int height = 0;
  bool is_minimized = false;
};

// The caption bar and the part of it left for the caption text, in window
// coordinates: a pure function of the window, the metrics and the style.
void ZLKNCCalcDrawingAreaOf(const TZLKNCWindow& window, const TZLKFrameMetrics& metrics, bool is_new_style,
                            plat::RECT& caption, plat::RECT& text, uint32_t& flags);
// The same for a live window. False, with both rectangles zeroed, for a
// window that is not valid or not visible.
bool ZLKNCCalcDrawingArea(plat::HWND window, plat::RECT& caption, plat::RECT& text, uint32_t& flags);

// ---- Queries ----

bool ZLKSIStretchBltPossible(plat::HDC dc);
int ZLKSIColorDepth(plat::HDC dc);
int ZLKSIScreenSaverDelay();  // minutes
bool ZLKSINumLock();
bool ZLKSICapsLock();
bool ZLKSIScrollLock();

uint64_t ZLKSIMemTotal();
uint32_t ZLKSIMemLoaded();  // percent in use
uint64_t ZLKSIMemFree();
uint64_t ZLKSIMemPageFree();
uint64_t ZLKSIMemPageTotal();
uint64_t ZLKSIMemVirtFree();
uint64_t ZLKSIMemVirtTotal();

uint32_t ZLKSIMajorVersionNr();
uint32_t ZLKSIMinorVersionNr();
uint32_t ZLKSIBuildNr();
std::string ZLKSIVersionString();  // the service-pack text
std::string ZLKSIVersionStr();     // "major.minor"
// major + minor / 10^(digits of minor): 4.10 gives 4.1.
double ZLKSIVersionNr();
double ZLKSIVersionNrOf(uint32_t major, uint32_t minor);
bool ZLKSIOLDWindowsNT();
uint32_t ZLKSIPlatformID();
std::string ZLKSIPlatformStr();
uint32_t ZLKSIProcessorCount();
std::string ZLKSIProcessorTypeStr();
int ZLKSIFreeSysRes();
int ZLKSIFreeGDIRes();
int ZLKSIFreeUserRes();

struct TZLKDriveInfo {
  plat::UINT type = 0;
  uint32_t sectors_per_cluster = 0;
  uint32_t bytes_per_sector = 0;
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;
};
// The drive's type; the figures only for types above DRIVE_NO_ROOT_DIR.
TZLKDriveInfo ZLKSIDriveInfo(const std::string& root);
void ZLKSIDriveList(plat::TStrings& strings);
std::string ZLKSIDriveTypeStr(plat::UINT type);

std::string ZLKSITempPath();
// A new, empty temporary file (mode 0600, prefix "tmp") made in the
// temporary folder; its name, or "" when none can be made.
std::string ZLKSITempFile();
void ZLKSIEnvironment(plat::TStrings& strings);
std::string ZLKSIWindowsDirectory();
std::string ZLKSISystemDirectory();
std::string ZLKSIRegisteredOwner();
std::string ZLKSIRegisteredCompany();
std::string ZLKSIComputerName();
std::string ZLKSIUserName();
plat::LANGID ZLKSISystemDefaultLanguageID();
std::string ZLKSIGetTimeZone();
int ZLKSIGetTimeZoneBias();  // minutes: UTC = local time + bias
int ZLKSIIconHeight();
int ZLKSIIconWidth();
int ZLKSISmallIconHeight();
int ZLKSISmallIconWidth();
// The shell's system image list, large or small.
plat::HIMAGELIST ZLKSISystemIconListHandle(bool is_large);
// A locale text of the thread's locale; "Hallo" for an item the system does not know.
std::string ZLKGetLocalInfo(plat::DWORD item);

// A value of the program's version resource; "" without one.
std::string ZLKSIVersionInfo(TZLKVersionInfoType kind);
// One line of text for `kind`: byte and version figures divided by
// `divisor` (below 1 it counts as 1), the date and time in `date_format`.
void GetSystemInfoString(TZLKInfoType kind, int divisor, const std::string& date_format, std::string& text);

// The processor clock in MHz: the time-stamp counter timed against the
// real monotonic clock over `sample_ms` (half a second unless told), or
// the clock speed /proc/cpuinfo gives where there is no counter. No
// priority is changed.
double ZLKSIGetCPUSpeed(uint32_t sample_ms = 500);

}  // namespace zlk

#endif  // ZLK_SYSTEM_INFO_H_
