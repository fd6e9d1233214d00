// Field strings, padding, trims and the small parsers. Byte positions are
// safe on UTF-8 because every delimiter and digit looked for is ASCII, and
// no multi-byte character contains an ASCII byte.
#include "zlk/string_utils.h"

#include <algorithm>

#include "plat/forms/strings.h"
#include "plat/forms/sysutils.h"
#include "plat/utf8.h"

namespace zlk {

namespace {

// Byte offsets of every delimiter in `text`.
std::vector<size_t> DelimiterOffsets(const std::string& text, char delimiter) {
  // The offsets are in ascending order, one per delimiter byte.
  std::vector<size_t> offsets;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == delimiter) offsets.push_back(i);
  }
  return offsets;
}

// [begin, end) of field n, or false when the text has fewer than n delimiters.
bool FieldBounds(const std::string& text, char delimiter, int n, size_t& begin, size_t& end) {
  // A negative field index is never found.
  if (n < 0) return false;
  const std::vector<size_t> offsets = DelimiterOffsets(text, delimiter);
  const size_t index = static_cast<size_t>(n);
  // n may equal the number of delimiters, which selects the last field. For "a,b", n=1 gives
  // offsets {1}, begin 2 and end 3, so the field is "b"; n=2 returns false.
  if (index > offsets.size()) return false;
  begin = index == 0 ? 0 : offsets[index - 1] + 1;
  end = index < offsets.size() ? offsets[index] : text.size();
  return true;
}

// Lengths are counted in code points through a UTF-32 conversion, so padding widths are in
// characters and not bytes.
size_t CharacterCount(const std::string& text) { return plat::ToUtf32(text).size(); }

std::string Padding(const std::string& text, int width, char fill) {
  const size_t length = CharacterCount(text);
  // Text already at or beyond the width gets no padding and is never cut.
  if (width <= 0 || length >= static_cast<size_t>(width)) return {};
  return std::string(static_cast<size_t>(width) - length, fill);
}

}  // namespace

// An empty list gives "", and a single field gets no delimiter.
std::string ZLKCodeString(const std::vector<std::string>& fields, char delimiter) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += delimiter;
    text += fields[i];
  }
  return text;
}

std::string ZLKCodeInt(const std::vector<int>& values, char delimiter) {
  std::vector<std::string> fields;
  for (int value : values) fields.push_back(plat::IntToStr(value));
  return ZLKCodeString(fields, delimiter);
}

// Empty text has no fields, but text that holds only a delimiter has two empty ones.
int ZLKGetCodedCount(const std::string& text, char delimiter) {
  if (text.empty()) return 0;
  return ZLKCount(text, delimiter) + 1;
}

// A field index that is missing or negative gives "".
std::string ZLKGetCodedString(const std::string& text, char delimiter, int n) {
  size_t begin = 0;
  size_t end = 0;
  if (!FieldBounds(text, delimiter, n, begin, end)) return {};
  return text.substr(begin, end - begin);
}

// An empty or missing field gives -1, the same as a field that holds "-1".
int ZLKGetCodedInt(const std::string& text, char delimiter, int n) {
  const std::string field = ZLKGetCodedString(text, delimiter, n);
  return field.empty() ? -1 : plat::StrToInt(field);
}

void ZLKSetCodedString(std::string& text, const std::string& value, char delimiter, int n) {
  if (n < 0) return;
  // Enough delimiters are appended for field n to exist first. For example, "a" with n=2 becomes
  // "a,," and then field 2 is replaced, giving "a,,value".
  const int missing = n - ZLKCount(text, delimiter);
  if (missing > 0) text.append(static_cast<size_t>(missing), delimiter);
  size_t begin = 0;
  size_t end = 0;
  if (FieldBounds(text, delimiter, n, begin, end)) text.replace(begin, end - begin, value);
}

