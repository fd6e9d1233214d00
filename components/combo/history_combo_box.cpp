// THistoryComboBox: the history's order, and its section in an ini file or
// under a registry key. Both stores go through the settings-file interface;
// a file is written once per save through the atomic replacement, so a
// failed save leaves the earlier file whole.
#include "components/history_combo_box.h"

#include <algorithm>
#include <memory>

#include "plat/forms/exceptions.h"
#include "plat/forms/inifiles.h"
#include "plat/forms/registry.h"
#include "plat/forms/sysutils.h"
#include "plat/user_folder.h"

namespace components {

namespace {

constexpr const char* kCountName = "HistoryCount";
constexpr const char* kEntryPrefix = "History";
constexpr const char* kDefaultExtension = ".ini";

std::string EntryName(int index) { return kEntryPrefix + std::to_string(index); }

std::string WithoutTrailingBackslashes(std::string key) {
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key;
}

// Replaces the section with the count and the entries (the most recent
// kMaxHistoryCount of them), then makes the change permanent.
void SaveHistory(plat::TCustomIniFile& store, const std::string& section, plat::TStrings& items) {
  store.EraseSection(section);
  const int count = std::min(items.Count(), THistoryComboBox::kMaxHistoryCount);
  store.WriteInteger(section, kCountName, count);
  for (int i = 0; i < count; ++i) store.WriteString(section, EntryName(i), items.Get(i));
  store.UpdateFile();
}

// Adds the stored entries after `items`: as many as the count says, at
// most kMaxHistoryCount, up to the first that is missing.
void LoadHistory(plat::TCustomIniFile& store, const std::string& section, plat::TStrings& items) {
  const int count = std::clamp(store.ReadInteger(section, kCountName, 0), 0, THistoryComboBox::kMaxHistoryCount);
  if (count == 0) return;
  plat::TStringList names;
  store.ReadSection(section, names);
  items.BeginUpdate();
  for (int i = 0; i < count; ++i) {
    const std::string name = EntryName(i);
    if (names.IndexOf(name) < 0) break;
    items.Add(store.ReadString(section, name, std::string()));
  }
  items.EndUpdate();
}

}  // namespace

THistoryComboBox::THistoryComboBox(plat::TComponent* owner) : TComboBox(owner) {}

THistoryComboBox::~THistoryComboBox() {
  if (IsDesigning() || !(save_mode_ == hsAuto || save_mode_ == hsAutoSave)) return;
  // A save that fails while the control goes has no one to tell: the
  // earlier store stays as it was.
  try {
    if (!SaveToRegistry()) SaveToFile();
  } catch (...) {
  }
}

bool THistoryComboBox::IsDesigning() const { return ComponentState().Contains(plat::csDesigning); }

std::string THistoryComboBox::SectionName() const { return save_section_name_.empty() ? Name() : save_section_name_; }

bool THistoryComboBox::AddText(const std::string& text) {
  if (text.empty()) return false;
  plat::TStrings* items = Items();
  const std::string shown = Text();
  int found = -1;
  for (int i = 0; i < items->Count() && found < 0; ++i) {
    if (items->Get(i) == text) found = i;
  }
  if (found == 0) return false;
  if (found > 0) items->Delete(found);
  items->Insert(0, text);
  if (Text() != shown) SetText(shown);
  return found < 0;
}

bool THistoryComboBox::AddText() { return AddText(Text()); }

std::string THistoryComboBox::HistoryFilePath(const std::string& file_name) {
  std::string path = file_name;
  if (plat::ExtractFileExt(path).empty()) path += kDefaultExtension;
  if (path.find('/') == std::string::npos) path = plat::UserFolder() + "/" + path;
  return path;
}

void THistoryComboBox::SaveToFile(const std::string& file_name) {
  plat::TMemIniFile store(HistoryFilePath(file_name));
  SaveHistory(store, SectionName(), *Items());
}

void THistoryComboBox::LoadFromFile(const std::string& file_name) {
  plat::TMemIniFile store(HistoryFilePath(file_name));
  LoadHistory(store, SectionName(), *Items());
}

bool THistoryComboBox::SaveToFile() {
  if (save_file_name_.empty()) return false;
  SaveToFile(save_file_name_);
  return true;
}

bool THistoryComboBox::LoadFromFile() {
  if (save_file_name_.empty()) return false;
  LoadFromFile(save_file_name_);
  return true;
}

void THistoryComboBox::SaveToRegistry(const std::string& key) {
  const std::string path = WithoutTrailingBackslashes(key);
  if (path.empty()) return;
  plat::TRegistryIniFile store(path);
  // A key that could not be made would send the entries to the root.
  if (store.RegIniFile().CurrentKey() == nullptr) {
    throw plat::ERegistryException("Cannot open the registry key " + path);
  }
  SaveHistory(store, SectionName(), *Items());
}

void THistoryComboBox::LoadFromRegistry(const std::string& key) {
  const std::string path = WithoutTrailingBackslashes(key);
  if (path.empty()) return;
  plat::TRegistryIniFile store(path, plat::KEY_READ);
  // A missing key holds no history (the root's sections are not read instead).
  if (store.RegIniFile().CurrentKey() == nullptr) return;
  LoadHistory(store, SectionName(), *Items());
}

bool THistoryComboBox::SaveToRegistry() {
  if (save_key_name_.empty()) return false;
  SaveToRegistry(save_key_name_);
  return true;
}

bool THistoryComboBox::LoadFromRegistry() {
  if (save_key_name_.empty()) return false;
  LoadFromRegistry(save_key_name_);
  return true;
}

void THistoryComboBox::Loaded() {
  TComboBox::Loaded();
  if (IsDesigning() || !(save_mode_ == hsAuto || save_mode_ == hsAutoLoad)) return;
  if (!LoadFromRegistry()) LoadFromFile();
}

}  // namespace components
