/*
 * Tests the UTF-8 text helpers and the URL helpers, each test driven by a table of inputs and
 * expected results. The character tests walk one mixed buffer, kMixed, forwards with CharNext and
 * back with CharPrev, and must land on the same character starts both ways. The other text tests
 * cover display widths, lead bytes, case mapping, comparison, validation, conversion, cutting at a
 * byte limit and removing control characters. The URL tests turn file URLs into paths and back,
 * and check canonicalisation under several flag sets.
 */
#include "plat/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plat/url.h"

namespace {

using plat::DWORD;

// "a", "é" (2 bytes), "日" (3), "😀" (4), a stray 0xFF, "ｱ" (half-width kana, 3).
constexpr char kMixed[] = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\xFF\xEF\xBD\xB1";

TEST(TextTest, CharNextAndCharPrevWalkWholeCharacters) {
  // Byte offsets where each character of kMixed starts: "a" at 0, é at 1 (2 bytes), 日 at 3, 😀 at 6
  // (4 bytes), the stray 0xFF at 10 as one byte, and ｱ at 11; the NUL follows at 14.
  const std::vector<size_t> starts = {0, 1, 3, 6, 10, 11};
  const char* p = kMixed;
  for (size_t i = 1; i < starts.size(); ++i) {
    p = plat::CharNext(p);
    EXPECT_EQ(static_cast<size_t>(p - kMixed), starts[i]);
  }
  // From ｱ at offset 11, one more step covers its three bytes and reaches the NUL at 14.
  p = plat::CharNext(p);
  EXPECT_EQ(p, kMixed + std::strlen(kMixed));
  EXPECT_EQ(plat::CharNext(p), p);  // stays on the NUL
  // Counts i down from 6 to 0, so the walk back from the NUL must visit every start in reverse,
  // including the lone 0xFF at 10.
  for (size_t i = starts.size(); i-- > 0;) {
    p = plat::CharPrev(kMixed, p);
    EXPECT_EQ(static_cast<size_t>(p - kMixed), starts[i]);
  }
  EXPECT_EQ(plat::CharPrev(kMixed, kMixed), kMixed);
  // A trail byte with no lead before it steps back alone.
  const char orphan[] = "a\x80\x80";
  EXPECT_EQ(plat::CharPrev(orphan, orphan + 3), orphan + 2);
  // A cut character at the end of the text is single bytes, never a read past the NUL.
  const char cut[] = "\xE6\x97";
  // CharNext bounds its decode with strnlen(text, 4), which is 2 here; three bytes are needed, so
  // the decode fails and it steps one byte.
  EXPECT_EQ(plat::CharNext(cut), cut + 1);
}

TEST(TextTest, WidthsAndLeadBytes) {
  // Width 1 covers code points up to 0x7F and the range 0xFF61..0xFF9F; 0xFFA0, just past that
  // range, and é (0xE9) are 2, as is anything else.
  const std::pair<char32_t, int> widths[] = {{U'A', 1}, {0x7F, 1}, {0xE9, 2}, {0x65E5, 2},
                                             {0xFF61, 1}, {0xFF9F, 1}, {0xFFA0, 2}, {0x1F600, 2}};
  for (const auto& [code_point, width] : widths) EXPECT_EQ(plat::DoubleByteWidth(code_point), width) << static_cast<uint32_t>(code_point);
  // Only 0xC2..0xF4 count as lead bytes, so 0xC1 and 0xF5, the values just outside, are false, as
  // are ASCII and the trail byte 0x80.
  const std::pair<int, bool> leads[] = {{0x41, false}, {0x80, false}, {0xC1, false}, {0xC2, true},
                                        {0xE6, true},  {0xF4, true},  {0xF5, false}, {0xFF, false}};
  for (const auto& [byte, is_lead] : leads) EXPECT_EQ(plat::IsDBCSLeadByte(static_cast<plat::BYTE>(byte)), is_lead) << byte;
}

TEST(TextTest, CaseMappingAndComparison) {
  // ASCII and full-width Latin letters change; é and kana do not.
  EXPECT_EQ(plat::AnsiUpperCase("abc\xEF\xBD\x81\xEF\xBD\x9A\xC3\xA9\xEF\xBD\xB1"),
            "ABC\xEF\xBC\xA1\xEF\xBC\xBA\xC3\xA9\xEF\xBD\xB1");
  // The stray 0xFF is not a character and is copied through unchanged.
  EXPECT_EQ(plat::AnsiLowerCase("ABC\xEF\xBC\xA1\xFF"), "abc\xEF\xBD\x81\xFF");
  EXPECT_EQ(plat::lstrcmpi("Readme.TXT", "readme.txt"), 0);
  // Full-width A and full-width a are equal once both sides are lowered.
  EXPECT_EQ(plat::lstrcmpi("\xEF\xBC\xA1", "\xEF\xBD\x81"), 0);
  // Without case folding, 'R' (0x52) sorts before 'r' (0x72).
  EXPECT_LT(plat::lstrcmp("Readme", "readme"), 0);
  EXPECT_GT(plat::lstrcmp("b", "a"), 0);
  // A null string sorts before every string, even an empty one.
  EXPECT_LT(plat::lstrcmp(nullptr, ""), 0);
  EXPECT_LT(plat::CompareStringLocale("z", "\xC3\xA9", false), 0);  // code-point order
}

TEST(TextTest, Utf8Validation) {
  const std::pair<std::string, bool> cases[] = {
      {"plain", true},
      {kMixed, false},  // the stray 0xFF
      {"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", true},
      {"\xC0\x80", false},          // overlong NUL
      {"\xE0\x80\xAF", false},      // overlong '/'
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE6\x97", false},          // cut
      {"\xEF\xBF\xBD", true},       // U+FFFD itself
  };
  // The decoded text is printed on failure so the failing case can be told apart.
  for (const auto& [text, valid] : cases) EXPECT_EQ(plat::IsValidUtf8(text), valid) << text;
  // The stray 0xFF becomes U+FFFD in place of one byte.
  EXPECT_EQ(plat::ToUtf32("a\xC3\xA9\xFF"), (std::u32string{U'a', 0xE9, 0xFFFD}));
  // The surrogate 0xD800 and 0x110000, past the last code point, each come out as EF BF BD.
  EXPECT_EQ(plat::ToUtf8(std::u32string{U'a', 0x65E5, 0x1F600, 0xD800, 0x110000}),
            "a\xE6\x97\xA5\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
  const std::string text = "ab\xE6\x97\xA5\xF0\x9F\x98\x80";
  // The text is a(0) b(1) 日(2..4) 😀(5..8), 9 bytes. Limits 3 and 4 keep 2 bytes because 日 would
  // end at 5; limits 5 to 8 keep 5; 9 or more keep all.
  const std::pair<size_t, size_t> cuts[] = {{0, 0}, {2, 2}, {3, 2}, {4, 2}, {5, 5}, {8, 5}, {9, 9}, {50, 9}};
  for (const auto& [limit, kept] : cuts) EXPECT_EQ(plat::CutAtCodePoint(text, limit).size(), kept) << limit;
}

TEST(TextTest, ControlCharactersAreC0DelAndC1) {
  struct Case {
    std::string text;
    std::string without;
  };
  const Case cases[] = {
      {"plain \xE6\x97\xA5", "plain \xE6\x97\xA5"},
      {"pa\tste\nnl\x7F" "del\r\n", "pastenldel"},
      {std::string("a\0b", 3), "ab"},
      {"\x01\x1F \x20~", "  ~"},
      {"nel\xC2\x85" "csi\xC2\x9B" "end", "nelcsiend"},          // C1: U+0085, U+009B
      {"\xC2\x80\xC2\x9F\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9"},  // U+0080 and U+009F go, U+00A0 stays
      {"raw\x85\x9B\xFF", "raw\x85\x9B\xFF"},                   // bytes that are no character stay
      {"\xC0\x8A", "\xC0\x8A"},                                 // an overlong line feed is no character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::WithoutControlCharacters(c.text), c.without) << testing::PrintToString(c.text);
    // HasControlCharacter must report a control character exactly when removing them changes the
    // text.
    EXPECT_EQ(plat::HasControlCharacter(c.text), c.without != c.text) << testing::PrintToString(c.text);
  }
}

TEST(UrlTest, FileUrlsGivePaths) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"file:///tmp/scan%20one.tif", "/tmp/scan one.tif"},
      {"FILE:///tmp/a.tif", "/tmp/a.tif"},
      {"file://localhost/tmp/a.tif", "/tmp/a.tif"},
      {"file://tmp/a.tif", "/tmp/a.tif"},
      {"file:///%E6%97%A5.tif", "/\xE6\x97\xA5.tif"},
      {"file:///a%zz", std::nullopt},
      {"file:///a%4", std::nullopt},
      {"file:///a%00b", std::nullopt},
      {"http://example.test/a.tif", std::nullopt},
      {"file:/tmp/a.tif", std::nullopt},
      {"/tmp/a.tif", std::nullopt},
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(plat::PathFromFileUrl(url), path) << url;
  // The scheme is matched ignoring case and nothing after the colon is needed.
  EXPECT_TRUE(plat::IsFileUrl("File:x"));
  EXPECT_FALSE(plat::IsFileUrl("http://x"));
  const std::string odd = "/tmp/50% of #1? \xE6\x97\xA5.tif";
  // A path with %, #, ?, a space and non-ASCII must survive the round trip unchanged.
  EXPECT_EQ(plat::PathFromFileUrl(plat::FileUrlFromPath(odd)), odd);
}

