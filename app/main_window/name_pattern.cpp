// Fixed texts checked and escaped for the pattern language.
#include "main_window/name_pattern.h"

#include "main_window/option_lists.h"

namespace quorvel_k {
namespace {

// The longest file name (bytes), and what a numbered name adds to its text:
// "0001" and ".tif" (every extension the control writes has three letters),
// and room for "_9999", the longest variant a taken name gets.
constexpr size_t kLongestFileName = 255;
constexpr size_t kNumberAndExtension = 4 + 1 + 3;
constexpr size_t kLongestVariant = 5;

}  // namespace

bool IsUsableFixedText(const std::string& text) {
  if (text.empty() || text == "." || text == "..") return false;
  return text.find('/') == std::string::npos && text.find('\0') == std::string::npos;
}

bool FitsFileName(const std::string& text) {
  return text.size() + kNumberAndExtension + kLongestVariant <= kLongestFileName;
}

std::string NumberedNamePattern(const std::string& text) {
  std::string pattern;
  for (char c : text) {
    pattern += c;
    if (c == '<') pattern += '<';
  }
  return pattern + kNumberedPatternEnd;
}

}  // namespace quorvel_k
