// Fixed texts checked and escaped for the pattern language.
#include "main_window/name_pattern.h"

#include "main_window/option_lists.h"

namespace quorvel_k {

bool IsUsableFixedText(const std::string& text) {
  if (text.empty() || text == "." || text == "..") return false;
  return text.find('/') == std::string::npos && text.find('\0') == std::string::npos;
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
