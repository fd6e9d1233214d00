// Custom colour lists kept as the name=value lines of one section of an ini
// file or a registry key.
#ifndef ZLK_COLOR_LISTS_H_
#define ZLK_COLOR_LISTS_H_

#include <string>

#include "plat/forms/inifiles.h"
#include "plat/forms/registry.h"

namespace plat {
class TStrings;
}

namespace zlk {

// The ini file of the shared custom colours, and the name of its section.
constexpr const char* kKorbelIniFile = "KORBEL32.INI";
std::string ZLKCustomColorSection();

// Clears `strings`, then reads every name=value line of the section.
void ZLKLoadCustomColorList(plat::TCustomIniFile& ini, const std::string& section, plat::TStrings& strings);
void ZLKLoadCustomColorList(plat::TRegIniFile& ini, const std::string& section, plat::TStrings& strings);
// Writes every line of `strings` that holds "=" into the section.
void ZLKSaveCustomColorList(plat::TCustomIniFile& ini, const std::string& section, const plat::TStrings& strings);
void ZLKSaveCustomColorList(plat::TRegIniFile& ini, const std::string& section, const plat::TStrings& strings);
void ZLKLoadCustomColorFromIniFile(const std::string& file_name, const std::string& section, plat::TStrings& strings);
void ZLKSaveCustomColorToIniFile(const std::string& file_name, const std::string& section,
                                 const plat::TStrings& strings);
// The same on KORBEL32.INI in the per-user folder, section ZLKCustomColorSection().
void ZLKLoadKorbelCustomColor(plat::TStrings& strings);
void ZLKSaveKorbelCustomColor(const plat::TStrings& strings);

}  // namespace zlk

#endif  // ZLK_COLOR_LISTS_H_
