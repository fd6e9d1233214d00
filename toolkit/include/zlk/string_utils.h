// Text routines of the toolkit: delimiter-coded field strings, padding,
// trims, the folder-slash routines and small parsers. Texts are UTF-8;
// positions are 1-based byte positions, widths count characters.
#ifndef ZLK_STRING_UTILS_H_
#define ZLK_STRING_UTILS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace plat {
class TStrings;
}

namespace zlk {

// Field strings: fields separated by one delimiter, numbered from 0.
std::string ZLKCodeString(const std::vector<std::string>& fields, char delimiter);
std::string ZLKCodeInt(const std::vector<int>& values, char delimiter);
// Delimiters + 1; a text without a delimiter counts 1, the empty text 0.
int ZLKGetCodedCount(const std::string& text, char delimiter);
// Field n; empty when the text has fewer than n delimiters.
std::string ZLKGetCodedString(const std::string& text, char delimiter, int n);
// Field n as an integer (EConvertError when it is not one); -1 for an empty field.
int ZLKGetCodedInt(const std::string& text, char delimiter, int n);
// Replaces field n, appending delimiters first when the text has fewer fields.
void ZLKSetCodedString(std::string& text, const std::string& value, char delimiter, int n);

// Padding to `width` characters; a text at least as wide is returned as it is.
std::string ZLKAddCharL(const std::string& text, int width, char fill);
std::string ZLKAddCharR(const std::string& text, int width, char fill);
std::string ZLKAddSpaceL(const std::string& text, int width);
std::string ZLKAddSpaceR(const std::string& text, int width);
std::string ZLKAddZeroL(const std::string& text, int width);
std::string ZLKAddZeroR(const std::string& text, int width);
std::string ZLKFillString(int count, char fill);
std::string ZLKSpace(int count);

int ZLKCount(const std::string& text, char c);
// 1-based position of the last `c`, 0 when absent.
int ZLKBackPos(char c, const std::string& text);
// True for the empty text and a text of spaces only.
bool ZLKEmpty(const std::string& text);
std::string ZLKTrimL(const std::string& text);
std::string ZLKTrimR(const std::string& text);
std::string ZLKTrim(const std::string& text);
// The text before / after the first `c`; the whole text when there is none.
std::string ZLKGetFirstString(const std::string& text, char c);
std::string ZLKGetSecondString(const std::string& text, char c);
std::string ZLKReplaceChar(const std::string& text, char from, char to);

// A folder's trailing "/": added unless present (a blank text gets one),
// removed from a text that is not blank.
std::string ZLKSlashAdd(const std::string& text);
std::string ZLKSlashRemove(const std::string& text);

// 1-based position of the first decimal digit, stepping over multi-byte
// characters whole; 0 when there is none.
int ZLKScanToNumber(const std::string& text);

// The fields of `text` as the lines of `strings` (cleared first).
void ZLKParseToStrList(const std::string& text, char delimiter, plat::TStrings& strings);
// The divisors of n in ascending order, each once (12: 1 2 3 4 6 12); none for n < 1.
void ZLKGetDivider(plat::TStrings& list, int64_t n);

}  // namespace zlk

#endif  // ZLK_STRING_UTILS_H_