// Padding goes on the left; text that is already wide enough comes back unchanged.
std::string ZLKAddCharL(const std::string& text, int width, char fill) { return Padding(text, width, fill) + text; }
std::string ZLKAddCharR(const std::string& text, int width, char fill) { return text + Padding(text, width, fill); }
std::string ZLKAddSpaceL(const std::string& text, int width) { return ZLKAddCharL(text, width, ' '); }
std::string ZLKAddSpaceR(const std::string& text, int width) { return ZLKAddCharR(text, width, ' '); }
std::string ZLKAddZeroL(const std::string& text, int width) { return ZLKAddCharL(text, width, '0'); }
std::string ZLKAddZeroR(const std::string& text, int width) { return ZLKAddCharR(text, width, '0'); }

// A count of zero or less gives an empty string.
std::string ZLKFillString(int count, char fill) {
  return count > 0 ? std::string(static_cast<size_t>(count), fill) : "";
}
std::string ZLKSpace(int count) { return ZLKFillString(count, ' '); }

int ZLKCount(const std::string& text, char c) { return static_cast<int>(std::count(text.begin(), text.end(), c)); }

// The result is the 1-based position of the last occurrence, or 0 if there is none: "a/b/" with
// '/' gives 4.
int ZLKBackPos(char c, const std::string& text) {
  const size_t found = text.rfind(c);
  return found == std::string::npos ? 0 : static_cast<int>(found) + 1;
}

// Empty text counts as empty. Only the space character is checked, so tabs make the text
// non-empty.
bool ZLKEmpty(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string ZLKTrimL(const std::string& text) { return plat::TrimLeft(text); }
std::string ZLKTrimR(const std::string& text) { return plat::TrimRight(text); }
std::string ZLKTrim(const std::string& text) { return plat::Trim(text); }

std::string ZLKGetFirstString(const std::string& text, char c) {
  const size_t found = text.find(c);
  return found == std::string::npos ? text : text.substr(0, found);
}

// Without `c`, the whole text comes back, not an empty string: "key=val" gives "val" and "key"
// gives "key".
std::string ZLKGetSecondString(const std::string& text, char c) {
  const size_t found = text.find(c);
  return found == std::string::npos ? text : text.substr(found + 1);
}

std::string ZLKReplaceChar(const std::string& text, char from, char to) {
  std::string result = text;
  std::replace(result.begin(), result.end(), from, to);
  return result;
}

// Empty text becomes "/".
std::string ZLKSlashAdd(const std::string& text) {
  if (!text.empty() && text.back() == '/') return text;
  return text + '/';
}

// The ZLKEmpty test comes before back(), so empty text never reaches back(). Text of spaces only
// is returned unchanged.
std::string ZLKSlashRemove(const std::string& text) {
  if (ZLKEmpty(text) || text.back() != '/') return text;
  return text.substr(0, text.size() - 1);
}

// The result is the 1-based byte offset of the first ASCII digit, or 0 if there is none. CharNext
// steps one character at a time. For example, "ab3" gives 3.
int ZLKScanToNumber(const std::string& text) {
  const char* const start = text.c_str();
  for (const char* p = start; *p != '\0'; p = plat::CharNext(p)) {
    if (*p >= '0' && *p <= '9') return static_cast<int>(p - start) + 1;
  }
  return 0;
}

// Every field is added, empty ones included: "a,,b" adds three lines.
void ZLKParseToStrList(const std::string& text, char delimiter, plat::TStrings& strings) {
  strings.Clear();
  const int count = ZLKGetCodedCount(text, delimiter);
  for (int i = 0; i < count; ++i) strings.Add(ZLKGetCodedString(text, delimiter, i));
}

void ZLKGetDivider(plat::TStrings& list, int64_t n) {
  std::vector<int64_t> divisors;
  // Trial division stops at the square root; `d <= n / d` avoids computing d·d. For n=12 the pairs
  // are 1,12, 2,6 and 3,4, and the loop stops at 4. An n of 0 or less leaves the list empty.
  for (int64_t d = 1; n > 0 && d <= n / d; ++d) {
    if (n % d != 0) continue;
    divisors.push_back(d);
    divisors.push_back(n / d);
  }
  std::sort(divisors.begin(), divisors.end());
  // For a square, the root is pushed twice (16 gives 4 twice), and unique drops the copy after the
  // sort.
  divisors.erase(std::unique(divisors.begin(), divisors.end()), divisors.end());
  list.Clear();
  for (int64_t d : divisors) list.Add(plat::IntToStr(d));
}

}  // namespace zlk
