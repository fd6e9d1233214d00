// Rows of the system-information texts.
#include "sysinfo/info_texts.h"

namespace zlk {
namespace {

struct TextRow {
  int id;
  const char* text;
};

constexpr TextRow kTexts[] = {
    {SInfoCaptionBase + 0, "User name"},
    {SInfoCaptionBase + 1, "Windows directory"},
    {SInfoCaptionBase + 2, "Current directory"},
    {SInfoCaptionBase + 3, "Free space on current disk"},
    {SInfoCaptionBase + 4, "Disk size of current Disk"},
    {SInfoCaptionBase + 5, "System directory"},
    {SInfoCaptionBase + 6, "Registered owner"},
    {SInfoCaptionBase + 7, "Registered company"},
    {SInfoCaptionBase + 8, "Version"},
    {SInfoCaptionBase + 9, "Colordepth (in bits)"},
    {SInfoCaptionBase + 10, "Screensaver delay"},
    {SInfoCaptionBase + 11, "Memory size"},
    {SInfoCaptionBase + 12, "Free system resources"},
    {SInfoCaptionBase + 13, "Free GDI resources"},
    {SInfoCaptionBase + 14, "Free user resources"},
    {SInfoCaptionBase + 15, "Computer name"},
    {SInfoCaptionBase + 16, "Major version number"},
    {SInfoCaptionBase + 17, "Build number"},
    {SInfoCaptionBase + 18, "Memory load"},
    {SInfoCaptionBase + 19, "Memory free"},
    {SInfoCaptionBase + 20, "Free memory pages"},
    {SInfoCaptionBase + 21, "Total memory pages"},
    {SInfoCaptionBase + 22, "Free virtual memory"},
    {SInfoCaptionBase + 23, "Total virtual memory"},
    {SInfoCaptionBase + 24, "Platform ID"},
    {SInfoCaptionBase + 25, "Platform"},
    {SInfoCaptionBase + 26, "Number of processors"},
    {SInfoCaptionBase + 27, "Processor"},
    {SInfoCaptionBase + 28, "Temp path"},
    {SInfoCaptionBase + 29, "DOS version"},
    {SInfoCaptionBase + 30, "NumLock"},
    {SInfoCaptionBase + 31, "CapsLock"},
    {SInfoCaptionBase + 32, "ScrollLock"},
    {SInfoCaptionBase + 33, "Date and time"},
    {SInfoCaptionBase + 34, "CompanyName"},
    {SInfoCaptionBase + 35, "ProductName"},
    {SInfoCaptionBase + 36, "ProductVersion"},
    {SInfoCaptionBase + 37, "LegalCopyright"},
    {SInfoCaptionBase + 38, "LegalTrademark"},
    {SInfoCaptionBase + 39, "FileDescription"},
    {SInfoCaptionBase + 40, "Comments"},
    {SInfoCaptionBase + 41, "CPU Speed"},
    {SPlatformUnknown, "Unknown platform"},
    {SDriveTypeBase + 0, "Unknown drive type"},
    {SDriveTypeBase + 1, "No root directory"},
    {SDriveTypeBase + 2, "Removable drive"},
    {SDriveTypeBase + 3, "Fixed drive"},
    {SDriveTypeBase + 4, "Network drive"},
    {SDriveTypeBase + 5, "CD-ROM drive"},
    {SDriveTypeBase + 6, "RAM disk"},
    {SNameUnknown, "Unknown"},
};

}  // namespace

std::string SysInfoText(int id) {
  for (const TextRow& row : kTexts) {
    if (row.id == id) return row.text;
  }
  return {};
}

}  // namespace zlk
