// The settings component over an ini file or a registry key. Section
// resolution:
//  - an empty section is the last one resolved, else "Common" (and is not
//    remembered again);
//  - in an ini file, without Common, the section gets the user's prefix:
//    "<network user>.<section>" with NetUser, else "<User>.<section>";
//  - in the registry "#ROOT" is the key itself (the empty section).
#include "zlk/ini_ctrl.h"

#include <algorithm>

#include "plat/forms/exceptions.h"
#include "plat/forms/strings.h"
#include "plat/forms/sysutils.h"
#include "plat/forms/typinfo.h"
#include "zlk/application.h"
#include "zlk/color_lists.h"
#include "zlk/system_info.h"
#include "zlk/text_forms.h"

namespace zlk {

namespace {

constexpr const char* kCommonSection = "Common";
constexpr const char* kRootSection = "#ROOT";

// The registry as a TCustomIniFile for one call. A key that is missing
// reads as defaults (the store is never read from the root instead); a key
// that cannot be made raises on the first write. Roots the store does not
// have open nothing at all.
class RegistryStore : public plat::TCustomIniFile {
 public:
  // A null root leaves reg_ empty. Every read then returns its default, and every write or delete
  // raises.
  RegistryStore(plat::HKEY root, const std::string& path, TZLKRegIniFile::Access access) : plat::TCustomIniFile(path) {
    if (root != nullptr) reg_ = std::make_unique<TZLKRegIniFile>(root, path, access);
  }

  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& default_value) override {
    return IsOpen() ? reg_->ReadString(section, ident, default_value) : default_value;
  }
  void WriteString(const std::string& section, const std::string& ident, const std::string& value) override {
    RequireOpen().WriteString(section, ident, value);
  }
  int ReadInteger(const std::string& section, const std::string& ident, int default_value) override {
    return IsOpen() ? reg_->ReadInteger(section, ident, default_value) : default_value;
  }
  void WriteInteger(const std::string& section, const std::string& ident, int value) override {
    RequireOpen().WriteInteger(section, ident, value);
  }
  bool ReadBool(const std::string& section, const std::string& ident, bool default_value) override {
    return IsOpen() ? reg_->ReadBool(section, ident, default_value) : default_value;
  }
  void WriteBool(const std::string& section, const std::string& ident, bool value) override {
    RequireOpen().WriteBool(section, ident, value);
  }
  void ReadSection(const std::string& section, plat::TStrings& strings) override {
    strings.Clear();
    if (IsOpen()) reg_->ReadSection(section, strings);
  }
  void ReadSections(plat::TStrings& strings) override {
    strings.Clear();
    if (IsOpen()) reg_->ReadSections(strings);
  }
  void ReadSectionValues(const std::string& section, plat::TStrings& strings) override {
    strings.Clear();
    if (IsOpen()) reg_->ReadSectionValues(section, strings);
  }
  void EraseSection(const std::string& section) override { RequireOpen().EraseSection(section); }
  void DeleteKey(const std::string& section, const std::string& ident) override {
    RequireOpen().DeleteKey(section, ident);
  }

 private:
  // Open means the registry object exists and its key was actually opened. A key that failed to
  // open leaves CurrentKey null.
  bool IsOpen() const { return reg_ && reg_->CurrentKey() != nullptr; }
  TZLKRegIniFile& RequireOpen() {
    // The raised exception names FileName(), which holds the registry path given to the
    // constructor.
    if (!IsOpen()) plat::RaiseRes<plat::ERegistryException>(plat::SRegCreateFailed, {FileName()});
    return *reg_;
  }

  std::unique_ptr<TZLKRegIniFile> reg_;
};

// These kinds are stored through ReadInteger and WriteInteger as plain ints.
bool IsOrdinal(plat::TTypeKind kind) {
  return kind == plat::tkInteger || kind == plat::tkChar || kind == plat::tkEnumeration || kind == plat::tkSet;
}

}  // namespace

