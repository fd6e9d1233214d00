// The system-information queries: flags, memory, versions, processors,
// drives, folders, names, locale and icons. Nothing is cut to a fixed
// length, and nothing is cached but the start-up flags.
#include "zlk/system_info.h"

#include <vector>

#include "common/texts.h"
#include "plat/file_system.h"
#include "plat/forms/strings.h"
#include "plat/forms/sysutils.h"
#include "plat/gdi.h"
#include "plat/modules.h"
#include "plat/registry.h"
#include "plat/shell.h"
#include "plat/system.h"
#include "plat/user.h"
#include "zlk/paths.h"

namespace zlk {

bool ZLKSIWindows95 = false;
bool ZLKSIWindows98 = false;
bool ZLKSIWindowsNT = false;
bool ZLKSIWindows2000 = false;
bool ZLKSIWindowsExtension = false;

namespace {

constexpr int kFullPercent = 100;

plat::OSVERSIONINFO Version() {
  plat::OSVERSIONINFO info;
  plat::GetVersionEx(&info);
  return info;
}

plat::MEMORYSTATUS Memory() {
  plat::MEMORYSTATUS status;
  plat::GlobalMemoryStatus(&status);
  return status;
}

bool IsToggled(plat::UINT virtual_key) { return (plat::GetKeyState(static_cast<int>(virtual_key)) & 1) != 0; }

// A value under the local machine's "CurrentVersion" key of the system.
std::string CurrentVersionValue(const char* name) {
  const std::string path =
      std::string("\\SOFTWARE\\Microsoft\\") + (ZLKSIWindowsNT ? "Windows NT" : "Windows") + "\\CurrentVersion";
  plat::HKEY key = nullptr;
  if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, path.c_str(), 0, plat::KEY_READ, &key) != plat::ERROR_SUCCESS) {
    return {};
  }
  std::string value;
  if (plat::RegQueryStringValue(key, name, value) != plat::ERROR_SUCCESS) value.clear();
  plat::RegCloseKey(key);
  return value;
}

// The percentage the resource library reports, or 100 where it is absent.
int FreeResources(int kind) {
  using GetFreeResources = int (*)(int);
  plat::HMODULE library = plat::LoadLibrary("RSRC32.DLL");
  if (library == nullptr) return kFullPercent;
  auto get = reinterpret_cast<GetFreeResources>(plat::GetProcAddress(library, "_MyGetFreeSystemResources32@4"));
  const int percent = get != nullptr ? get(kind) : kFullPercent;
  plat::FreeLibrary(library);
  return percent;
}

}  // namespace

void ZLKSIInitFlags() {
  const plat::OSVERSIONINFO info = Version();
  ZLKSIWindows95 = info.dwPlatformId == plat::VER_PLATFORM_WIN32_WINDOWS;
  ZLKSIWindows98 = ZLKSIWindows95 && info.dwMinorVersion > 9;
  ZLKSIWindowsNT = info.dwPlatformId == plat::VER_PLATFORM_WIN32_NT;
  ZLKSIWindows2000 = ZLKSIWindowsNT && info.dwMajorVersion > 4;
  // The NT family always has the extension; the other family is not met here.
  ZLKSIWindowsExtension = ZLKSIWindowsNT;
}

const char* ZLKSIVersionInfoName(TZLKVersionInfoType kind) {
  static constexpr const char* kNames[] = {"CompanyName",    "ProductName",     "ProductVersion", "LegalCopyright",
                                           "LegalTrademark", "FileDescription", "Comments"};
  return kNames[static_cast<size_t>(kind)];
}

bool ZLKSIStretchBltPossible(plat::HDC dc) {
  return (plat::GetDeviceCaps(dc, plat::RASTERCAPS) & plat::RC_STRETCHBLT) != 0;
}

int ZLKSIColorDepth(plat::HDC dc) {
  return plat::GetDeviceCaps(dc, plat::BITSPIXEL) * plat::GetDeviceCaps(dc, plat::PLANES);
}

int ZLKSIScreenSaverDelay() {
  int seconds = 0;
  plat::SystemParametersInfo(plat::SPI_GETSCREENSAVETIMEOUT, 0, &seconds, 0);
  return seconds / 60;
}

bool ZLKSINumLock() { return IsToggled(plat::VK_NUMLOCK); }
bool ZLKSICapsLock() { return IsToggled(plat::VK_CAPITAL); }
bool ZLKSIScrollLock() { return IsToggled(plat::VK_SCROLL); }

uint64_t ZLKSIMemTotal() { return Memory().dwTotalPhys; }
uint32_t ZLKSIMemLoaded() { return Memory().dwMemoryLoad; }
uint64_t ZLKSIMemFree() { return Memory().dwAvailPhys; }
uint64_t ZLKSIMemPageFree() { return Memory().dwAvailPageFile; }
uint64_t ZLKSIMemPageTotal() { return Memory().dwTotalPageFile; }
uint64_t ZLKSIMemVirtFree() { return Memory().dwAvailVirtual; }
uint64_t ZLKSIMemVirtTotal() { return Memory().dwTotalVirtual; }

uint32_t ZLKSIMajorVersionNr() { return Version().dwMajorVersion; }
uint32_t ZLKSIMinorVersionNr() { return Version().dwMinorVersion; }
uint32_t ZLKSIBuildNr() { return Version().dwBuildNumber; }
std::string ZLKSIVersionString() { return Version().szCSDVersion; }

std::string ZLKSIVersionStr() {
  return plat::IntToStr(ZLKSIMajorVersionNr()) + "." + plat::IntToStr(ZLKSIMinorVersionNr());
}

