// The option lists' items and values, in the order the lists show them.
#include "main_window/option_lists.h"

namespace quorvel_k {
namespace {

constexpr OptionItem kFileNameForms[] = {
    {"ﾀｲﾑｽﾀﾝﾌﾟ(西暦4桁),年月日_時分秒", 0},
    {"ﾀｲﾑｽﾀﾝﾌﾟ(西暦2桁),年月日_時分秒", 1},
    {"任意文字列,文字列_振番", 2},
};
constexpr const char* kTimeStampPatterns[] = {
    "<year><month><day>_<hour><minute><second>.<ext>",
    "<year:2><month><day>_<hour><minute><second>.<ext>",
};

// MediaFormat: 101 BMP, 102 TIFF, 103 JPEG, 104 PCX, 106 PNG. Compression:
// 1 none, 101 run length, 202 PackBits, 203 Huffman, 204 MH, 205 MR, 206 MMR.
// InterlacedImage: 1 none, 2 interlaced.
constexpr SaveFormatItem kSaveFormats[] = {
    {"BMP,2色/16色/256色/ｸﾞﾚｰｽｹｰﾙ/ﾌﾙｶﾗｰ", 101, 1, kInterlaceNotSet},
    {"BMP-RLE圧縮,2色/16色", 101, 101, kInterlaceNotSet},
    {"TIFF,2色/16色/256色/ｸﾞﾚｰｽｹｰﾙ/ﾌﾙｶﾗｰ", 102, 1, kInterlaceNotSet},
    {"TIFF-PackBits圧縮,2色/16色/256色/ｸﾞﾚｰｽｹｰﾙ/ﾌﾙｶﾗｰ", 102, 202, kInterlaceNotSet},
    {"TIFF-Huffman圧縮,2色", 102, 203, kInterlaceNotSet},
    {"TIFF-MH(G3)圧縮,2色", 102, 204, kInterlaceNotSet},
    {"TIFF-MR(G3)圧縮,2色", 102, 205, kInterlaceNotSet},
    {"TIFF-MMR(G4)圧縮,2色", 102, 206, kInterlaceNotSet},
    {"JPEG,ｸﾞﾚｰｽｹｰﾙ/ﾌﾙｶﾗｰ", 103, 1, 1},
    {"JPEG-ﾌﾟﾛｸﾞﾚｯｼﾌﾞ,ｸﾞﾚｰｽｹｰﾙ/ﾌﾙｶﾗｰ", 103, 1, 2},
    {"PCX,2色/256色/ｸﾞﾚｰｽｹｰﾙ/ﾌﾙｶﾗｰ", 104, 1, kInterlaceNotSet},
    {"PNG,2色/16色/256色/ｸﾞﾚｰｽｹｰﾙ/ﾌﾙｶﾗｰ", 106, 1, 1},
    {"PNG-ｲﾝﾀｰﾚｰｽ,2色/16色/256色/ｸﾞﾚｰｽｹｰﾙ/ﾌﾙｶﾗｰ", 106, 1, 2},
};
constexpr int kJpegFirst = 8;
constexpr int kJpegLast = 9;
constexpr int kPngFirst = 11;
constexpr int kPngLast = 12;

// Quality is the index + 1.
constexpr OptionItem kQualities[] = {
    {"0-低画質,高圧縮率(ﾌｧｲﾙ小)", 1}, {"1-低画質,高圧縮率", 2}, {"2-低画質,高圧縮率", 3},
    {"3-標準", 4},                    {"4-標準", 5},            {"5-標準", 6},
    {"6-高画質", 7},                  {"7-高画質", 8},          {"8-最高画質,低圧縮率", 9},
    {"9-最高画質,低圧縮率(ﾌｧｲﾙ大)", 10},
};

// ColorDepth: 0 the scanner's, 1 two colours, 4 sixteen, 8 256, 9 grey, 12 full colour.
constexpr OptionItem kColours[] = {
    {"ﾃﾞﾌｫﾙﾄ,ｽｷｬﾅ設定値", 0},
    {"2色,BMP/TIFF/PCX/PNG", 1},
    {"16色,BMP/TIFF/PNG", 4},
    {"256色,BMP/TIFF/PCX/PNG", 8},
    {"ｸﾞﾚｰｽｹｰﾙ,BMP/TIFF/JPEG/PCX/PNG", 9},
    {"ﾌﾙｶﾗｰ,BMP/TIFF/JPEG/PCX/PNG", 12},
};

constexpr OptionItem kSaveResolutions[] = {
    {"75x75dpi", 75},   {"100x100dpi", 100}, {"200x200dpi", 200}, {"300x300dpi", 300},
    {"400x400dpi", 400}, {"500x500dpi", 500}, {"600x600dpi", 600},
};

// Clockwise quarter turns.
constexpr OptionItem kRotations[] = {
    {"しない,ｽｷｬﾝ時の角度を維持", 0},
    {"90度", 1},
    {"180度", 2},
    {"270度", 3},
};

constexpr OptionItem kScannerDialog[] = {
    {"しない", 0},
    {"する,ｽｷｬﾅ用ｲﾝﾀｰﾌｪｰｽを開く", 1},
};

constexpr OptionItem kFeeder[] = {
    {"使用しない", 0},
    {"使用する,※要ｵｰﾄﾌｨｰﾀﾞ対応機器", 1},
};

// 0: the scanner's own resolution.
constexpr OptionItem kScanResolutions[] = {
    {"ﾃﾞﾌｫﾙﾄ,ｽｷｬﾅ設定値", 0}, {"75x75dpi", 75},   {"100x100dpi", 100}, {"200x200dpi", 200},
    {"300x300dpi", 300},      {"400x400dpi", 400}, {"500x500dpi", 500}, {"600x600dpi", 600},
};

// TwainPaperSize: 0 the scanner's, 1 its largest, 3-7 A3 to B5 portrait,
// 8-12 landscape, 15 and 16 the postcard. The user-defined size (2) and
// letter and legal (13, 14) are not offered.
constexpr OptionItem kPaperSizes[] = {
    {"ﾃﾞﾌｫﾙﾄ,ｽｷｬﾅ設定値", 0}, {"ｽｷｬﾅ最大値", 1},        {"A3-縦,297x420mm", 3},  {"A4-縦,210x297mm", 4},
    {"A5-縦,148x210mm", 5},    {"B4-縦,250x354mm", 6},   {"B5-縦,182x257mm", 7},  {"A3-横,420x297mm", 8},
    {"A4-横,297x210mm", 9},    {"A5-横,210x148mm", 10},  {"B4-横,354x250mm", 11}, {"B5-横,257x182mm", 12},
    {"ﾊｶﾞｷ-縦,100x148mm", 15}, {"ﾊｶﾞｷ-横,148x100mm", 16},
};

}  // namespace

std::span<const OptionItem> FileNameFormItems() { return kFileNameForms; }
const char* TimeStampPattern(int index) { return kTimeStampPatterns[index]; }
std::span<const SaveFormatItem> SaveFormatItems() { return kSaveFormats; }
std::span<const OptionItem> QualityItems() { return kQualities; }
std::span<const OptionItem> ColourItems() { return kColours; }
std::span<const OptionItem> SaveResolutionItems() { return kSaveResolutions; }
std::span<const OptionItem> RotationItems() { return kRotations; }
std::span<const OptionItem> ScannerDialogItems() { return kScannerDialog; }
std::span<const OptionItem> FeederItems() { return kFeeder; }
std::span<const OptionItem> ScanResolutionItems() { return kScanResolutions; }
std::span<const OptionItem> PaperSizeItems() { return kPaperSizes; }

bool IsJpegFormat(int index) { return index >= kJpegFirst && index <= kJpegLast; }

bool IsFormatWithoutResolution(int index) {
  return IsJpegFormat(index) || (index >= kPngFirst && index <= kPngLast);
}

}  // namespace quorvel_k