plat::HKEY ZLKGetRootKey(TZLKRegRootKey root) {
  static constexpr uint32_t kRoots[] = {0x80000000u, 0x80000001u, 0x80000002u, 0x80000003u, 0x80000005u, 0x80000006u};
  // Indexes the table by the enum's position, so root must be one of the table's six entries.
  return plat::HandleFromId<plat::HKEY>(kRoots[static_cast<size_t>(root)]);
}

// Read use opens the key with KEY_READ; any other access opens it with KEY_ALL_ACCESS.
TZLKRegIniFile::TZLKRegIniFile(plat::HKEY root, const std::string& path, Access access)
    : plat::TRegIniFile(path, access == Access::kRead ? plat::KEY_READ : plat::KEY_ALL_ACCESS, root) {
  SetLazyWrite(true);
}

// ---- Objects --------------------------------------------------------------------------------

void ZLKSaveObjectProperties(plat::TCustomIniFile& ini_file, const std::string& section, const plat::TObject& object) {
  // Only properties that have a setter and report themselves as stored are saved. Load also skips
  // properties without a setter, so the two sides match.
  for (const plat::TPropInfo* prop : plat::GetPropList(object)) {
    if (!prop->set || !prop->IsStored(object)) continue;
    const plat::TPropValue value = prop->get(object);
    // A value left unwritten is removed too: an older entry would otherwise
    // stand in for it at the next load.
    if (IsOrdinal(prop->kind)) {
      const int64_t ordinal = std::get<int64_t>(value);
      // A value equal to the declared default is removed instead of written. The next load then
      // falls back to that same default. A property with no declared default is always written.
      if (prop->default_value && *prop->default_value == ordinal) {
        ini_file.DeleteKey(section, prop->name);
      } else {
        // Written as an int. Sets are read back zero-extended at load, so their upper bits survive
        // the round trip.
        ini_file.WriteInteger(section, prop->name, static_cast<int>(ordinal));
      }
    } else if (prop->kind == plat::tkFloat) {
      const double number = std::get<double>(value);
      // Zero and the empty string are removed instead of written. Load reads a missing key as 0.0
      // or "", so they come back unchanged.
      if (number == 0) {
        ini_file.DeleteKey(section, prop->name);
      } else {
        ini_file.WriteFloat(section, prop->name, number);
      }
    } else if (prop->kind == plat::tkString) {
      const std::string& text = std::get<std::string>(value);
      if (text.empty()) {
        ini_file.DeleteKey(section, prop->name);
      } else {
        ini_file.WriteString(section, prop->name, text);
      }
    }
  }
}

// A missing ordinal key reads as the declared default, or as the current value if there is none. A
// missing float or string key does not keep the current value: it sets the property to 0.0 or "".
void ZLKLoadObjectProperties(plat::TCustomIniFile& ini_file, const std::string& section, plat::TObject& object) {
  for (const plat::TPropInfo* prop : plat::GetPropList(object)) {
    if (!prop->set) continue;
    try {
      if (IsOrdinal(prop->kind)) {
        // Example: with no declared default and a current value of 7, a missing key leaves the
        // property at 7.
        const int64_t fallback = prop->default_value ? *prop->default_value : std::get<int64_t>(prop->get(object));
        const int read = ini_file.ReadInteger(section, prop->name, static_cast<int>(fallback));
        // Sets travel as their bits: no sign to extend.
        const int64_t ordinal = prop->kind == plat::tkSet ? int64_t{static_cast<uint32_t>(read)} : int64_t{read};
        // A stored set of -1 arrives as 4294967295, not as -1.
        prop->set(object, ordinal);
      } else if (prop->kind == plat::tkFloat) {
        prop->set(object, ini_file.ReadFloat(section, prop->name, 0.0));
      } else if (prop->kind == plat::tkString) {
        prop->set(object, ini_file.ReadString(section, prop->name, std::string()));
      }
    } catch (const plat::Exception&) {
      // A stored value the setter refuses leaves the property as it was.
    }
  }
}

// ---- The component --------------------------------------------------------------------------

TZLKIniCtrl::TZLKIniCtrl(plat::TComponent* owner) : TZLKCustomComponent(owner) {}

TZLKIniCtrl::~TZLKIniCtrl() = default;