double ZLKSIVersionNr() { return ZLKSIVersionNrOf(ZLKSIMajorVersionNr(), ZLKSIMinorVersionNr()); }

double ZLKSIVersionNrOf(uint32_t major, uint32_t minor) {
  double scale = 10;
  for (uint32_t rest = minor / 10; rest > 0; rest /= 10) scale *= 10;
  return major + minor / scale;
}

bool ZLKSIOLDWindowsNT() { return ZLKSIWindowsNT && ZLKSIMajorVersionNr() < 4; }

uint32_t ZLKSIPlatformID() { return Version().dwPlatformId; }

uint32_t ZLKSIProcessorCount() {
  plat::SYSTEM_INFO info;
  plat::GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

std::string ZLKSIProcessorTypeStr() {
  plat::SYSTEM_INFO info;
  plat::GetSystemInfo(&info);
  switch (info.dwProcessorType) {
    case 386: return "Intel 386";
    case 486: return "Intel 486";
    case plat::PROCESSOR_INTEL_PENTIUM: return "Intel Pentium";
    case 2000:
    case 3000:
    case 4000: return "Mips R" + plat::IntToStr(info.dwProcessorType);
    case 21064: return "Alpha 21064";
    default: return plat::IntToStr(info.dwProcessorType);
  }
}

int ZLKSIFreeSysRes() { return FreeResources(0); }
int ZLKSIFreeGDIRes() { return FreeResources(1); }
int ZLKSIFreeUserRes() { return FreeResources(2); }

TZLKDriveInfo ZLKSIDriveInfo(const std::string& root) {
  TZLKDriveInfo info;
  info.type = plat::GetDriveType(root.c_str());
  if (info.type <= plat::DRIVE_NO_ROOT_DIR) return info;
  plat::DWORD free_clusters = 0;
  plat::DWORD total_clusters = 0;
  plat::DWORD sectors_per_cluster = 0;
  plat::DWORD bytes_per_sector = 0;
  if (plat::GetDiskFreeSpace(root.c_str(), &sectors_per_cluster, &bytes_per_sector, &free_clusters, &total_clusters)) {
    info.sectors_per_cluster = sectors_per_cluster;
    info.bytes_per_sector = bytes_per_sector;
  }
  uint64_t available = 0;
  plat::GetDiskFreeSpaceEx(root.c_str(), &available, &info.total_bytes, &info.free_bytes);
  return info;
}

void ZLKSIDriveList(plat::TStrings& strings) {
  strings.Clear();
  std::string roots;
  plat::GetLogicalDriveStrings(roots);
  size_t start = 0;
  while (start < roots.size()) {
    const size_t end = roots.find('\0', start);
    const size_t stop = end == std::string::npos ? roots.size() : end;
    if (stop > start) strings.Add(roots.substr(start, stop - start));
    start = stop + 1;
  }
}

std::string ZLKSITempPath() {
  std::string path;
  plat::GetTempPath(path);
  return path;
}

std::string ZLKSITempFile() {
  std::string name;
  if (plat::GetTempFileName(ZLKSITempPath().c_str(), "tmp", 0, name) == 0) return {};
  return name;
}

void ZLKSIEnvironment(plat::TStrings& strings) { strings.SetStrings(plat::GetEnvironmentStrings()); }

std::string ZLKSIWindowsDirectory() { return ZLKWindowsDirectory(); }
std::string ZLKSISystemDirectory() { return ZLKSystemDirectory(); }

std::string ZLKSIRegisteredOwner() { return CurrentVersionValue("RegisteredOwner"); }
std::string ZLKSIRegisteredCompany() { return CurrentVersionValue("RegisteredOrganization"); }

std::string ZLKSIComputerName() {
  std::string name;
  return plat::GetComputerName(name) ? name : ZLKLoadStr(SNameUnknown);
}

std::string ZLKSIUserName() {
  std::string name;
  return plat::GetUserName(name) ? name : ZLKLoadStr(SNameUnknown);
}

plat::LANGID ZLKSISystemDefaultLanguageID() { return plat::GetSystemDefaultLangID(); }

std::string ZLKSIGetTimeZone() {
  plat::TIME_ZONE_INFORMATION zone;
  plat::GetTimeZoneInformation(&zone);
  return zone.StandardName;
}

int ZLKSIGetTimeZoneBias() {
  plat::TIME_ZONE_INFORMATION zone;
  plat::GetTimeZoneInformation(&zone);
  return zone.Bias;
}

int ZLKSIIconHeight() { return plat::GetSystemMetrics(plat::SM_CYICON); }
int ZLKSIIconWidth() { return plat::GetSystemMetrics(plat::SM_CXICON); }
int ZLKSISmallIconHeight() { return plat::GetSystemMetrics(plat::SM_CYSMICON); }
int ZLKSISmallIconWidth() { return plat::GetSystemMetrics(plat::SM_CXSMICON); }

plat::HIMAGELIST ZLKSISystemIconListHandle(bool is_large) {
  plat::SHFILEINFO info;
  const plat::UINT size = is_large ? plat::SHGFI_LARGEICON : plat::SHGFI_SMALLICON;
  return reinterpret_cast<plat::HIMAGELIST>(plat::SHGetFileInfo(
      "/", plat::FILE_ATTRIBUTE_DIRECTORY, &info, plat::SHGFI_SYSICONINDEX | plat::SHGFI_USEFILEATTRIBUTES | size));
}

std::string ZLKGetLocalInfo(plat::DWORD item) {
  std::string text;
  if (plat::GetLocaleInfo(plat::GetThreadLocale(), item, text) == 0) return "Hallo";
  return text;
}

}  // namespace zlk
