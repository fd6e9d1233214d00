// Texts of system information: captions, platform and drive names, the
// program's version resource, the one-line answers of GetSystemInfoString
// and the processor clock.
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define ZLK_HAS_TIME_STAMP_COUNTER 1
#endif

#include "common/texts.h"
#include "plat/file_system.h"
#include "plat/forms/dates.h"
#include "plat/forms/sysutils.h"
#include "plat/modules.h"
#include "plat/system.h"
#include "plat/user.h"
#include "plat/version_info.h"
#include "zlk/system_info.h"

namespace zlk {

namespace {

constexpr const char* kDefaultStringTable = "\\StringFileInfo\\040904E4\\";

// The prefix of the string table named by the block's translation value.
std::string StringTablePrefix(const std::vector<plat::BYTE>& block) {
  const void* value = nullptr;
  plat::UINT length = 0;
  if (!plat::VerQueryValue(block, "\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    return kDefaultStringTable;
  }
  const auto* bytes = static_cast<const plat::BYTE*>(value);
  const int language = bytes[0] | bytes[1] << 8;
  const int code_page = bytes[2] | bytes[3] << 8;
  return "\\StringFileInfo\\" + plat::IntToHex(language, 4) + plat::IntToHex(code_page, 4) + "\\";
}

// Whole numbers divided by the divisor.
std::string Divided(uint64_t value, int divisor) { return plat::IntToStr(static_cast<int64_t>(value / divisor)); }

std::string OnOff(bool is_on) { return is_on ? "On" : "Off"; }

std::string CurrentFolder() {
  std::string folder;
  plat::GetCurrentDirectory(folder);
  return folder;
}

int ScreenColorDepth() {
  plat::HDC screen = plat::GetDC(nullptr);
  const int depth = ZLKSIColorDepth(screen);
  plat::ReleaseDC(nullptr, screen);
  return depth;
}

// The clock speed /proc/cpuinfo gives for the first processor, in MHz; 0 when none.
double CpuInfoMegahertz() {
  std::ifstream cpu_info("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpu_info, line)) {
    if (line.rfind("cpu MHz", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon != std::string::npos) return plat::StrToFloatDef(plat::Trim(line.substr(colon + 1)), 0);
  }
  return 0;
}

}  // namespace

std::string ZLKSIInfoToString(TZLKInfoType kind) { return ZLKLoadStr(SInfoCaptionFirst + static_cast<int>(kind)); }

std::string ZLKSIPlatformStr() {
  switch (ZLKSIPlatformID()) {
    case plat::VER_PLATFORM_WIN32s: return "Win32s";
    case plat::VER_PLATFORM_WIN32_WINDOWS: return "Windows 95";
    case plat::VER_PLATFORM_WIN32_NT: return "Windows NT";
    default: return ZLKLoadStr(SPlatformUnknown);
  }
}

std::string ZLKSIDriveTypeStr(plat::UINT type) {
  const bool is_known = type >= plat::DRIVE_NO_ROOT_DIR && type <= plat::DRIVE_RAMDISK;
  return ZLKLoadStr(SDriveTypeFirst + (is_known ? static_cast<int>(type) : 0));
}

std::string ZLKSIVersionInfo(TZLKVersionInfoType kind) {
  std::string program;
  plat::GetModuleFileName(nullptr, program);
  plat::DWORD handle = 0;
  if (plat::GetFileVersionInfoSize(program.c_str(), &handle) == 0) return {};
  std::vector<plat::BYTE> block;
  if (!plat::GetFileVersionInfo(program.c_str(), handle, block)) return {};
  const std::string name = StringTablePrefix(block) + ZLKSIVersionInfoName(kind);
  const void* value = nullptr;
  plat::UINT length = 0;
  if (!plat::VerQueryValue(block, name.c_str(), &value, &length) || length == 0) return {};
  return std::string(static_cast<const char*>(value), length - 1);
}

void GetSystemInfoString(TZLKInfoType kind, int divisor, const std::string& date_format, std::string& text) {
  // A divisor below 1 would divide by zero or flip signs: it counts as 1.
  if (divisor < 1) divisor = 1;
  switch (kind) {
    case itUser: text = ZLKSIUserName(); break;
    case itWinDir: text = ZLKSIWindowsDirectory(); break;
    case itCurrentDir32: text = CurrentFolder(); break;
    case itCurrentDiskFree32: text = Divided(ZLKSIDriveInfo(CurrentFolder()).free_bytes, divisor); break;
    case itCurrentDiskSize32: text = Divided(ZLKSIDriveInfo(CurrentFolder()).total_bytes, divisor); break;
    case itSystemDir: text = ZLKSISystemDirectory(); break;
    case itReg_Owner32: text = ZLKSIRegisteredOwner(); break;
    case itReg_Company32: text = ZLKSIRegisteredCompany(); break;
    case itVersion: text = ZLKSIVersionStr(); break;
    case itColorDepth: text = plat::IntToStr(ScreenColorDepth()); break;
    case itScreenSaverDelay: text = plat::IntToStr(ZLKSIScreenSaverDelay()); break;
    case itMemSize: text = Divided(ZLKSIMemTotal(), divisor); break;
    case itFreeSysRes: text = plat::IntToStr(ZLKSIFreeSysRes()); break;
    case itFreeGDIRes: text = plat::IntToStr(ZLKSIFreeGDIRes()); break;
    case itFreeUserRes: text = plat::IntToStr(ZLKSIFreeUserRes()); break;
    case itComputerName32: text = ZLKSIComputerName(); break;
    case itMajorVerNr32: text = Divided(ZLKSIMajorVersionNr(), divisor); break;
    case itBuildNr32: text = Divided(ZLKSIBuildNr(), divisor); break;
    case itMemLoaded32: text = plat::IntToStr(ZLKSIMemLoaded()); break;
    case itMemFree32: text = Divided(ZLKSIMemFree(), divisor); break;
    case itMemPageFree32: text = Divided(ZLKSIMemPageFree(), divisor); break;
    case itMemPageTotal32: text = Divided(ZLKSIMemPageTotal(), divisor); break;
    case itMemVirtFree32: text = Divided(ZLKSIMemVirtFree(), divisor); break;
    case itMemVirtTotal32: text = Divided(ZLKSIMemVirtTotal(), divisor); break;
    case itPlatformID32: text = plat::IntToStr(ZLKSIPlatformID()); break;
    case itPlatform32: text = ZLKSIPlatformStr(); break;
    case itProcessorCont32: text = plat::IntToStr(ZLKSIProcessorCount()); break;
    case itProcessor32: text = ZLKSIProcessorTypeStr(); break;
    case itTempPath32: text = ZLKSITempPath(); break;
    case itDOSVersion: text = "Win32"; break;
    case itNumLock: text = OnOff(ZLKSINumLock()); break;
    case itCapsLock: text = OnOff(ZLKSICapsLock()); break;
    case itScroll: text = OnOff(ZLKSIScrollLock()); break;
    case itCurrentDateTime: text = plat::FormatDateTime(date_format, plat::Now()); break;
    case itProgCompany: text = ZLKSIVersionInfo(viCompany); break;
    case itProgName: text = ZLKSIVersionInfo(viName); break;
    case itProgVersion: text = ZLKSIVersionInfo(viVersion); break;
    case itProgCopyright: text = ZLKSIVersionInfo(viCopyright); break;
    case itProgTrademark: text = ZLKSIVersionInfo(viTrademark); break;
    case itProgDescription: text = ZLKSIVersionInfo(viDescription); break;
    case itProgComments: text = ZLKSIVersionInfo(viComments); break;
    case itCPUSpeed: text = plat::Trim(plat::FloatToStrF(ZLKSIGetCPUSpeed() / divisor, plat::ffFixed, 15, 2)); break;
  }
}

double ZLKSIGetCPUSpeed(uint32_t sample_ms) {
#ifdef ZLK_HAS_TIME_STAMP_COUNTER
  // The real clock, not the process clock: a test's virtual clock would
  // make the elapsed time meaningless.
  using RealClock = std::chrono::steady_clock;
  const RealClock::time_point start = RealClock::now();
  const uint64_t start_cycles = __rdtsc();
  std::this_thread::sleep_for(std::chrono::milliseconds(sample_ms));
  const uint64_t cycles = __rdtsc() - start_cycles;
  const double elapsed_us = std::chrono::duration<double, std::micro>(RealClock::now() - start).count();
  if (elapsed_us > 0) return static_cast<double>(cycles) / elapsed_us;
#else
  (void)sample_ms;
#endif
  return CpuInfoMegahertz();
}

}  // namespace zlk
