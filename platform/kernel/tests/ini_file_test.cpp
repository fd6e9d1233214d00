/*
 * Tests the INI functions of plat: string, integer and section lookups, listing of section and key
 * names, and writes of keys and whole sections. Lookups trim blanks, drop one pair of matching
 * quotes, match names without regard to case and take the first matching section and key; integers
 * clamp to the int range. Writes change only the lines they must, keep the file's line endings,
 * refuse names and values that would break the line structure, and leave the old file and no
 * temporary when they fail. Child processes rewrite the file or add keys at the same time, to show
 * that reads see every change and that concurrent writers lose nothing.
 */
#include "plat/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plat/fault_injection.h"
#include "plat/last_error.h"
#include "plat/testing/child_process.h"
#include "plat/testing/fixture.h"

namespace {

using plat::BYTE;
using plat::DWORD;
using plat::LONGLONG;

using plat::test::ReadFileBytes;
using plat::test::WriteFileBytes;

// A BOM, CRLF endings, duplicate sections and keys, mixed case, quotes,
// comments, blank padding and a line without '='.
constexpr char kSettings[] =
    "\xEF\xBB\xBF; settings of the scanner\r\n"
    "[Scanner]\r\n"
    "Device = Flatbed A4 \r\n"
    "resolution=300\r\n"
    "RESOLUTION=600\r\n"
    "Caption=\"  quoted text  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "not a key line\r\n"
    ";Commented=1\r\n"
    "\r\n"
    "[Window]\r\n"
    "Left=-12px\r\n"
    "Top=+7\r\n"
    "Width=abc\r\n"
    "Huge=99999999999\r\n"
    "\r\n"
    "[scanner]\r\n"
    "Device=second copy\r\n"
    "Extra=only in the copy\r\n";

// WorkPath and ConfigHome come from the PlatformTest fixture.
class IniFileTest : public plat::test::PlatformTest {
 protected:
  std::string Get(const char* section, const char* key, const char* def, const std::string& file) {
    std::string out;
    const DWORD length = plat::GetPrivateProfileString(section, key, def, out, file.c_str());
    // Every string lookup also checks that the returned count equals the length of the text it
    // produced.
    EXPECT_EQ(length, out.size());
    return out;
  }
};

TEST_F(IniFileTest, ReadsTheTableOfCases) {
  const std::string file = WorkPath("settings.ini");
  WriteFileBytes(file, kSettings);
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
  };
  // The later "[scanner]" matches "[Scanner]" without regard to case and is shadowed by it, so
  // "Extra", found only in the copy, reads as the default; a null default reads as "".
  const Case cases[] = {
      {"Scanner", "Device", "-", "Flatbed A4"},            // blanks trimmed
      {"SCANNER", "device", "-", "Flatbed A4"},            // case-insensitive; first section wins
      {"Scanner", "Resolution", "-", "300"},               // first key wins
      {"Scanner", "Caption", "-", "  quoted text  "},      // one pair of quotes removed
      {"Scanner", "Single", "-", "x"},                     //
      {"Scanner", "Half", "-", "\"open"},                  // an unmatched quote stays
      {"Scanner", "Empty", "-", ""},                       // present but empty
      {"Scanner", "Commented", "dflt", "dflt"},            // comment lines are not keys
      {"Scanner", "not a key line", "dflt", "dflt"},       // lines without '=' are ignored
      {"Scanner", "Extra", "dflt", "dflt"},                // the duplicate section is shadowed
      {"Window", "Left", nullptr, "-12px"},                //
      {"Nowhere", "Left", " padded default ", "padded default"},
      {"Nowhere", "Left", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Get(c.section, c.key, c.def, file), c.expected);
  }
  struct IntCase {
    const char* key;
    int def;
    int expected;
  };
  // A present key with no leading number gives 0, not the default; "-12px" reads its leading -12,
  // "+7" reads 7, and 99999999999 clamps to 2147483647.
  const IntCase int_cases[] = {
      {"Left", 5, -12}, {"Top", 5, 7}, {"Width", 5, 0}, {"Huge", 5, 2147483647}, {"Missing", 5, 5},
  };
  for (const IntCase& c : int_cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(plat::GetPrivateProfileInt("window", c.key, c.def, file.c_str()), c.expected);
  }
  // A null section lists each section name followed by a NUL, the shadowed copy not repeated:
  // 7+1+6+1 = 15 bytes.
  EXPECT_EQ(Get(nullptr, nullptr, nullptr, file), std::string("Scanner\0Window\0", 15));
  // A null key lists the section's keys the same way: 4+1+3+1+5+1+4+1 = 20 bytes.
  EXPECT_EQ(Get("Window", nullptr, nullptr, file), std::string("Left\0Top\0Width\0Huge\0", 20));
  std::vector<std::string> lines;
  // The vector form returns each key line as the file has it, without trimming.
  plat::GetPrivateProfileSection("window", lines, file.c_str());
  EXPECT_EQ(lines, (std::vector<std::string>{"Left=-12px", "Top=+7", "Width=abc", "Huge=99999999999"}));

