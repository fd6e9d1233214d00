// The main window's ten option lists: each item's text (the list's two
// columns, comma-separated) and what the item stands for on the
// auto-acquire control. Index 0 is the first item of each list.
#ifndef APP_MAIN_WINDOW_OPTION_LISTS_H_
#define APP_MAIN_WINDOW_OPTION_LISTS_H_

#include <cstdint>
#include <span>

namespace quorvel_k {

struct OptionItem {
  const char* text;
  int32_t value;
};

// C1_01: MediaFormat, Compression and (when not kInterlaceNotSet) InterlacedImage.
struct SaveFormatItem {
  const char* text;
  int32_t media_format;
  int32_t compression;
  int32_t interlaced;
};
inline constexpr int32_t kInterlaceNotSet = 0;

// C0_03: the patterns of the two time-stamp forms; the third form's pattern
// is the fixed text followed by kNumberedPatternEnd.
inline constexpr int kNumberedNames = 2;
inline constexpr char kNumberedPatternEnd[] = "<number:4>.<ext>";
std::span<const OptionItem> FileNameFormItems();   // value: unused
const char* TimeStampPattern(int index);           // index 0 or 1

std::span<const SaveFormatItem> SaveFormatItems();  // C1_01
std::span<const OptionItem> QualityItems();         // C1_02: Quality
std::span<const OptionItem> ColourItems();          // C1_03: ColorDepth
std::span<const OptionItem> SaveResolutionItems();  // C1_04: XResolution and YResolution
std::span<const OptionItem> RotationItems();        // C1_05: Rotation
std::span<const OptionItem> ScannerDialogItems();   // C1_06: ShowUI (0 or 1)
std::span<const OptionItem> FeederItems();          // C1_07: TwainAutoFeeder (0 or 1)
std::span<const OptionItem> ScanResolutionItems();  // C1_08: TwainResolution
std::span<const OptionItem> PaperSizeItems();       // C1_09: TwainPaperSize

// The JPEG items of C1_01 (JPEG quality applies), and those that write no
// resolution into the file (JPEG and PNG).
bool IsJpegFormat(int index);
bool IsFormatWithoutResolution(int index);

}  // namespace quorvel_k

#endif  // APP_MAIN_WINDOW_OPTION_LISTS_H_
