// UTF-8 text helpers; see utf8.h. The decoder accepts only well-formed
// sequences (shortest form, no surrogates, at most U+10FFFF); anything else is
// one byte of U+FFFD, so a walk over hostile text always advances.
#include "plat/utf8.h"

#include <cstring>

namespace plat {
namespace {

// DecodeOne also returns this for every malformed sequence, so a real U+FFFD in the text can be
// told apart only by its bytes (see IsValidAt).
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at `text[0..size)`; `length` gets its byte count.
char32_t DecodeOne(const unsigned char* text, size_t size, size_t& length) {
  // Set before any check, so every failure below consumes exactly one byte and a walk always moves
  // forward.
  length = 1;
  const unsigned char lead = text[0];
  if (lead < 0x80) return lead;
  size_t trail;
  char32_t value;
  char32_t minimum;
  // 0xC0 and 0xC1 are left out because they could only encode values below 0x80; leads above 0xF4
  // could only encode values past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3, value = lead & 0x07, minimum = 0x10000;
  } else {
    return kReplacement;
  }
  // A sequence cut short by the end of the buffer fails here, before any trail byte past `size` is
  // read.
  if (size < trail + 1) return kReplacement;
  for (size_t i = 1; i <= trail; ++i) {
    // Every trail byte must have the form 10xxxxxx.
    if ((text[i] & 0xC0) != 0x80) return kReplacement;
    value = (value << 6) | (text[i] & 0x3F);
  }
  // The minimum rejects overlong forms: E0 80 AF gives 0x2F, below 0x800. F4 90 80 80 gives
  // 0x110000, and ED A0 80 gives the surrogate 0xD800.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
  length = trail + 1;
  return value;
}

// Calls visit(code point, its bytes) for each character of `text`; an
// invalid byte is U+FFFD with that one byte.
template <class Visit>
void ForEachCharacter(std::string_view text, Visit visit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    size_t length;
    const char32_t c = DecodeOne(bytes + i, text.size() - i, length);
    visit(c, text.substr(i, length));
    i += length;
  }
}

// True for any well-formed character, including EF BF BD itself, which DecodeOne cannot
// distinguish from a failure by value alone.
bool IsValidAt(const unsigned char* text, size_t size, size_t& length) {
  const char32_t value = DecodeOne(text, size, length);
  return value != kReplacement || (length == 3 && text[0] == 0xEF && text[1] == 0xBF && text[2] == 0xBD);
}

// Only ASCII and full-width Latin letters change; for example full-width a (0xFF41) minus 0x20 is
// full-width A (0xFF21).
char32_t FoldCase(char32_t c, bool to_upper) {
  if (to_upper) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;  // full-width a-z
  } else {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;  // full-width A-Z
  }
  return c;
}

// Unchanged characters copy their original bytes, and invalid bytes are never re-encoded as
// U+FFFD. A changed full-width letter is re-encoded and stays 3 bytes.
std::string MapCase(std::string_view text, bool to_upper) {
  std::string out;
  out.reserve(text.size());
  ForEachCharacter(text, [&](char32_t c, std::string_view bytes) {
    const char32_t mapped = FoldCase(c, to_upper);
    if (mapped == c) {
      out.append(bytes);  // invalid bytes pass through untouched
    } else {
      out += ToUtf8(mapped);
    }
  });
  return out;
}

// Reduces any comparison result to -1, 0 or 1.
int Sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

const char* CharNext(const char* text) {
  // A null pointer or one already on the NUL is returned as it is, so repeated calls stay on the
  // terminator.
  if (text == nullptr || *text == '\0') return text;
  size_t length;
  (void)DecodeOne(reinterpret_cast<const unsigned char*>(text), ::strnlen(text, 4), length);
  return text + length;
}

