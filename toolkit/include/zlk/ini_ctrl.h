// The settings component: typed settings in an ini file or in the registry
// through one set of operations. Every call opens its store, resolves the
// section, does its one read or write and closes the store; nothing is
// cached. Values other than strings, integers and booleans are kept as
// locale-free texts, and a stored text that does not convert reads as the
// default: a damaged settings store never raises at start-up.
#ifndef ZLK_INI_CTRL_H_
#define ZLK_INI_CTRL_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "plat/forms/dates.h"
#include "plat/forms/graphics.h"
#include "plat/forms/inifiles.h"
#include "plat/forms/registry.h"
#include "plat/types.h"
#include "zlk/custom_component.h"
#include "zlk/paths.h"

namespace plat {
class TStrings;
}

namespace zlk {

enum class TZLKIniTarget { itIniFile, itRegistry, itAuto };  // itAuto works as itRegistry
using enum TZLKIniTarget;
enum class TZLKRegRootKey { rpClassesRoot, rpCurrentUser, rpLocalMachine, rpUsers, rpCurrentConfig, rpDynData };
using enum TZLKRegRootKey;
enum class TZLKIniUse { ioUseLink, ioUseGlobal, ioNone };
using enum TZLKIniUse;

class TZLKIniCtrl;
using TZLKIniCtrlEvent = std::function<void(plat::TObject* sender, TZLKIniCtrl* ini_ctrl, const std::string& section)>;

// The registry root of a root choice (0x80000000 ... 0x80000006). The store
// has no current-config and dyn-data roots: those two open nothing.
plat::HKEY ZLKGetRootKey(TZLKRegRootKey root);

// A registry key opened as an ini file: read-only (KEY_READ) for reading,
// created with full access (KEY_ALL_ACCESS) for writing; lazy writing on.
class TZLKRegIniFile : public plat::TRegIniFile {
 public:
  enum class Access { kRead, kWrite };
  TZLKRegIniFile(plat::HKEY root, const std::string& path, Access access);
};

// Written: every published property with a setter whose stored condition
// holds, except ordinals at their declared default, floats at 0 and empty
// strings; other kinds are skipped. Read: the same properties, each falling
// back to what "not written" stands for (the declared default, 0, ""; the
// current value when an ordinal has no declared default). A value a setter
// refuses leaves that property as it was.
void ZLKSaveObjectProperties(plat::TCustomIniFile& ini_file, const std::string& section, const plat::TObject& object);
void ZLKLoadObjectProperties(plat::TCustomIniFile& ini_file, const std::string& section, plat::TObject& object);

class TZLKIniCtrl : public TZLKCustomComponent {
 public:
  static constexpr uint8_t kDefaultMaxEntries = 16;
  static constexpr uint8_t kMaxAlphaEntries = 26;  // A..Z

  explicit TZLKIniCtrl(plat::TComponent* owner);
  ~TZLKIniCtrl() override;

  // Published properties.
  bool AlphaCounter() const { return is_alpha_counter_; }
  // Switching it on cuts MaxEntries to 26.
  void SetAlphaCounter(bool is_alpha_counter);
  bool Common() const { return is_common_; }
  void SetCommon(bool is_common) { is_common_ = is_common; }
  const std::string& IniFile() const { return ini_file_; }
  // A name without extension gets ".INI".
  void SetIniFile(const std::string& name);
  TZLKPathPrefix IniPrefix() const { return ini_prefix_; }
  void SetIniPrefix(TZLKPathPrefix prefix) { ini_prefix_ = prefix; }
  uint8_t MaxEntries() const { return max_entries_; }
  // Refused above 26 while AlphaCounter is set.
  void SetMaxEntries(uint8_t count);
  bool NetUser() const { return is_net_user_; }
  // Switching it on copies the logged-on user's name into User.
  void SetNetUser(bool is_net_user);
  const std::string& User() const { return user_; }
  void SetUser(const std::string& user) { user_ = user; }
  const std::string& RegPath() const { return reg_path_; }
  void SetRegPath(const std::string& path) { reg_path_ = path; }
  TZLKRegRootKey RegRoot() const { return reg_root_; }
  void SetRegRoot(TZLKRegRootKey root) { reg_root_ = root; }
  TZLKIniTarget Target() const { return target_; }
  void SetTarget(TZLKIniTarget target) { target_ = target; }
  // The last section name resolved.
  const std::string& LastSection() const { return last_section_; }