void TZLKIniCtrl::SetAlphaCounter(bool is_alpha_counter) {
  is_alpha_counter_ = is_alpha_counter;
  // Switching the alpha counter on lowers a larger max_entries_ to kMaxAlphaEntries. Switching it
  // off does not raise it again.
  if (is_alpha_counter_ && max_entries_ > kMaxAlphaEntries) max_entries_ = kMaxAlphaEntries;
}

void TZLKIniCtrl::SetIniFile(const std::string& name) {
  // An empty name stays empty, so GetIniName supplies the default later. A name without an
  // extension gets ".INI": "app" becomes "app.INI", while "app.cfg" stays as it is.
  ini_file_ = !name.empty() && plat::ExtractFileExt(name).empty() ? name + ".INI" : name;
}

void TZLKIniCtrl::SetMaxEntries(uint8_t count) {
  // While the alpha counter is on, a count above kMaxAlphaEntries is ignored, not clamped. The old
  // value stays.
  if (is_alpha_counter_ && count > kMaxAlphaEntries) return;
  max_entries_ = count;
}

void TZLKIniCtrl::SetNetUser(bool is_net_user) {
  is_net_user_ = is_net_user;
  // Switching NetUser on overwrites user_ with the network user name. Switching it off leaves that
  // name in user_.
  if (is_net_user_) user_ = GetNetUserName();
}

std::string TZLKIniCtrl::GetIniName() {
  // The default is the program path with ".INI". It is stored in ini_file_, so later calls skip
  // this step.
  if (ini_file_.empty()) ini_file_ = plat::ChangeFileExt(ZLKProgramPath(), ".INI");
  if (ini_prefix_ == ppFixed) return ini_file_;
  // Any prefix other than fixed keeps only the file name and puts it after the path prefix
  // returned for ini_prefix_.
  return ZLKCreatePathPrefix(ini_prefix_, true) + plat::ExtractFileName(ini_file_);
}

std::string TZLKIniCtrl::GetRegPath() const {
  if (reg_path_.empty()) {
    // With no application object, the path comes from ZLKMakeRegPath with three empty parts.
    return ZLKApplication != nullptr ? ZLKApplication->GetDefaultRegPath() : ZLKMakeRegPath("", "", "");
  }
  // Makes sure the path ends in a backslash: "Soft\App" becomes "Soft\App\".
  return reg_path_.back() == '\\' ? reg_path_ : reg_path_ + '\\';
}

std::string TZLKIniCtrl::GetSectionName(const std::string& section) {
  // An empty section returns the last resolved name as it stands, prefix included, without
  // resolving it again. If nothing has been resolved yet, it returns "Common".
  if (section.empty()) return last_section_.empty() ? kCommonSection : last_section_;
  std::string resolved = section;
  if (IsIniTarget()) {
    // For example, user_ "u1" and section "Main" give "u1.Main". With NetUser, the name is fetched
    // fresh on every call instead of taken from user_.
    if (!is_common_) resolved = (is_net_user_ ? GetNetUserName() : user_) + "." + section;
  } else if (section == kRootSection) {
    // "#ROOT" becomes the empty section, which addresses the configured key itself.
    resolved.clear();
  }
  // The resolved name is remembered, so a later call with an empty section reuses it exactly.
  last_section_ = resolved;
  return resolved;
}

std::string TZLKIniCtrl::GetCounterIdent(int n) const {
  // The alpha counter gives 0 → "A" and 1 → "B". Otherwise the counter is the decimal number, "0"
  // and "1". The alpha form is why alpha counts are capped.
  if (is_alpha_counter_) return std::string(1, static_cast<char>('A' + n));
  return plat::IntToStr(n);
}

std::string TZLKIniCtrl::GetNetUserName() const { return ZLKSIUserName(); }

int TZLKIniCtrl::ClampCount(int count) const {
  // A negative count becomes 0. With the alpha counter on, counts are also capped at
  // kMaxAlphaEntries.
  const int entries = std::max(count, 0);
  return is_alpha_counter_ ? std::min(entries, int{kMaxAlphaEntries}) : entries;
}