const char* CharPrev(const char* start, const char* current) {
  if (start == nullptr || current == nullptr || current <= start) return start;
  // Back over at most three trail bytes to a lead byte; its character must
  // end exactly at `current`, else the previous byte stands alone.
  const char* lead = current - 1;
  // Stops at `start`, after three trail bytes, or at the first byte that is not a trail byte.
  for (int trail = 0; lead > start && trail < 3 && (static_cast<unsigned char>(*lead) & 0xC0) == 0x80; ++trail) --lead;
  size_t length;
  (void)DecodeOne(reinterpret_cast<const unsigned char*>(lead), static_cast<size_t>(current - lead), length);
  // For 日 (E6 97 A5) with current just past A5, lead backs up two bytes to E6 and decodes 3 bytes,
  // ending exactly at current, so E6 is returned.
  return lead + length == current ? lead : current - 1;
}

// The same lead range DecodeOne accepts, so any byte counted here starts a multi-byte form.
bool IsDBCSLeadByte(BYTE byte) { return byte >= 0xC2 && byte <= 0xF4; }

int DoubleByteWidth(char32_t code_point) {
  return code_point <= 0x7F || (code_point >= 0xFF61 && code_point <= 0xFF9F) ? 1 : 2;
}

int CompareStringLocale(std::string_view a, std::string_view b, bool ignore_case) {
  if (!ignore_case) {
    // Byte order of well-formed UTF-8 is code-point order.
    return Sign(a.compare(b));
  }
  // Both sides are lowered with AnsiLowerCase, so only ASCII and full-width Latin letters compare
  // equal across case.
  return Sign(AnsiLowerCase(a).compare(AnsiLowerCase(b)));
}

int lstrcmp(const char* a, const char* b) {
  // Null sorts before non-null and two nulls are equal: (a != null) - (b != null) gives -1, 1 or
  // 0.
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  return CompareStringLocale(a, b, false);
}

int lstrcmpi(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  return CompareStringLocale(a, b, true);
}

std::string AnsiUpperCase(std::string_view text) { return MapCase(text, true); }
std::string AnsiLowerCase(std::string_view text) { return MapCase(text, false); }

std::u32string ToUtf32(std::string_view text) {
  std::u32string out;
  // The byte count is an upper bound on the code-point count, since every character takes at least
  // one byte.
  out.reserve(text.size());
  ForEachCharacter(text, [&](char32_t c, std::string_view) { out += c; });
  return out;
}

std::string ToUtf8(char32_t c) {
  // Surrogates and values past U+10FFFF become U+FFFD, so the result is always well-formed UTF-8.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) out += ToUtf8(c);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    size_t length;
    // Returns false at the first malformed sequence; an empty text is valid.
    if (!IsValidAt(bytes + i, text.size() - i, length)) return false;
    i += length;
  }
  return true;
}

// The result is a prefix view of `text`, so it must not outlive the caller's buffer.
std::string_view CutAtCodePoint(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t end = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  while (end < text.size()) {
    size_t length;
    (void)DecodeOne(bytes + end, text.size() - end, length);
    // Stops before the first character that would cross the limit; invalid bytes count as one-byte
    // characters.
    if (end + length > max_bytes) break;
    end += length;
  }
  return text.substr(0, end);
}

// C0 controls (below 0x20), DEL (0x7F) and the C1 range 0x80..0x9F.
bool IsControlCharacter(char32_t code_point) { return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F); }

std::string WithoutControlCharacters(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  ForEachCharacter(text, [&](char32_t c, std::string_view bytes) {
    // The decoded code point decides. A raw 0x85 byte decodes to U+FFFD and is kept, while the
    // well-formed C2 85 is U+0085 and is dropped.
    if (!IsControlCharacter(c)) kept.append(bytes);
  });
  return kept;
}

bool HasControlCharacter(std::string_view text) {
  bool has_one = false;
  // Visits the whole text even after a hit; the result is true if any character was a control.
  ForEachCharacter(text, [&](char32_t c, std::string_view) { has_one = has_one || IsControlCharacter(c); });
  return has_one;
}

}  // namespace plat