  // Names.
  // The ini file's full name; fills in IniFile ("<program>.INI") when empty.
  std::string GetIniName();
  // RegPath with a trailing "\", or the application's default path.
  std::string GetRegPath() const;
  // The stored section for `section` (see the resolution rules in the
  // source), remembered as LastSection.
  std::string GetSectionName(const std::string& section);
  void SetSection(const std::string& section) { GetSectionName(section); }
  // The suffix of entry n of a numbered list: "0", "1"... or "A", "B"...
  std::string GetCounterIdent(int n) const;
  std::string GetNetUserName() const;

  // Sections and keys.
  void ReadSection(const std::string& section, plat::TStrings& strings);
  void ReadSections(plat::TStrings& strings);
  void ReadSectionValues(const std::string& section, plat::TStrings& strings);
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& ident);

  // Typed values.
  bool ReadBool(const std::string& section, const std::string& ident, bool default_value);
  void WriteBool(const std::string& section, const std::string& ident, bool value);
  int ReadInteger(const std::string& section, const std::string& ident, int default_value);
  void WriteInteger(const std::string& section, const std::string& ident, int value);
  std::string ReadString(const std::string& section, const std::string& ident, const std::string& default_value);
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  double ReadFloat(const std::string& section, const std::string& ident, double default_value);
  void WriteFloat(const std::string& section, const std::string& ident, double value);
  plat::TDateTime ReadDate(const std::string& section, const std::string& ident, plat::TDateTime default_value);
  void WriteDate(const std::string& section, const std::string& ident, plat::TDateTime value);
  plat::TDateTime ReadTime(const std::string& section, const std::string& ident, plat::TDateTime default_value);
  void WriteTime(const std::string& section, const std::string& ident, plat::TDateTime value);
  plat::TDateTime ReadDateTime(const std::string& section, const std::string& ident, plat::TDateTime default_value);
  void WriteDateTime(const std::string& section, const std::string& ident, plat::TDateTime value);
  plat::TColor ReadColor(const std::string& section, const std::string& ident, plat::TColor default_value);
  void WriteColor(const std::string& section, const std::string& ident, plat::TColor value);
  // False, with the font unchanged, when nothing usable is stored.
  bool ReadFont(const std::string& section, const std::string& ident, plat::TFont& font);
  void WriteFont(const std::string& section, const std::string& ident, plat::TFont& font);
  plat::POINT ReadPoint(const std::string& section, const std::string& ident, plat::POINT default_value);
  void WritePoint(const std::string& section, const std::string& ident, plat::POINT value);
  plat::RECT ReadRect(const std::string& section, const std::string& ident, plat::RECT default_value);
  void WriteRect(const std::string& section, const std::string& ident, plat::RECT value);

  // Numbered string lists: entries ident0, ident1... (or identA, identB...).
  // Reading stops at the first missing entry, so empty lines survive;
  // writing replaces only the list's own entries.
  void ReadStrings(const std::string& section, const std::string& ident, plat::TStrings& strings);
  void WriteStrings(const std::string& section, const std::string& ident, const plat::TStrings& strings);
  void ReadStringsExt(const std::string& section, const std::string& ident, int count, plat::TStrings& strings);
  void WriteStringsExt(const std::string& section, const std::string& ident, int count, const plat::TStrings& strings);

  // Colour lists: the section's name=value lines, the section name used as it is.
  void ReadColorList(const std::string& section, plat::TStrings& strings);
  void WriteColorList(const std::string& section, const plat::TStrings& strings);

  // Objects by their published properties.
  void ReadObject(const std::string& section, plat::TObject& object);
  void WriteObject(const std::string& section, const plat::TObject& object);

 private:
  enum class Use { kRead, kWrite };
  // The store of the current target, open for this one call.
  std::unique_ptr<plat::TCustomIniFile> OpenStore(Use use);
  bool IsIniTarget() const { return target_ == itIniFile; }
  // The number of list entries a count allows under the current counter style.
  int ClampCount(int count) const;

  bool is_alpha_counter_ = false;
  bool is_common_ = true;
  std::string ini_file_;
  TZLKPathPrefix ini_prefix_ = ppWindows;
  uint8_t max_entries_ = kDefaultMaxEntries;
  bool is_net_user_ = false;
  std::string user_;
  std::string reg_path_;
  TZLKRegRootKey reg_root_ = rpCurrentUser;
  TZLKIniTarget target_ = itAuto;
  std::string last_section_;
};

// Registers the settings component's published properties (the runtime start does it).
void RegisterIniCtrlProperties();

}  // namespace zlk

#endif  // ZLK_INI_CTRL_H_