  // Keys in front of the first section belong to none; a last line without
  // an ending is read like any other.
  WriteFileBytes(file, "Device=loose\n[Scanner]\nOther=1\n[Window]\nLeft=3");
  EXPECT_EQ(Get("Scanner", "Device", "dflt", file), "dflt");
  EXPECT_EQ(Get("Window", "Left", "dflt", file), "3");
}

TEST_F(IniFileTest, AMissingFileReadsAsEmpty) {
  const std::string file = WorkPath("absent.ini");
  EXPECT_EQ(Get("A", "B", "fallback", file), "fallback");
  EXPECT_EQ(Get(nullptr, nullptr, nullptr, file), "");
  EXPECT_EQ(plat::GetPrivateProfileInt("A", "B", 42, file.c_str()), 42);
}

// A value written after "key=" as QuoteProfileValue gives it reads back as
// it was: blanks and quotes at its ends survive the reader's trimming and
// unquoting; other values are written as they are.
TEST_F(IniFileTest, QuotedValuesReadBackAsTheyWere) {
  struct Case {
    std::string value;
    std::string written;
  };
  // Quotes are added only when a value begins or ends with a blank or a quote; the reader then
  // removes exactly that outer pair, so "\"" is written as three quotes and reads back as one.
  const Case cases[] = {
      {"plain", "plain"},
      {"inner  \"quotes\" and 'blanks' too", "inner  \"quotes\" and 'blanks' too"},
      {"", ""},
      {"  both  ", "\"  both  \""},
      {"\ttab", "\"\ttab\""},
      {"end ", "\"end \""},
      {"\"quoted\"", "\"\"quoted\"\""},
      {"'single'", "\"'single'\""},
      {"open\"", "\"open\"\""},
      {"\"", "\"\"\""},
  };
  const std::string file = WorkPath("quoted.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(plat::QuoteProfileValue(c.value), c.written);
    WriteFileBytes(file, "[S]\nK=" + plat::QuoteProfileValue(c.value) + "\n");
    EXPECT_EQ(Get("S", "K", "default", file), c.value);
  }
}

