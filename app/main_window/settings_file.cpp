// Reading the settings file through the class library's ini file, writing
// it whole through the kernel's atomic replacement.
#include "main_window/settings_file.h"

#include <span>

#include "main_window/option_lists.h"
#include "plat/atomic_file.h"
#include "plat/forms/inifiles.h"
#include "plat/ini.h"
#include "plat/user_folder.h"

namespace quorvel_k {
namespace {

constexpr char kPositions[] = "SET";
constexpr char kSourceAndNames[] = "SET0";
constexpr char kScanAndSave[] = "SET1";
constexpr const char* kListKeys[kScanAndSaveLists] = {"C1_01", "C1_02", "C1_03", "C1_04", "C1_05",
                                                     "C1_06", "C1_07", "C1_08", "C1_09"};

// The number of items of C1_01 to C1_09: a stored index must name one.
std::array<int, kScanAndSaveLists> ListSizes() {
  const auto size = [](auto items) { return static_cast<int>(items.size()); };
  return {size(SaveFormatItems()),    size(QualityItems()),     size(ColourItems()),
          size(SaveResolutionItems()), size(RotationItems()),   size(ScannerDialogItems()),
          size(FeederItems()),         size(ScanResolutionItems()), size(PaperSizeItems())};
}

// Longer texts are no usable folder, source or file name (a path has at
// most 4095 bytes): stored ones are refused, so a damaged or hostile file
// never fills a field with megabytes.
constexpr size_t kLongestText = 4095;

// The stored text when it is not longer than any usable one; else `value` stays.
void ReadText(plat::TIniFile& file, const char* section, const char* key, std::string& value) {
  std::string read = file.ReadString(section, key, value);
  if (read.size() <= kLongestText) value = std::move(read);
}

// The stored number when it is one and lies in [low, high]; else `value` stays.
void ReadInRange(plat::TIniFile& file, const char* section, const char* key, int low, int high, int& value) {
  const int read = file.ReadInteger(section, key, value);
  if (read >= low && read <= high) value = read;
}

// A text is written so that it reads back as it is (quoted when it begins
// or ends with a blank or a quote); one that cannot be stored is left out.
void Line(std::string& text, const char* key, const std::string& value) {
  if (!IsStorableText(value)) return;
  text += key;
  text += '=';
  text += plat::QuoteProfileValue(value);
  text += '\n';
}

}  // namespace

bool IsStorableText(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

std::string SettingsFilePath() { return plat::UserFolder() + "/Quorvel_K.ini"; }

void ReadPreviewPosition(const std::string& path, ProgramSettings& settings) {
  plat::TIniFile file(path);
  ReadInRange(file, kPositions, "P_TOP", INT32_MIN, INT32_MAX, settings.preview_top);
  ReadInRange(file, kPositions, "P_LEFT", INT32_MIN, INT32_MAX, settings.preview_left);
}

void ReadSettings(const std::string& path, ProgramSettings& settings) {
  plat::TIniFile file(path);
  constexpr int kAny = INT32_MIN;
  constexpr int kAnyHigh = INT32_MAX;
  ReadInRange(file, kPositions, "M_TOP", kAny, kAnyHigh, settings.main_top);
  ReadInRange(file, kPositions, "M_LEFT", kAny, kAnyHigh, settings.main_left);
  ReadPreviewPosition(path, settings);
  ReadText(file, kSourceAndNames, "C0_01", settings.source_name);
  ReadText(file, kSourceAndNames, "C0_02", settings.save_folder);
  ReadInRange(file, kSourceAndNames, "C0_03", 0, static_cast<int>(FileNameFormItems().size()) - 1,
              settings.file_name_form);
  ReadText(file, kSourceAndNames, "C0_04", settings.fixed_text);
  ReadInRange(file, kSourceAndNames, "C0_05", 0, kMaxStartNumber, settings.start_number);
  const std::array<int, kScanAndSaveLists> sizes = ListSizes();
  for (int i = 0; i < kScanAndSaveLists; ++i) {
    ReadInRange(file, kScanAndSave, kListKeys[i], 0, sizes[i] - 1, settings.list_indexes[i]);
  }
}

std::string SettingsText(const ProgramSettings& settings) {
  std::string text = "[SET]\n";
  Line(text, "M_TOP", std::to_string(settings.main_top));
  Line(text, "M_LEFT", std::to_string(settings.main_left));
  Line(text, "P_TOP", std::to_string(settings.preview_top));
  Line(text, "P_LEFT", std::to_string(settings.preview_left));
  text += "[SET0]\n";
  Line(text, "C0_01", settings.source_name);
  Line(text, "C0_02", settings.save_folder);
  Line(text, "C0_03", std::to_string(settings.file_name_form));
  Line(text, "C0_04", settings.fixed_text);
  Line(text, "C0_05", std::to_string(settings.start_number));
  text += "[SET1]\n";
  for (int i = 0; i < kScanAndSaveLists; ++i) Line(text, kListKeys[i], std::to_string(settings.list_indexes[i]));
  return text;
}

bool WriteSettings(const std::string& path, const ProgramSettings& settings) {
  return plat::ReplaceFileContents(path, SettingsText(settings));
}

}  // namespace quorvel_k