// Every public call opens a new store, which is destroyed when the call returns. An ini target
// reads GetIniName's file; any other target goes to the registry.
std::unique_ptr<plat::TCustomIniFile> TZLKIniCtrl::OpenStore(Use use) {
  if (IsIniTarget()) return std::make_unique<plat::TIniFile>(GetIniName());
  // These two roots are given no key. RegistryStore then returns defaults on reads and raises on
  // writes.
  const bool is_missing_root = reg_root_ == rpCurrentConfig || reg_root_ == rpDynData;
  return std::make_unique<RegistryStore>(
      is_missing_root ? nullptr : ZLKGetRootKey(reg_root_), GetRegPath(),
      use == Use::kRead ? TZLKRegIniFile::Access::kRead : TZLKRegIniFile::Access::kWrite);
}

// ---- Sections and keys ----------------------------------------------------------------------

void TZLKIniCtrl::ReadSection(const std::string& section, plat::TStrings& strings) {
  OpenStore(Use::kRead)->ReadSection(GetSectionName(section), strings);
}

// Section names are listed as stored, so in an ini file they include any user prefix.
void TZLKIniCtrl::ReadSections(plat::TStrings& strings) { OpenStore(Use::kRead)->ReadSections(strings); }

void TZLKIniCtrl::ReadSectionValues(const std::string& section, plat::TStrings& strings) {
  OpenStore(Use::kRead)->ReadSectionValues(GetSectionName(section), strings);
}

void TZLKIniCtrl::EraseSection(const std::string& section) {
  OpenStore(Use::kWrite)->EraseSection(GetSectionName(section));
}

void TZLKIniCtrl::DeleteKey(const std::string& section, const std::string& ident) {
  OpenStore(Use::kWrite)->DeleteKey(GetSectionName(section), ident);
}

// ---- Typed values ---------------------------------------------------------------------------

bool TZLKIniCtrl::ReadBool(const std::string& section, const std::string& ident, bool default_value) {
  return OpenStore(Use::kRead)->ReadBool(GetSectionName(section), ident, default_value);
}

void TZLKIniCtrl::WriteBool(const std::string& section, const std::string& ident, bool value) {
  OpenStore(Use::kWrite)->WriteBool(GetSectionName(section), ident, value);
}

int TZLKIniCtrl::ReadInteger(const std::string& section, const std::string& ident, int default_value) {
  return OpenStore(Use::kRead)->ReadInteger(GetSectionName(section), ident, default_value);
}

void TZLKIniCtrl::WriteInteger(const std::string& section, const std::string& ident, int value) {
  OpenStore(Use::kWrite)->WriteInteger(GetSectionName(section), ident, value);
}

std::string TZLKIniCtrl::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& default_value) {
  return OpenStore(Use::kRead)->ReadString(GetSectionName(section), ident, default_value);
}

void TZLKIniCtrl::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  OpenStore(Use::kWrite)->WriteString(GetSectionName(section), ident, value);
}

double TZLKIniCtrl::ReadFloat(const std::string& section, const std::string& ident, double default_value) {
  // The default is passed in as text, so a missing key parses back to it. Text that does not parse
  // also yields the default.
  return plat::StrToFloatDef(ReadString(section, ident, plat::FloatToStr(default_value)), default_value);
}

void TZLKIniCtrl::WriteFloat(const std::string& section, const std::string& ident, double value) {
  WriteString(section, ident, plat::FloatToStr(value));
}

plat::TDateTime TZLKIniCtrl::ReadDate(const std::string& section, const std::string& ident,
                                      plat::TDateTime default_value) {
  // Date, time and date-time values follow the same pattern: formatted text on write, and the
  // default on a missing key or text that does not parse.
  return plat::StrToDateDef(ReadString(section, ident, plat::DateToStr(default_value)), default_value);
}

void TZLKIniCtrl::WriteDate(const std::string& section, const std::string& ident, plat::TDateTime value) {
  WriteString(section, ident, plat::DateToStr(value));
}

