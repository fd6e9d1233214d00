// The comma-text splitter: one pass over the line, character by character.
#include "combo/comma_fields.h"

#include "plat/utf8.h"

namespace components {

namespace {

constexpr unsigned char kSpace = 0x20;

bool IsBlank(const char* at) {
  const auto byte = static_cast<unsigned char>(*at);
  return byte >= 1 && byte <= kSpace;
}

const char* SkipBlanks(const char* at) {
  while (IsBlank(at)) at = plat::CharNext(at);
  return at;
}

// A quoted field from its opening quote; `at` ends past the closing one.
std::string QuotedField(const char*& at) {
  std::string field;
  ++at;
  while (*at != '\0') {
    if (*at == '"') {
      if (at[1] != '"') {
        ++at;
        break;
      }
      field += '"';
      at += 2;
      continue;
    }
    const char* next = plat::CharNext(at);
    field.append(at, next);
    at = next;
  }
  return field;
}

}  // namespace

std::vector<std::string> SplitCommaFields(const std::string& line) {
  std::vector<std::string> fields;
  const char* at = SkipBlanks(line.c_str());
  while (*at != '\0') {
    if (*at == '"') {
      fields.push_back(QuotedField(at));
    } else {
      const char* start = at;
      while (static_cast<unsigned char>(*at) > kSpace && *at != ',') at = plat::CharNext(at);
      fields.emplace_back(start, at);
    }
    at = SkipBlanks(at);
    if (*at == ',') at = SkipBlanks(plat::CharNext(at));
  }
  return fields;
}

}  // namespace components
