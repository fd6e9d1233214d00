// The system-information captions and texts (staged here until they join
// the toolkit's text table).
#ifndef ZLK_SYSINFO_INFO_TEXTS_H_
#define ZLK_SYSINFO_INFO_TEXTS_H_

#include <string>

namespace zlk {

// 61100: system information. 61100 + kind: the caption of info kind `kind`.
constexpr int SInfoCaptionBase = 61100;
constexpr int SPlatformUnknown = 61150;
constexpr int SDriveTypeBase = 61151;  // + 1 .. 6: DRIVE_NO_ROOT_DIR .. DRIVE_RAMDISK; + 0 any other
constexpr int SNameUnknown = 61158;

std::string SysInfoText(int id);

}  // namespace zlk

#endif  // ZLK_SYSINFO_INFO_TEXTS_H_
