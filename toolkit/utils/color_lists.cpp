// Custom colour lists: the name=value lines of a section.
#include "zlk/color_lists.h"

#include "plat/forms/exceptions.h"
#include "plat/forms/strings.h"

namespace zlk {

namespace {

// Calls write(name, value) for every line of `strings` that holds "=".
template <class Write>
void ForEachPair(const plat::TStrings& strings, Write&& write) {
  // Only lines that contain an "=" are passed on, and every other line is skipped. The line is
  // split at its first "=", so the value keeps any later ones: "Color1=A=B" gives name "Color1"
  // and value "A=B". A line that starts with "=" gives an empty name.
  for (int i = 0; i < strings.Count(); ++i) {
    const std::string line = strings[i];
    const size_t equals = line.find('=');
    if (equals != std::string::npos) write(line.substr(0, equals), line.substr(equals + 1));
  }
}

}  // namespace

// The section name is read from a resource string, not written out here.
std::string ZLKCustomColorSection() { return plat::LoadStr(plat::SCustomColorsSection); }

// The list is cleared before the read, so afterwards it holds only the section's own name=value
// lines and nothing left from an earlier use.
void ZLKLoadCustomColorList(plat::TCustomIniFile& ini, const std::string& section, plat::TStrings& strings) {
  strings.Clear();
  ini.ReadSectionValues(section, strings);
}

// Same as the overload above, for the ini object of the other type.
void ZLKLoadCustomColorList(plat::TRegIniFile& ini, const std::string& section, plat::TStrings& strings) {
  strings.Clear();
  ini.ReadSectionValues(section, strings);
}

// Each pair is written as its own key, and the section is not cleared first. Keys already in the
// section that are missing from `strings` stay as they were.
void ZLKSaveCustomColorList(plat::TCustomIniFile& ini, const std::string& section, const plat::TStrings& strings) {
  ForEachPair(strings,
              [&](const std::string& name, const std::string& value) { ini.WriteString(section, name, value); });
}

void ZLKSaveCustomColorList(plat::TRegIniFile& ini, const std::string& section, const plat::TStrings& strings) {
  ForEachPair(strings,
              [&](const std::string& name, const std::string& value) { ini.WriteString(section, name, value); });
}

// The ini object lives only for this call and goes out of scope when the load returns.
void ZLKLoadCustomColorFromIniFile(const std::string& file_name, const std::string& section, plat::TStrings& strings) {
  plat::TIniFile ini(file_name);
  ZLKLoadCustomColorList(ini, section, strings);
}

void ZLKSaveCustomColorToIniFile(const std::string& file_name, const std::string& section,
                                 const plat::TStrings& strings) {
  plat::TIniFile ini(file_name);
  ZLKSaveCustomColorList(ini, section, strings);
}

// Both the file and the section are fixed: the file constant and the resource section name.
void ZLKLoadKorbelCustomColor(plat::TStrings& strings) {
  ZLKLoadCustomColorFromIniFile(kKorbelIniFile, ZLKCustomColorSection(), strings);
}

void ZLKSaveKorbelCustomColor(const plat::TStrings& strings) {
  ZLKSaveCustomColorToIniFile(kKorbelIniFile, ZLKCustomColorSection(), strings);
}

}  // namespace zlk
