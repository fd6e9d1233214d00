// THistoryComboBox: a combo box whose items are a history, most recent
// first, kept in an ini file or under a registry key: "HistoryCount" and
// "History0", "History1", ... in a section named after the component.
// It loads after its form has loaded and saves when it is freed, as
// SaveMode says; a failed save on the way out is dropped, never raised.
#ifndef COMPONENTS_HISTORY_COMBO_BOX_H_
#define COMPONENTS_HISTORY_COMBO_BOX_H_

#include <string>

#include "plat/forms/listctrls.h"

namespace components {

enum class THistoryMode { hsAuto, hsManual, hsAutoSave, hsAutoLoad };
using enum THistoryMode;

class THistoryComboBox : public plat::TComboBox {
 public:
  // The most entries a history keeps in its store and reads back.
  static constexpr int kMaxHistoryCount = 1000;

  explicit THistoryComboBox(plat::TComponent* owner);
  ~THistoryComboBox() override;

  THistoryMode SaveMode() const { return save_mode_; }
  void SetSaveMode(THistoryMode mode) { save_mode_ = mode; }
  // A registry key below the current user's root; when set, the registry
  // is the store.
  const std::string& SaveKeyName() const { return save_key_name_; }
  void SetSaveKeyName(const std::string& key) { save_key_name_ = key; }
  // The ini file, used while SaveKeyName is empty.
  const std::string& SaveFileName() const { return save_file_name_; }
  void SetSaveFileName(const std::string& file_name) { save_file_name_ = file_name; }
  // The section (registry: sub-key); empty means the component's Name.
  const std::string& SaveSectionName() const { return save_section_name_; }
  void SetSaveSectionName(const std::string& section) { save_section_name_ = section; }

  // Puts `text` at the top of the history: true when it was new, false
  // when it was already there (moved up) or is empty (nothing done). The
  // comparison is exact, case included.
  bool AddText(const std::string& text);
  // AddText of the control's text.
  bool AddText();

  // The file name gets ".ini" when it has no extension and the per-user
  // folder when it has no folder. Saving replaces the section as a whole;
  // loading adds the stored entries after the present items. A failed
  // write raises EIniFileException and leaves the earlier file as it was.
  void SaveToFile(const std::string& file_name);
  void LoadFromFile(const std::string& file_name);
  // With SaveFileName; false (nothing done) when it is empty.
  bool SaveToFile();
  bool LoadFromFile();
  // The key's trailing backslashes never matter; an empty key does nothing.
  void SaveToRegistry(const std::string& key);
  void LoadFromRegistry(const std::string& key);
  // With SaveKeyName; false (nothing done) when it is empty.
  bool SaveToRegistry();
  bool LoadFromRegistry();

  // Where a history file of that name lives.
  static std::string HistoryFilePath(const std::string& file_name);

 protected:
  void Loaded() override;

 private:
  std::string SectionName() const;
  bool IsDesigning() const;

  THistoryMode save_mode_ = hsAuto;
  std::string save_key_name_;
  std::string save_file_name_;
  std::string save_section_name_;
};

}  // namespace components

#endif  // COMPONENTS_HISTORY_COMBO_BOX_H_