TEST(UrlTest, Canonicalisation) {
  struct Case {
    const char* url;
    DWORD flags;
    const char* expected;
  };
  // ".." that would climb above the root is dropped, dot segments in the query are left alone, and
  // the flags limit escaping, turn off path clean-up or decode escapes.
  const Case cases[] = {
      {"file:///tmp/a b/../c/./d.tif", 0, "file:///tmp/c/d.tif"},
      {"http://host/a/b/../../../x", 0, "http://host/x"},
      {"http://host/a b<c>", 0, "http://host/a%20b%3Cc%3E"},
      {"http://host/a b<c>", plat::ICU_ENCODE_SPACES_ONLY, "http://host/a%20b<c>"},
      {"http://host/a b/../c", plat::ICU_NO_META | plat::ICU_NO_ENCODE, "http://host/a b/../c"},
      {"http://host/a%20b", plat::ICU_DECODE, "http://host/a b"},
      {"http://host/a/./b?x=../y", 0, "http://host/a/b?x=../y"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(plat::InternetCanonicalizeUrl(c.url, out, c.flags));
    EXPECT_EQ(out, c.expected) << c.url;
  }
  std::string out;
  // A null URL is a failure rather than an empty result.
  EXPECT_FALSE(plat::InternetCanonicalizeUrl(nullptr, out, 0));
}

}  // namespace