TEST_F(IniFileTest, WritesChangeOnlyTheLinesTheyMust) {
  const std::string file = WorkPath("settings.ini");
  const std::string original = kSettings;
  using Edits = std::vector<std::pair<std::string, std::string>>;  // text replaced; "" from appends
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    Edits edits;
  };
  // Each case lists the text replacements that turn the original into the expected file, and an
  // empty "from" appends.
  const Case cases[] = {
      {"change keeps the key's case", "SCANNER", "RESOLUTION", "1200", {{"resolution=300\r\n", "resolution=1200\r\n"}}},
      {"new key at the end of its section", "window", "Height", "40",
       {{"Huge=99999999999\r\n", "Huge=99999999999\r\nHeight=40\r\n"}}},
      {"new section at the end, CRLF as the file has", "New", "Key", "v", {{"", "[New]\r\nKey=v\r\n"}}},
      {"removing a key removes every copy", "Scanner", "Device", nullptr,
       {{"Device = Flatbed A4 \r\n", ""}, {"Device=second copy\r\n", ""}}},
      {"removing a section", "Window", nullptr, nullptr,
       {{"[Window]\r\nLeft=-12px\r\nTop=+7\r\nWidth=abc\r\nHuge=99999999999\r\n\r\n", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(file, original);
    ASSERT_TRUE(plat::WritePrivateProfileString(c.section, c.key, c.value, file.c_str()));
    std::string expected = original;
    // Each replacement acts on the first occurrence of its text, which is why the two "Device"
    // lines are named separately.
    for (const auto& [from, to] : c.edits) {
      if (from.empty()) {
        expected += to;
      } else {
        ASSERT_NE(expected.find(from), std::string::npos) << from;
        expected.replace(expected.find(from), from.size(), to);
      }
    }
    EXPECT_EQ(ReadFileBytes(file), expected);
    // The folder must hold only the settings file, so the write left no temporary behind.
    EXPECT_EQ(plat::test::ListFolder(WorkPath("")), std::vector<std::string>{"settings.ini"});
  }
}

TEST_F(IniFileTest, NewFilesUseLfAndALastLineWithoutEndingGetsOne) {
  const std::string fresh = WorkPath("fresh.ini");
  ASSERT_TRUE(plat::WritePrivateProfileString("A", "k", "1", fresh.c_str()));
  ASSERT_TRUE(plat::WritePrivateProfileString("B", "k", "2", fresh.c_str()));
  ASSERT_TRUE(plat::WritePrivateProfileString("a", "j", "3", fresh.c_str()));
  // "a" matches the existing "[A]", so j=3 goes into that section, ahead of "[B]"; a new file uses
  // LF endings.
  EXPECT_EQ(ReadFileBytes(fresh), "[A]\nk=1\nj=3\n[B]\nk=2\n");

  const std::string cut = WorkPath("cut.ini");
  WriteFileBytes(cut, "[A]\r\nk=1");
  ASSERT_TRUE(plat::WritePrivateProfileString("A", "j", "2", cut.c_str()));
  // The cut line gets the file's CRLF ending before the new key is added after it.
  EXPECT_EQ(ReadFileBytes(cut), "[A]\r\nk=1\r\nj=2\r\n");
}

TEST_F(IniFileTest, WholeSectionsAreReplacedAndListed) {
  const std::string file = WorkPath("s.ini");
  WriteFileBytes(file, "[A]\nx=1\n; note\ny=2\n\n[B]\nz=3\n");
  // Nine bytes: each pair ends in a NUL, and a second NUL ends the list; the new pairs replace
  // every line of [A], the comment included, but the blank line before [B] remains.
  ASSERT_TRUE(plat::WritePrivateProfileSection("a", std::string("p=7\0q=8\0", 9).c_str(), file.c_str()));
  EXPECT_EQ(ReadFileBytes(file), "[A]\np=7\nq=8\n\n[B]\nz=3\n");
  std::string out;
  // Returns 8: each pair followed by one NUL, without the closing second NUL.
  EXPECT_EQ(plat::GetPrivateProfileSection("A", out, file.c_str()), 8u);
  EXPECT_EQ(out, std::string("p=7\0q=8\0", 8));
  // A null list removes the section together with its trailing blank line.
  ASSERT_TRUE(plat::WritePrivateProfileSection("A", static_cast<const char*>(nullptr), file.c_str()));
  EXPECT_EQ(ReadFileBytes(file), "[B]\nz=3\n");
}

TEST_F(IniFileTest, BareNamesLiveInThePerUserFolder) {
  ASSERT_TRUE(plat::WritePrivateProfileString("S", "k", "v", "Quorvel_K.ini"));
  // A bare file name resolves to ConfigHome()/<lower-cased name without .ini>/<name as given>.
  EXPECT_EQ(ReadFileBytes(ConfigHome() + "/quorvel_k/Quorvel_K.ini"), "[S]\nk=v\n");
  EXPECT_EQ(plat::ResolveIniPath("Quorvel_K.ini"), ConfigHome() + "/quorvel_k/Quorvel_K.ini");
}

TEST_F(IniFileTest, RefusedWritesLoseNothing) {
  const std::string file = WorkPath("keep.ini");
  WriteFileBytes(file, "[A]\nk=1\n");
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
  };
  const Case refused[] = {
      {"LF in a value", "A", "k", "two\nlines"}, {"CR in a value", "A", "k", "a\rb"},
      {"LF in a key", "A", "k\n", "v"},          {"'=' in a key", "A", "k=j", "v"},
      {"LF in a section", "A\nB", "k", "v"},     {"']' in a section", "A]", "k", "v"},
  };
  // Each refused case carries a line break, '=' in a key or ']' in a section name, which would
  // change how the file is read back.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    plat::SetLastError(0);
    EXPECT_FALSE(plat::WritePrivateProfileString(c.section, c.key, c.value, file.c_str()));
    EXPECT_EQ(plat::GetLastError(), static_cast<DWORD>(plat::ERROR_INVALID_PARAMETER));
  }
  // A failed write keeps the earlier file and leaves no temporary behind.
  plat::testing::FailRename(true);
  // A failed rename must leave the earlier content and no temporary, as the two checks below show.
  EXPECT_FALSE(plat::WritePrivateProfileString("A", "k", "2", file.c_str()));
  plat::testing::ResetFaults();
  EXPECT_EQ(ReadFileBytes(file), "[A]\nk=1\n");
  EXPECT_EQ(plat::test::ListFolder(WorkPath("")), std::vector<std::string>{"keep.ini"});
  // A folder that is a regular file cannot take the file.
  WriteFileBytes(WorkPath("plain"), "x");
  // A folder that is a regular file yields ERROR_PATH_NOT_FOUND, and that file is left unchanged.
  EXPECT_FALSE(plat::WritePrivateProfileString("A", "k", "2", WorkPath("plain/x.ini").c_str()));
  EXPECT_EQ(plat::GetLastError(), static_cast<DWORD>(plat::ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(ReadFileBytes(WorkPath("plain")), "x");
}

// A settings file read key by key, as a program loads its settings, is read
// from the disk once, however large it is: its keys at the end, behind 8 MB
// of other sections.
TEST_F(IniFileTest, AFileReadKeyByKeyIsReadOnce) {
  const std::string file = WorkPath("large.ini");
  std::string text;
  const std::string filler = "[Other]\nkey=" + std::string(60, 'x') + "\n";
  while (text.size() < (size_t{8} << 20)) text += filler;
  text += "[Window]\nLeft=12\nTop=34\n[Scanner]\nDevice=flatbed\n";
  WriteFileBytes(file, text);
  const uint64_t before = plat::test::ProcessBytesRead();
  for (int round = 0; round < 10; ++round) {
    EXPECT_EQ(plat::GetPrivateProfileInt("Window", "Left", 0, file.c_str()), 12);
    EXPECT_EQ(plat::GetPrivateProfileInt("Window", "Top", 0, file.c_str()), 34);
    EXPECT_EQ(Get("Scanner", "Device", "", file), "flatbed");
    EXPECT_EQ(Get("Scanner", "Missing", "dflt", file), "dflt");
  }
  const uint64_t read = plat::test::ProcessBytesRead() - before;
  // The 40 lookups may read less than twice the file's size in all; reading the file once per
  // lookup would read about 40 times its size.
  EXPECT_LT(read, 2 * text.size()) << "40 keys read " << read << " bytes of a file of " << text.size();
}

// Another process rewrites the file after this one read it: in place at the
// same size with its modification time put back, or by a new file renamed
// over it; a write through the profile functions; the file removed.
PLAT_TEST_CHILD_ROLE(RewriteIni) {
  // argument: "<how>|<file>|<new text>"
  const size_t first = argument.find('|');
  const size_t second = argument.find('|', first + 1);
  const std::string how = argument.substr(0, first);
  const std::string file = argument.substr(first + 1, second - first - 1);
  const std::string text = argument.substr(second + 1);
  struct stat before;
  if (::stat(file.c_str(), &before) != 0) return 1;
  std::string target = file;
  if (how == "renamed") target = file + ".new";
  // "In place" opens the existing file without truncating and overwrites it at the same size;
  // "renamed" creates a new exclusive file to be moved over it.
  const int fd = ::open(target.c_str(), how == "renamed" ? O_WRONLY | O_CREAT | O_EXCL : O_WRONLY, 0600);
  if (fd < 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return 2;
  // Restores the earlier access and modification times, so the reader cannot tell the change by
  // size or time stamp.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  if (::futimens(fd, times) != 0 || ::close(fd) != 0) return 3;
  // Exit codes 1 to 4 name the failing step; 0 means the file was rewritten.
  if (how == "renamed" && ::rename(target.c_str(), file.c_str()) != 0) return 4;
  return 0;
}

TEST_F(IniFileTest, ReadsSeeEveryChangeOfTheFile) {
  const std::string file = WorkPath("changing.ini");
  const std::string text = "[S]\nK=old value\n";
  // The two texts are the same size, so an in-place rewrite leaves the size unchanged.
  const std::string changed = "[S]\nK=new value\n";  // of the same size
  struct Case {
    const char* how;
    const char* expected;
  };
  const Case cases[] = {
      {"in place", "new value"}, {"renamed", "new value"}, {"profile", "written"}, {"removed", "default"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    WriteFileBytes(file, text);
    ::usleep(20000);  // a few ticks of the file clock: the file is settled when read
    // This first read lets the reader keep the old content before the file changes.
    ASSERT_EQ(Get("S", "K", "default", file), "old value");
    const std::string how = c.how;
    if (how == "profile") {
      ASSERT_TRUE(plat::WritePrivateProfileString("S", "K", "written", file.c_str()));
    } else if (how == "removed") {
      ASSERT_EQ(::unlink(file.c_str()), 0);
    } else {
      // RunChild returns the child's exit code, so anything but 0 names the step of RewriteIni
      // that failed.
      ASSERT_EQ(plat::test::RunChild("RewriteIni", how + "|" + file + "|" + changed), 0);
    }
    EXPECT_EQ(Get("S", "K", "default", file), c.expected);
  }
}

PLAT_TEST_CHILD_ROLE(AddIniKeys) {
  // argument: "<file>|<prefix>"
  const size_t bar = argument.find('|');
  const std::string file = argument.substr(0, bar);
  const std::string prefix = argument.substr(bar + 1);
  // Forty separate writes, each a read-modify-replace of the whole file, so interleaving with the
  // other child is likely.
  for (int i = 0; i < 40; ++i) {
    const std::string key = prefix + std::to_string(i);
    if (!plat::WritePrivateProfileString("Shared", key.c_str(), "1", file.c_str())) return 1;
  }
  return 0;
}

TEST_F(IniFileTest, TwoProcessesAddingKeysLoseNeither) {
  const std::string file = WorkPath("shared.ini");
  plat::test::ChildProcess first, second;
  ASSERT_TRUE(first.Start("AddIniKeys", file + "|a"));
  // Both children start before either is waited for, so their writes run at the same time.
  ASSERT_TRUE(second.Start("AddIniKeys", file + "|b"));
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  std::vector<std::string> lines;
  plat::GetPrivateProfileSection("Shared", lines, file.c_str());
  // 80 lines means every key of both children survived; a lost update would drop some of them.
  EXPECT_EQ(lines.size(), 80u);
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(plat::GetPrivateProfileInt("Shared", (prefix + std::to_string(i)).c_str(), 0, file.c_str()), 1)
          << prefix << i;
    }
  }
}

}  // namespace