plat::TDateTime TZLKIniCtrl::ReadTime(const std::string& section, const std::string& ident,
                                      plat::TDateTime default_value) {
  return plat::StrToTimeDef(ReadString(section, ident, plat::TimeToStr(default_value)), default_value);
}

void TZLKIniCtrl::WriteTime(const std::string& section, const std::string& ident, plat::TDateTime value) {
  WriteString(section, ident, plat::TimeToStr(value));
}

plat::TDateTime TZLKIniCtrl::ReadDateTime(const std::string& section, const std::string& ident,
                                          plat::TDateTime default_value) {
  return plat::StrToDateTimeDef(ReadString(section, ident, plat::DateTimeToStr(default_value)), default_value);
}

void TZLKIniCtrl::WriteDateTime(const std::string& section, const std::string& ident, plat::TDateTime value) {
  WriteString(section, ident, plat::DateTimeToStr(value));
}

plat::TColor TZLKIniCtrl::ReadColor(const std::string& section, const std::string& ident, plat::TColor default_value) {
  const std::string text = ReadString(section, ident, plat::ColorToString(default_value));
  try {
    // StringToColor raises on text it does not recognise, and the catch turns that into the
    // default.
    return plat::StringToColor(text);
  } catch (const plat::Exception&) {
    return default_value;
  }
}

void TZLKIniCtrl::WriteColor(const std::string& section, const std::string& ident, plat::TColor value) {
  WriteString(section, ident, plat::ColorToString(value));
}

bool TZLKIniCtrl::ReadFont(const std::string& section, const std::string& ident, plat::TFont& font) {
  const std::string text = ReadString(section, ident, std::string());
  // A missing or empty value returns false without calling ZLKStringToFont. Otherwise the result
  // is what ZLKStringToFont reports.
  return !text.empty() && ZLKStringToFont(text, font);
}

void TZLKIniCtrl::WriteFont(const std::string& section, const std::string& ident, plat::TFont& font) {
  WriteString(section, ident, ZLKFontToString(font));
}

plat::POINT TZLKIniCtrl::ReadPoint(const std::string& section, const std::string& ident, plat::POINT default_value) {
  plat::POINT point = default_value;
  // If parsing fails, the caller gets default_value.
  return ZLKTryStringToPoint(ReadString(section, ident, ZLKPointToString(default_value)), point) ? point
                                                                                                 : default_value;
}

void TZLKIniCtrl::WritePoint(const std::string& section, const std::string& ident, plat::POINT value) {
  WriteString(section, ident, ZLKPointToString(value));
}

plat::RECT TZLKIniCtrl::ReadRect(const std::string& section, const std::string& ident, plat::RECT default_value) {
  plat::RECT rect = default_value;
  return ZLKTryStringToRect(ReadString(section, ident, ZLKRectToString(default_value)), rect) ? rect : default_value;
}

void TZLKIniCtrl::WriteRect(const std::string& section, const std::string& ident, plat::RECT value) {
  WriteString(section, ident, ZLKRectToString(value));
}

// ---- Lists ----------------------------------------------------------------------------------

void TZLKIniCtrl::ReadStrings(const std::string& section, const std::string& ident, plat::TStrings& strings) {
  // The list length comes from max_entries_, with the same limits as the Ext form.
  ReadStringsExt(section, ident, max_entries_, strings);
}

void TZLKIniCtrl::WriteStrings(const std::string& section, const std::string& ident, const plat::TStrings& strings) {
  WriteStringsExt(section, ident, max_entries_, strings);
}

void TZLKIniCtrl::ReadStringsExt(const std::string& section, const std::string& ident, int count,
                                 plat::TStrings& strings) {
  // The list is cleared first, so it ends up empty when nothing is stored.
  strings.Clear();
  const std::unique_ptr<plat::TCustomIniFile> store = OpenStore(Use::kRead);
  // The store and section are resolved once, so every entry comes from the same section.
  const std::string resolved = GetSectionName(section);
  const int entries = ClampCount(count);
  for (int i = 0; i < entries; ++i) {
    const std::string key = ident + GetCounterIdent(i);
    // Reading stops at the first gap. With "File0" and "File2" stored, only "File0" is read.
    if (!store->ValueExists(resolved, key)) break;
    strings.Add(store->ReadString(resolved, key, std::string()));
  }
}

