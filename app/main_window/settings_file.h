// The settings file Quorvel_K.ini in the suite's per-user folder: window
// positions and every option, as list indexes, numbers and texts. It is read
// key by key over values the caller already holds (a missing file or key, a
// value that is not a number or lies outside its list, leaves the value
// held, as does a text longer than any usable one), and written whole,
// replacing the earlier file only once the new one is complete; a text reads
// back exactly as it was written.
#ifndef APP_MAIN_WINDOW_SETTINGS_FILE_H_
#define APP_MAIN_WINDOW_SETTINGS_FILE_H_

#include <array>
#include <string>

namespace quorvel_k {

inline constexpr int kMaxStartNumber = 9999;
// The lists C1_01 to C1_09, in that order.
inline constexpr int kScanAndSaveLists = 9;

struct ProgramSettings {
  int main_top = 0;        // [SET] M_TOP, M_LEFT
  int main_left = 0;
  int preview_top = 0;     // [SET] P_TOP, P_LEFT
  int preview_left = 0;
  std::string source_name;  // [SET0] C0_01
  std::string save_folder;  // C0_02
  int file_name_form = 0;   // C0_03
  std::string fixed_text;   // C0_04
  int start_number = 1;     // C0_05
  std::array<int, kScanAndSaveLists> list_indexes{};  // [SET1] C1_01 to C1_09
};

// <per-user folder>/Quorvel_K.ini.
std::string SettingsFilePath();

void ReadSettings(const std::string& path, ProgramSettings& settings);
// Whether `text` can be kept: a value stands on one line, so a text with a
// line break is left out of the file (its key then reads as missing).
bool IsStorableText(const std::string& text);
// Only P_TOP and P_LEFT, as the preview window reads them.
void ReadPreviewPosition(const std::string& path, ProgramSettings& settings);
// The file's text: [SET], [SET0] and [SET1] with their keys in order.
std::string SettingsText(const ProgramSettings& settings);
// False (the earlier file as it was) when the file could not be replaced.
bool WriteSettings(const std::string& path, const ProgramSettings& settings);

}  // namespace quorvel_k

#endif  // APP_MAIN_WINDOW_SETTINGS_FILE_H_