void TZLKIniCtrl::WriteStringsExt(const std::string& section, const std::string& ident, int count,
                                  const plat::TStrings& strings) {
  const std::unique_ptr<plat::TCustomIniFile> store = OpenStore(Use::kWrite);
  const std::string resolved = GetSectionName(section);
  const int entries = ClampCount(count);
  // Only the list's own entries go; other keys of the section stay.
  for (int i = 0; i < entries; ++i) store->DeleteKey(resolved, ident + GetCounterIdent(i));
  // With a count of 10 and 3 strings, keys 0 to 9 are deleted and keys 0 to 2 are written again.
  const int lines = std::min(entries, strings.Count());
  for (int i = 0; i < lines; ++i) store->WriteString(resolved, ident + GetCounterIdent(i), strings[i]);
}

void TZLKIniCtrl::ReadColorList(const std::string& section, plat::TStrings& strings) {
  // Colour lists get the section exactly as passed. No user prefix, "#ROOT" mapping or
  // last-section rule is applied.
  ZLKLoadCustomColorList(*OpenStore(Use::kRead), section, strings);
}

void TZLKIniCtrl::WriteColorList(const std::string& section, const plat::TStrings& strings) {
  ZLKSaveCustomColorList(*OpenStore(Use::kWrite), section, strings);
}

void TZLKIniCtrl::ReadObject(const std::string& section, plat::TObject& object) {
  const std::unique_ptr<plat::TCustomIniFile> store = OpenStore(Use::kRead);
  // Load and save both use the section resolved by GetSectionName, so they pair with the object
  // helpers above.
  ZLKLoadObjectProperties(*store, GetSectionName(section), object);
}

void TZLKIniCtrl::WriteObject(const std::string& section, const plat::TObject& object) {
  const std::unique_ptr<plat::TCustomIniFile> store = OpenStore(Use::kWrite);
  ZLKSaveObjectProperties(*store, GetSectionName(section), object);
}

// ---- Published properties -------------------------------------------------------------------

void RegisterIniCtrlProperties() {
  using plat::MakeProp;
  // The defaults given here become each property's default_value. ZLKSaveObjectProperties then
  // removes a value equal to its default instead of writing it. IniFile, User and RegPath have
  // none.
  plat::RegisterPublishedProperties<TZLKIniCtrl, plat::TComponent>({
      MakeProp("AlphaCounter", &TZLKIniCtrl::AlphaCounter, &TZLKIniCtrl::SetAlphaCounter, 0),
      MakeProp("Common", &TZLKIniCtrl::Common, &TZLKIniCtrl::SetCommon, 1),
      MakeProp("IniFile", &TZLKIniCtrl::IniFile, &TZLKIniCtrl::SetIniFile),
      MakeProp("IniPrefix", &TZLKIniCtrl::IniPrefix, &TZLKIniCtrl::SetIniPrefix, int64_t{static_cast<int>(ppWindows)}),
      MakeProp("MaxEntries", &TZLKIniCtrl::MaxEntries, &TZLKIniCtrl::SetMaxEntries,
               int64_t{TZLKIniCtrl::kDefaultMaxEntries}),
      MakeProp("NetUser", &TZLKIniCtrl::NetUser, &TZLKIniCtrl::SetNetUser, 0),
      MakeProp("User", &TZLKIniCtrl::User, &TZLKIniCtrl::SetUser),
      MakeProp("RegPath", &TZLKIniCtrl::RegPath, &TZLKIniCtrl::SetRegPath),
      MakeProp("RegRoot", &TZLKIniCtrl::RegRoot, &TZLKIniCtrl::SetRegRoot, int64_t{static_cast<int>(rpCurrentUser)}),
      MakeProp("Target", &TZLKIniCtrl::Target, &TZLKIniCtrl::SetTarget, int64_t{static_cast<int>(itAuto)}),
  });
}

}  // namespace zlk
