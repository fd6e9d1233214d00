#include "plat/registry.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "plat/files.h"
#include "plat/log_file.h"
#include "plat/user_folder.h"
#include "plat/testing/child_process.h"
#include "plat/testing/fixture.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace registry_test_cases {
namespace {

using plat::BYTE;
using plat::DWORD;
using plat::HKEY;
using plat::LONG;
using plat::REGSAM;

using plat::test::ReadFileBytes;
using plat::test::WriteFileBytes;

class RegistryTest : public plat::test::PlatformTest {
 protected:
  HKEY Create(HKEY parent, const char* path, REGSAM access = plat::KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(plat::RegCreateKeyEx(parent, path, 0, nullptr, 0, access, nullptr, &key, nullptr), 0) << path;
    return key;
  }
  std::string Hive(const char* name) { return ReadFileBytes(RegistryDir() + "/" + name); }
};

std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

// The text value `name` of the key `path` of HKCU, the key opened with
// `access`; none when the key or the value cannot be read as a text.
std::optional<std::string> TextAt(const std::string& path, const char* name, REGSAM access = plat::KEY_READ) {
  HKEY key = nullptr;
  if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, path.c_str(), 0, access, &key) != 0) return std::nullopt;
  std::string text;
  const LONG error = plat::RegQueryStringValue(key, name, text);
  plat::RegCloseKey(key);
  if (error != 0) return std::nullopt;
  return text;
}

TEST_F(RegistryTest, TypedValuesRoundTripThroughTheHiveText) {
  HKEY key = Create(plat::HKEY_CURRENT_USER, "Software\\Quorvel\\Scan");
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    const char* line;  // how the hive file holds it
  };
  const Case cases[] = {
      {"Path", plat::REG_SZ, Bytes(std::string("C:\\scan \"A\"\0", 12)), "\"Path\"=\"C:\\\\scan \\\"A\\\"\"\n"},
      {"", plat::REG_SZ, Bytes(std::string("default\0", 8)), "@=\"default\"\n"},
      {"Count", plat::REG_DWORD, {10, 0, 0, 0}, "\"Count\"=dword:0000000a\n"},
      {"Blob", plat::REG_BINARY, {1, 2, 0xFF}, "\"Blob\"=hex:01,02,ff\n"},
      {"Expand", plat::REG_EXPAND_SZ, Bytes(std::string("%TMP%\0", 6)), "\"Expand\"=hex(2):25,54,4d,50,25,00\n"},
      {"Multi", plat::REG_MULTI_SZ, Bytes(std::string("a\0b\0\0", 5)), "\"Multi\"=hex(7):61,00,62,00,00\n"},
      {"Big", plat::REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}, "\"Big\"=hex(b):01,02,03,04,05,06,07,08\n"},
      {"Lines", plat::REG_SZ, Bytes(std::string("a\nb\0", 4)), "\"Lines\"=hex(1):61,0a,62,00\n"},
      {"Empty", plat::REG_BINARY, {}, "\"Empty\"=hex:\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(plat::RegSetValueEx(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())), 0);
  }
  const std::string hive = Hive("HKCU.reg");
  // Its parents hold no values: the key's own section makes them.
  EXPECT_EQ(hive.substr(0, 24), "[Software\\Quorvel\\Scan]\n");
  // Another process's view: drop this process's cache by pointing elsewhere and back.
  plat::SetRegistryRoot(WorkPath("").c_str());
  plat::SetRegistryRoot(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(hive.find(c.line), std::string::npos) << hive;
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(plat::RegQueryValueEx(key, c.name, &type, &data), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.data);
  }
  std::string text;
  EXPECT_EQ(plat::RegQueryStringValue(key, "path", text), 0);
  EXPECT_EQ(text, "C:\\scan \"A\"");
  EXPECT_EQ(plat::RegQueryStringValue(key, "Count", text), plat::ERROR_INVALID_DATA);
  EXPECT_EQ(plat::RegQueryStringValue(key, "Nothing", text), plat::ERROR_FILE_NOT_FOUND);

  // The buffer form reports the size and refuses a short buffer.
  BYTE small[2];
  DWORD size = sizeof small;
  EXPECT_EQ(plat::RegQueryValueEx(key, "Blob", nullptr, nullptr, small, &size), plat::ERROR_MORE_DATA);
  EXPECT_EQ(size, 3u);
  BYTE enough[3];
  EXPECT_EQ(plat::RegQueryValueEx(key, "Blob", nullptr, nullptr, enough, &size), 0);
  EXPECT_EQ(std::memcmp(enough, "\x01\x02\xFF", 3), 0);
  EXPECT_EQ(plat::RegCloseKey(key), 0);
}

TEST_F(RegistryTest, KeyPathsAreNormalisedAndCaseInsensitive) {
  HKEY first = Create(plat::HKEY_LOCAL_MACHINE, "a\\b\\");
  HKEY second = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, "\\A\\\\B", 0, nullptr, 0, plat::KEY_ALL_ACCESS, nullptr,
                                 &second, &disposition),
            0);
  EXPECT_EQ(disposition, plat::REG_OPENED_EXISTING_KEY);
  const DWORD value = 7;
  ASSERT_EQ(plat::RegSetValueEx(first, "V", 0, plat::REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), 0);
  std::vector<BYTE> data;
  EXPECT_EQ(plat::RegQueryValueEx(second, "v", nullptr, &data), 0);
  EXPECT_EQ(data, (std::vector<BYTE>{7, 0, 0, 0}));
  EXPECT_EQ(Hive("HKLM.reg"), "[a\\b]\n\"V\"=dword:00000007\n");
  HKEY parent = nullptr;
  ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, "A\\", 0, plat::KEY_READ, &parent), 0);
  std::string name;
  EXPECT_EQ(plat::RegEnumKeyEx(parent, 0, name), 0);
  EXPECT_EQ(name, "b");  // the case it was made with
  EXPECT_EQ(plat::RegEnumKeyEx(parent, 1, name), plat::ERROR_NO_MORE_ITEMS);
  for (HKEY key : {first, second, parent}) EXPECT_EQ(plat::RegCloseKey(key), 0);
}

TEST_F(RegistryTest, ReadOnlyKeysRefuseEveryWrite) {
  HKEY writable = Create(plat::HKEY_CURRENT_USER, "Locked\\Child");
  plat::RegCloseKey(writable);
  HKEY key = nullptr;
  ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Locked", 0, plat::KEY_READ, &key), 0);
  const std::string before = Hive("HKCU.reg");
  const BYTE one = 1;
  HKEY made = nullptr;
  EXPECT_EQ(plat::RegSetValueEx(key, "x", 0, plat::REG_BINARY, &one, 1), plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(plat::RegDeleteValue(key, "x"), plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(plat::RegDeleteKey(key, "Child"), plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(plat::RegCreateKeyEx(key, "New", 0, nullptr, 0, plat::KEY_ALL_ACCESS, nullptr, &made, nullptr),
            plat::ERROR_ACCESS_DENIED);
  EXPECT_EQ(Hive("HKCU.reg"), before);
  EXPECT_EQ(plat::RegCloseKey(key), 0);
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
  HKEY key = Create(plat::HKEY_CLASSES_ROOT, "Parent\\Child");
  HKEY parent = Create(plat::HKEY_CLASSES_ROOT, "Parent");
  const BYTE one = 1;
  ASSERT_EQ(plat::RegSetValueEx(key, "x", 0, plat::REG_BINARY, &one, 1), 0);
  EXPECT_EQ(plat::RegDeleteKey(plat::HKEY_CLASSES_ROOT, "Parent"), plat::ERROR_ACCESS_DENIED);  // has subkeys
  EXPECT_EQ(plat::RegDeleteValue(key, "x"), 0);
  EXPECT_EQ(plat::RegDeleteValue(key, "x"), plat::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(plat::RegDeleteKey(parent, "child\\"), 0);
  // The handle of a deleted key is refused, not followed.
  EXPECT_EQ(plat::RegSetValueEx(key, "x", 0, plat::REG_BINARY, &one, 1), plat::ERROR_KEY_DELETED);
  HKEY reopened = nullptr;
  EXPECT_EQ(plat::RegOpenKeyEx(parent, "Child", 0, plat::KEY_READ, &reopened), plat::ERROR_FILE_NOT_FOUND);
  DWORD sub_keys = 9, values = 9;
  EXPECT_EQ(plat::RegQueryInfoKey(parent, &sub_keys, nullptr, &values, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(sub_keys, 0u);
  EXPECT_EQ(values, 0u);
  for (HKEY k : {key, parent}) EXPECT_EQ(plat::RegCloseKey(k), 0);
  EXPECT_EQ(plat::RegCloseKey(key), plat::ERROR_INVALID_HANDLE);  // closed twice
}

TEST_F(RegistryTest, HandWrittenHivesAreRead) {
  WriteFileBytes(RegistryDir() + "/HKCU.reg",
                 "\xEF\xBB\xBF; written by hand\r\n"
                 "[Software\\Tool]\r\n"
                 "  @ = \"x\"  \r\n"
                 "\"N\"=dword:A\r\n"
                 "\"H\"=hex: 0a , 0B\r\n"
                 "[Software\\Tool]\r\n"
                 "\"N\"=dword:ffffffff\r\n");
  HKEY key = nullptr;
  ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "software\\tool", 0, plat::KEY_READ, &key), 0);
  std::string text;
  EXPECT_EQ(plat::RegQueryStringValue(key, nullptr, text), 0);
  EXPECT_EQ(text, "x");
  std::vector<BYTE> data;
  EXPECT_EQ(plat::RegQueryValueEx(key, "N", nullptr, &data), 0);
  EXPECT_EQ(data, (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(plat::RegQueryValueEx(key, "H", nullptr, &data), 0);
  EXPECT_EQ(data, (std::vector<BYTE>{0x0A, 0x0B}));
  EXPECT_EQ(plat::RegCloseKey(key), 0);
}

PLAT_TEST_CHILD_ROLE(ReadRegistryValue) { return TextAt("Shared", "Value") == argument ? 0 : 1; }

PLAT_TEST_CHILD_ROLE(WriteRegistryValue) {
  HKEY key = nullptr;
  if (plat::RegCreateKey(plat::HKEY_CURRENT_USER, "Shared", &key) != 0) return 2;
  const LONG error = plat::RegSetValueEx(key, "Value", 0, plat::REG_SZ, reinterpret_cast<const BYTE*>(argument.c_str()),
                                         static_cast<DWORD>(argument.size() + 1));
  plat::RegCloseKey(key);
  return error == 0 ? 0 : 1;
}

TEST_F(RegistryTest, OtherProcessesSeeCommittedWrites) {
  HKEY key = Create(plat::HKEY_CURRENT_USER, "Shared");
  for (const char* value : {"first", "second value"}) {
    ASSERT_EQ(plat::RegSetValueEx(key, "Value", 0, plat::REG_SZ, reinterpret_cast<const BYTE*>(value),
                                  static_cast<DWORD>(std::strlen(value) + 1)),
              0);
    EXPECT_EQ(plat::test::RunChild("ReadRegistryValue", value), 0) << value;
  }
  // And this process sees the child's write on its next read.
  ASSERT_EQ(plat::test::RunChild("WriteRegistryValue", "from the child"), 0);
  std::string text;
  EXPECT_EQ(plat::RegQueryStringValue(key, "Value", text), 0);
  EXPECT_EQ(text, "from the child");
  EXPECT_EQ(plat::RegCloseKey(key), 0);
}

// The limits of what a hive holds: key names of at most 255 characters,
// 512 levels, and a text of at most 64 MiB.
constexpr size_t kLongestName = 255;
constexpr size_t kDeepest = 512;
constexpr size_t kLargestHiveBytes = size_t{64} << 20;

// A path of `depth` keys whose names are `length` copies of `letter`, each
// level's name ending in its own letter so that no two are alike.
std::string ChainPath(size_t depth, size_t length, const std::string& letter = "k") {
  std::string path;
  for (size_t level = 0; level < depth; ++level) {
    if (level > 0) path += '\\';
    for (size_t i = 0; i + 1 < length; ++i) path += letter;
    path += static_cast<char>('a' + level % 26);
  }
  return path;
}

LONG SetText(HKEY key, const char* name, const std::string& text) {
  return plat::RegSetValueEx(key, name, 0, plat::REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1));
}

// The damaged hives below hold "Good" with "a" = 1 and "After" with "c" =
// "x" around their damage.
constexpr char kGoodSection[] = "[Good]\n\"a\"=dword:00000001\n";
constexpr char kAfterSection[] = "[After]\n\"c\"=\"x\"\n";

// Reads both keys of a damaged hive; 0 when they read as they were.
int ReadAroundDamage(REGSAM access) {
  HKEY good = nullptr;
  if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Good", 0, access, &good) != 0) return 10;
  std::vector<BYTE> data;
  DWORD type = 0;
  const LONG a = plat::RegQueryValueEx(good, "a", &type, &data);
  plat::RegCloseKey(good);
  if (a != 0 || type != plat::REG_DWORD || data != std::vector<BYTE>{1, 0, 0, 0}) return 11;
  return TextAt("After", "c", access) == "x" ? 0 : 13;
}

// A fresh process reads a damaged hive and cannot change it.
PLAT_TEST_CHILD_ROLE(ReadAroundDamage) {
  const int read = ReadAroundDamage(plat::KEY_READ);
  if (read != 0) return read;
  HKEY good = nullptr;
  if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Good", 0, plat::KEY_ALL_ACCESS, &good) != 0) return 20;
  const LONG change = SetText(good, "from the child", "x");
  plat::RegCloseKey(good);
  return change == plat::ERROR_REGISTRY_CORRUPT ? 0 : 21;
}

// The lines of the platform's log that name the hive file.
size_t LogLinesNaming(const std::string& hive_path) {
  const std::string log = ReadFileBytes(plat::EventLogPath());
  size_t count = 0;
  for (size_t begin = 0; begin < log.size();) {
    const size_t end = std::min(log.find('\n', begin), log.size());
    if (log.substr(begin, end - begin).find("registry: " + hive_path + ": ") != std::string::npos) ++count;
    begin = end + 1;
  }
  return count;
}

// A hive with lines that do not parse: every other key and value is read,
// here and in a fresh process; every change fails with its own error and the
// file stays byte for byte as it was; the platform's log names the file and
// the count once per process that read it.
TEST_F(RegistryTest, ADamagedHiveIsReadWithoutItsDamagedLinesAndNeverRewritten) {
  const std::string good = kGoodSection;
  const std::string after = kAfterSection;
  const struct {
    const char* name;
    std::string text;
    const char* lost_value;  // in "Good", when the damage took one
    const char* skipped;     // as the log counts them
  } cases[] = {
      {"nine digits", good + "\"n\"=dword:123456789\n" + after, "n", ": 1 line that does not parse was skipped"},
      {"an unknown type", good + "\"b\"=dwrd:2\n" + after, "b", ": 1 line "},
      {"a value before any key", "\"orphan\"=\"value before any key\"\n" + good + after, nullptr, ": 1 line "},
      {"an unterminated text", good + "\"b\"=\"unterminated\n" + after, "b", ": 1 line "},
      {"a byte of three digits", good + "\"b\"=hex:1,22,333\n" + after, "b", ": 1 line "},
      {"a key without its bracket, and its value", good + "[Bad\n\"v\"=dword:2\n" + after, nullptr,
       ": 2 lines that do not parse were skipped"},
      {"a key name with a control character", good + "[Bad\x01name]\n\"v\"=dword:2\n" + after, nullptr, ": 2 lines "},
      {"a key 513 levels deep", good + "[" + ChainPath(kDeepest + 1, 1) + "]\n" + after, nullptr, ": 1 line "},
      {"CR LF lines and a bracket left open", "\xEF\xBB\xBF" "[Good]\r\n\"a\"=dword:1\r\n[After\r\n" + after, nullptr,
       ": 1 line "},
  };
  const std::string path = RegistryDir() + "/HKCU.reg";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(plat::EventLogPath().c_str());
    WriteFileBytes(path, c.text);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_EQ(ReadAroundDamage(plat::KEY_ALL_ACCESS), 0);
    HKEY key = nullptr;
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Good", 0, plat::KEY_ALL_ACCESS, &key), 0);
    std::vector<BYTE> data;
    if (c.lost_value != nullptr) {
      EXPECT_EQ(plat::RegQueryValueEx(key, c.lost_value, nullptr, &data), plat::ERROR_FILE_NOT_FOUND);
    }
    DWORD values = 0, sub_keys = 0;
    EXPECT_EQ(plat::RegQueryInfoKey(key, &sub_keys, nullptr, &values, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(plat::RegQueryInfoKey(plat::HKEY_CURRENT_USER, &sub_keys, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(sub_keys, 2u) << "Good and After only";

    // Every kind of change fails, and the file is not touched.
    HKEY made = nullptr;
    const BYTE one = 1;
    EXPECT_EQ(plat::RegSetValueEx(key, "x", 0, plat::REG_BINARY, &one, 1), plat::ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(plat::RegSetValueEx(key, "a", 0, plat::REG_DWORD, &one, 1), plat::ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(plat::RegDeleteValue(key, "a"), plat::ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(plat::RegCreateKeyEx(key, "New", 0, nullptr, 0, plat::KEY_ALL_ACCESS, nullptr, &made, nullptr),
              plat::ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(plat::RegDeleteKey(plat::HKEY_CURRENT_USER, "After"), plat::ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(plat::RegCloseKey(key), 0);
    // Opening a key that is there changes nothing, so it works.
    ASSERT_EQ(plat::RegCreateKey(plat::HKEY_CURRENT_USER, "After", &key), 0);
    EXPECT_EQ(plat::RegCloseKey(key), 0);
    EXPECT_EQ(plat::test::RunChild("ReadAroundDamage"), 0);
    struct stat after_all;
    ASSERT_EQ(::stat(path.c_str(), &after_all), 0);
    EXPECT_EQ(ReadFileBytes(path), c.text);
    EXPECT_EQ(after_all.st_ino, before.st_ino);
    EXPECT_EQ(after_all.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after_all.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // One line from this process and one from the child.
    EXPECT_EQ(LogLinesNaming(path), 2u) << ReadFileBytes(plat::EventLogPath());
    EXPECT_NE(ReadFileBytes(plat::EventLogPath()).find(path + c.skipped), std::string::npos)
        << ReadFileBytes(plat::EventLogPath());
    // The other hives are unaffected.
    HKEY other = Create(plat::HKEY_LOCAL_MACHINE, "Fine");
    EXPECT_EQ(plat::RegCloseKey(other), 0);
  }
  // A person repairs the file: changes work again, and nothing more is logged.
  std::remove(plat::EventLogPath().c_str());
  WriteFileBytes(path, good + after);
  HKEY key = Create(plat::HKEY_CURRENT_USER, "Good");
  EXPECT_EQ(SetText(key, "b", "repaired"), 0);
  EXPECT_EQ(plat::RegCloseKey(key), 0);
  EXPECT_EQ(ReadAroundDamage(plat::KEY_READ), 0);
  EXPECT_FALSE(plat::FileExists(plat::EventLogPath()));
}

// A small hive, line by line: the key of each section line, and the name,
// type and data of each value line. No two value names have one length, so
// no change of one byte makes one value line set another's value.
struct SweepLine {
  std::string text;
  const char* key = nullptr;    // a section line's key
  const char* value = nullptr;  // a value line's name
  DWORD type = 0;
  std::vector<BYTE> data;
};

SweepLine Other(std::string text) { return SweepLine{std::move(text), nullptr, nullptr, 0, {}}; }
SweepLine Section(std::string text, const char* key) { return SweepLine{std::move(text), key, nullptr, 0, {}}; }
SweepLine Value(std::string text, const char* name, DWORD type, std::vector<BYTE> data) {
  return SweepLine{std::move(text), nullptr, name, type, std::move(data)};
}

std::vector<SweepLine> SweepHive() {
  return {
      Other("; the scanning program's settings"),
      Section("[Software\\Quorvel]", "Software\\Quorvel"),
      Value("\"a\"=\"scan\"", "a", plat::REG_SZ, {'s', 'c', 'a', 'n', 0}),
      Other(""),
      Section("[Software\\Quorvel\\Options]", "Software\\Quorvel\\Options"),
      Value("\"bb\"=dword:0000000a", "bb", plat::REG_DWORD, {10, 0, 0, 0}),
      Value("\"ccc\"=hex:01,02,ff", "ccc", plat::REG_BINARY, {1, 2, 0xFF}),
      Section("[Software\\Other]", "Software\\Other"),
      Value("@=\"default\"", "", plat::REG_SZ, {'d', 'e', 'f', 'a', 'u', 'l', 't', 0}),
      Value("\"dddd\"=hex(7):61,00,00", "dddd", plat::REG_MULTI_SZ, {'a', 0, 0}),
      Section("[Empty]", "Empty"),
  };
}

// Reads a hive whose lines `touched` marks were changed: the hive as a whole
// answers, and every key whose line, and every value whose line and the lines
// from its section line down to it, were not touched reads as it was. A
// change fails with ERROR_REGISTRY_CORRUPT, leaving the file as it was,
// exactly when the platform's log was told of damage.
void ExpectUntouchedLinesRead(const std::vector<SweepLine>& lines, const std::vector<bool>& touched,
                              const std::string& file, const std::string& text) {
  DWORD sub_keys = 0;
  ASSERT_EQ(plat::RegQueryInfoKey(plat::HKEY_CURRENT_USER, &sub_keys, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  size_t section = 0;
  bool is_whole = false;  // the section line and every line since untouched
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].key != nullptr) {
      section = i;
      is_whole = !touched[i];
      if (!is_whole) continue;
      HKEY key = nullptr;
      EXPECT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, lines[i].key, 0, plat::KEY_READ, &key), 0) << lines[i].key;
      if (key != nullptr) plat::RegCloseKey(key);
      continue;
    }
    is_whole = is_whole && !touched[i];
    if (lines[i].value == nullptr || !is_whole) continue;
    HKEY key = nullptr;
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, lines[section].key, 0, plat::KEY_READ, &key), 0);
    DWORD type = 0;
    std::vector<BYTE> data;
    EXPECT_EQ(plat::RegQueryValueEx(key, lines[i].value, &type, &data), 0) << lines[i].text;
    EXPECT_EQ(type, lines[i].type) << lines[i].text;
    EXPECT_EQ(data, lines[i].data) << lines[i].text;
    plat::RegCloseKey(key);
  }
  // A change that finds nothing to do in a whole hive (no file is written,
  // so the sweep stays quick) and is refused in a damaged one.
  const LONG change = plat::RegDeleteValue(plat::HKEY_CURRENT_USER, "probe");
  const bool is_logged = plat::FileExists(plat::EventLogPath());
  if (change == plat::ERROR_REGISTRY_CORRUPT) {
    EXPECT_TRUE(ReadFileBytes(file) == text) << "a refused change rewrote the file";
    EXPECT_TRUE(is_logged) << "refused, but no damage was logged";
  } else {
    EXPECT_EQ(change, plat::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(is_logged) << ReadFileBytes(plat::EventLogPath());
  }
}

// Every change of one byte of a small hive, and every cut of it, costs at
// most the lines it touched: the rest is read, and no read fails as a whole.
TEST_F(RegistryTest, AChangedByteOrACutCostsOnlyTheLinesItTouched) {
  const std::vector<SweepLine> lines = SweepHive();
  std::string text;
  std::vector<size_t> line_of;  // the line each byte belongs to (a newline: the line it ends)
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i].text + "\n";
    line_of.resize(text.size(), i);
  }
  const unsigned char replacements[] = {0x00, '\t', '\n', '\r', ' ', '"', '@', '[', '\\', ']', ';', '=', ':', ',',
                                        '0',  'x',  'A',  0x7F, 0xFF};
  int run = 0;
  auto check = [&](const std::string& mutant, const std::vector<bool>& touched, const std::string& what) {
    SCOPED_TRACE(what);
    const std::string folder = WorkPath("sweep" + std::to_string(run++));
    ASSERT_TRUE(plat::MakeFolders(folder));
    plat::SetRegistryRoot(folder.c_str());
    const std::string file = folder + "/HKCU.reg";
    WriteFileBytes(file, mutant);
    std::remove(plat::EventLogPath().c_str());
    ExpectUntouchedLinesRead(lines, touched, file, mutant);
  };
  for (size_t at = 0; at < text.size(); ++at) {
    for (unsigned char replacement : replacements) {
      if (static_cast<unsigned char>(text[at]) == replacement) continue;
      std::string mutant = text;
      mutant[at] = static_cast<char>(replacement);
      std::vector<bool> touched(lines.size(), false);
      touched[line_of[at]] = true;
      // A newline changed joins its line to the next.
      if (text[at] == '\n' && line_of[at] + 1 < lines.size()) touched[line_of[at] + 1] = true;
      check(mutant, touched, "byte " + std::to_string(at) + " made " + std::to_string(replacement));
      if (HasFatalFailure()) return;
    }
  }
  for (size_t length = 0; length < text.size(); ++length) {
    std::vector<bool> touched(lines.size(), false);
    for (size_t i = length; i < text.size(); ++i) touched[line_of[i]] = true;
    check(text.substr(0, length), touched, "cut at " + std::to_string(length));
    if (HasFatalFailure()) return;
  }
}

// Another process's view of the hive: the earlier key and its value, and,
// when the argument names a length, the deepest key with a "Fill" text of
// that length.
PLAT_TEST_CHILD_ROLE(ReadWholeHive) {
  if (TextAt("Software\\Earlier", "V") != "kept") return 3;
  if (argument.empty()) return 0;
  const std::optional<std::string> fill = TextAt(ChainPath(kDeepest, kLongestName), "Fill");
  return fill && fill->size() == std::stoul(argument) ? 0 : 5;
}

// A key the stored form cannot hold is refused when it would be made, and the
// hive stays as it was, readable by the next process with every earlier key.
TEST_F(RegistryTest, KeysTheStoredFormCannotHoldAreRefused) {
  HKEY earlier = Create(plat::HKEY_CURRENT_USER, "Software\\Earlier");
  ASSERT_EQ(SetText(earlier, "V", "kept"), 0);
  const std::string two_byte_letter = "\xC3\xA9";  // one character, two bytes
  const struct {
    const char* name;
    std::string path;
    LONG expected;
  } cases[] = {
      {"a name of 256 characters", "Software\\" + std::string(kLongestName + 1, 'n'), plat::ERROR_INVALID_PARAMETER},
      {"510 levels of 520 characters", ChainPath(510, 520), plat::ERROR_INVALID_PARAMETER},
      {"513 levels", ChainPath(kDeepest + 1, 1), plat::ERROR_INVALID_PARAMETER},
      {"an existing key, then a name of 256 characters",
       "Software\\Earlier\\" + ChainPath(1, kLongestName + 1, two_byte_letter), plat::ERROR_INVALID_PARAMETER},
      {"255 characters of two bytes", "Software\\" + ChainPath(1, kLongestName, two_byte_letter), 0},
      {"512 levels of 255 characters", ChainPath(kDeepest, kLongestName), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Hive("HKCU.reg");
    HKEY key = nullptr;
    EXPECT_EQ(plat::RegCreateKeyEx(plat::HKEY_CURRENT_USER, c.path.c_str(), 0, nullptr, 0, plat::KEY_ALL_ACCESS,
                                   nullptr, &key, nullptr),
              c.expected);
    if (c.expected != 0) {
      EXPECT_TRUE(Hive("HKCU.reg") == before) << "the hive changed";
    } else {
      EXPECT_EQ(plat::RegCloseKey(key), 0);
    }
    EXPECT_EQ(plat::test::RunChild("ReadWholeHive"), 0);
  }
  EXPECT_EQ(plat::RegCloseKey(earlier), 0);
}

// The largest hive the limits allow: the deepest key of the longest names
// and a text filling the hive to 64 MiB. Another process reads it whole; a
// change that would make it larger fails and leaves it as it was.
TEST_F(RegistryTest, TheLargestHiveIsReadBackByAnotherProcess) {
  HKEY earlier = Create(plat::HKEY_CURRENT_USER, "Software\\Earlier");
  ASSERT_EQ(SetText(earlier, "V", "kept"), 0);
  HKEY deepest = Create(plat::HKEY_CURRENT_USER, ChainPath(kDeepest, kLongestName).c_str());
  const std::string path = RegistryDir() + "/HKCU.reg";
  struct stat file;
  // One character more of the text is one byte more of the hive.
  ASSERT_EQ(SetText(deepest, "Fill", "x"), 0);
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  ASSERT_LT(static_cast<size_t>(file.st_size), kLargestHiveBytes);
  const size_t longest = 1 + (kLargestHiveBytes - static_cast<size_t>(file.st_size));
  ASSERT_EQ(SetText(deepest, "Fill", std::string(longest, 'x')), 0);
  struct stat largest;
  ASSERT_EQ(::stat(path.c_str(), &largest), 0);
  EXPECT_EQ(static_cast<size_t>(largest.st_size), kLargestHiveBytes);
  EXPECT_EQ(plat::test::RunChild("ReadWholeHive", std::to_string(longest)), 0);

  EXPECT_EQ(SetText(deepest, "Fill", std::string(longest + 1, 'x')), plat::ERROR_NOT_ENOUGH_QUOTA);
  HKEY more = nullptr;
  EXPECT_EQ(plat::RegCreateKey(plat::HKEY_CURRENT_USER, "Software\\More", &more), plat::ERROR_NOT_ENOUGH_QUOTA);
  // The file was not replaced, and this process reads what it holds.
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  EXPECT_EQ(file.st_ino, largest.st_ino);
  EXPECT_EQ(file.st_size, largest.st_size);
  EXPECT_EQ(file.st_mtim.tv_nsec, largest.st_mtim.tv_nsec);
  std::string text;
  EXPECT_EQ(plat::RegQueryStringValue(deepest, "Fill", text), 0);
  EXPECT_EQ(text.size(), longest);
  for (HKEY key : {earlier, deepest}) EXPECT_EQ(plat::RegCloseKey(key), 0);
}

// One of the many keys of the large hive below: "k" and five base-36 digits.
std::string ManyKeysName(size_t index) {
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  char name[] = "k00000";
  for (size_t place = 5; place > 0; --place, index /= 36) name[place] = kDigits[index % 36];
  return name;
}

constexpr size_t kManyKeys = 6'670'000;

// A fresh process reads the large hive: its first key, its last and the
// value "W"; the growth of its peak resident memory over what it held before
// the first call, in KiB, goes to the file the argument names.
PLAT_TEST_CHILD_ROLE(ReadManyKeys) {
  const long before_kib = plat::test::ProcessMemoryKib("VmRSS:");
  if (TextAt("Software\\Earlier", "W") != "written") return 3;
  HKEY key = nullptr;
  for (const size_t index : {size_t{0}, kManyKeys - 1}) {
    if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, ManyKeysName(index).c_str(), 0, plat::KEY_READ, &key) != 0) {
      return 4;
    }
    plat::RegCloseKey(key);
  }
  const std::string growth = std::to_string(plat::test::ProcessMemoryKib("VmHWM:") - before_kib);
  WriteFileBytes(argument, growth);
  return 0;
}

// A hive of 6.67 million keys, 60 MB: a change is written, and a fresh
// process reads the hive with at most four times its size of memory more
// than it held before.
TEST_F(RegistryTest, AHiveOfMillionsOfKeysIsReadInMemoryNearItsSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory hides the reader's";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's own memory hides the reader's";
#endif
#endif
  std::string text = "[Software\\Earlier]\n\"V\"=\"kept\"\n";
  text.reserve(text.size() + 9 * kManyKeys);
  for (size_t index = 0; index < kManyKeys; ++index) {
    char line[] = "[k00000]\n";
    const std::string name = ManyKeysName(index);
    std::memcpy(line + 1, name.data(), name.size());
    text.append(line, sizeof line - 1);
  }
  ASSERT_GT(text.size(), size_t{60'000'000});
  WriteFileBytes(RegistryDir() + "/HKCU.reg", text);
  HKEY key = nullptr;
  ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Software\\Earlier", 0, plat::KEY_ALL_ACCESS, &key), 0);
  EXPECT_EQ(SetText(key, "W", "written"), 0);
  EXPECT_EQ(plat::RegCloseKey(key), 0);
  struct stat written;
  ASSERT_EQ(::stat((RegistryDir() + "/HKCU.reg").c_str(), &written), 0);
  EXPECT_LE(static_cast<size_t>(written.st_size), text.size() + 64);
  const std::string report = WorkPath("growth");
  ASSERT_EQ(plat::test::RunChild("ReadManyKeys", report), 0);
  const long growth_kib = std::atol(ReadFileBytes(report).c_str());
  EXPECT_GT(growth_kib, 0);
  EXPECT_LE(static_cast<uint64_t>(growth_kib) * 1024, 4 * uint64_t{text.size()});
}

// A hive written before these limits, or by hand, may hold chains of keys
// deeper and longer than new keys may be: it is read, and a change to it is
// written as a text that the next process reads again.
TEST_F(RegistryTest, DeepChainsOfAnEarlierHiveAreWrittenBackReadable) {
  // Two chains of 512 levels of 300-character names (about 300 KiB).
  std::string text = "[Software\\Earlier]\n\"V\"=\"kept\"\n";
  for (const char* letter : {"p", "q"}) text += "[" + ChainPath(kDeepest, 300, letter) + "]\n";
  WriteFileBytes(RegistryDir() + "/HKCU.reg", text);
  HKEY key = nullptr;
  ASSERT_EQ(
      plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, ChainPath(kDeepest, 300, "q").c_str(), 0, plat::KEY_ALL_ACCESS, &key),
      0);
  ASSERT_EQ(SetText(key, "Fill", "12345"), 0);
  EXPECT_LT(Hive("HKCU.reg").size(), 2 * text.size());
  EXPECT_EQ(plat::test::RunChild("ReadWholeHive"), 0);
  EXPECT_EQ(plat::RegCloseKey(key), 0);
  // This process reads it again too, as another would.
  plat::SetRegistryRoot(WorkPath("").c_str());
  plat::SetRegistryRoot(nullptr);
  ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, ChainPath(kDeepest, 300, "p").c_str(), 0, plat::KEY_READ, &key),
            0);
  EXPECT_EQ(plat::RegCloseKey(key), 0);
}

// Another process's change of a hive: the key the argument names must hold
// "Mark" = "parent"; it then gets "Mark" = "child".
PLAT_TEST_CHILD_ROLE(ChangeMarkedKey) {
  HKEY key = nullptr;
  if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, argument.c_str(), 0, plat::KEY_ALL_ACCESS, &key) != 0) return 2;
  std::string text;
  const LONG read = plat::RegQueryStringValue(key, "Mark", text);
  const LONG changed = SetText(key, "Mark", "child");
  plat::RegCloseKey(key);
  if (read != 0 || text != "parent") return 3;
  return changed == 0 ? 0 : 4;
}

// Many chains of keys that hold no values, each a line of its own: a change
// writes the hive back near its own size, and another process reads and
// changes it in turn.
TEST_F(RegistryTest, ManyChainsOfEmptyKeysAreWrittenBackNearTheirSize) {
  // 4,100 lines of 126 nested keys, 259 bytes each with the newline.
  constexpr int kChains = 4100;
  const std::string tail = ChainPath(125, 1);
  std::string text;
  for (int chain = 0; chain < kChains; ++chain) {
    char first[8];
    std::snprintf(first, sizeof first, "c%05d", chain);
    text += std::string("[") + first + "\\" + tail + "]\n";
  }
  ASSERT_EQ(text.size(), size_t{259} * kChains);
  WriteFileBytes(RegistryDir() + "/HKCU.reg", text);
  const std::string last = "c04099\\" + tail;
  HKEY key = nullptr;
  ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, last.c_str(), 0, plat::KEY_ALL_ACCESS, &key), 0);
  ASSERT_EQ(SetText(key, "Mark", "parent"), 0);
  EXPECT_LE(Hive("HKCU.reg").size(), 4 * text.size());
  EXPECT_EQ(plat::test::RunChild("ChangeMarkedKey", last), 0);
  std::string mark;
  EXPECT_EQ(plat::RegQueryStringValue(key, "Mark", mark), 0);
  EXPECT_EQ(mark, "child");
  EXPECT_EQ(plat::RegCloseKey(key), 0);
  // Every chain is still there, whole.
  const std::string first_chain = "c00000\\" + tail;
  ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, first_chain.c_str(), 0, plat::KEY_READ, &key), 0);
  EXPECT_EQ(plat::RegCloseKey(key), 0);
  DWORD sub_keys = 0;
  EXPECT_EQ(plat::RegQueryInfoKey(plat::HKEY_CURRENT_USER, &sub_keys, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(sub_keys, static_cast<DWORD>(kChains));
}

// Subkeys and values are listed in the order the hive first names them,
// whichever index is asked for and in whatever order, and a change keeps it.
TEST_F(RegistryTest, KeysAndValuesAreListedInTheOrderTheHiveNamesThem) {
  WriteFileBytes(RegistryDir() + "/HKCU.reg",
                 "[App\\Zeta]\n"
                 "[App]\n\"v2\"=dword:2\n"
                 "[App\\alpha\\deep]\n"
                 "[App]\n\"V1\"=dword:1\n\"v2\"=dword:3\n"
                 "[APP\\Mid]\n"
                 "[app]\n@=\"default\"\n");
  HKEY key = nullptr;
  ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "App", 0, plat::KEY_ALL_ACCESS, &key), 0);
  auto subkeys = [&](std::initializer_list<DWORD> order) {
    std::string names;
    for (DWORD index : order) {
      std::string name;
      names += plat::RegEnumKeyEx(key, index, name) == 0 ? name : std::string("-");
      names += ' ';
    }
    return names;
  };
  auto values = [&](std::initializer_list<DWORD> order) {
    std::string names;
    for (DWORD index : order) {
      std::string name;
      DWORD type = 0;
      std::vector<BYTE> data;
      names += plat::RegEnumValue(key, index, name, &type, &data) == 0 ? "[" + name + "]" : std::string("-");
      if (name == "v2") names += std::to_string(data.at(0));
      names += ' ';
    }
    return names;
  };
  EXPECT_EQ(subkeys({0, 1, 2, 3}), "Zeta alpha Mid - ");
  EXPECT_EQ(subkeys({2, 0, 3, 1, 1}), "Mid Zeta - alpha alpha ");
  EXPECT_EQ(values({0, 1, 2, 3}), "[v2]3 [V1] [] - ");
  EXPECT_EQ(values({2, 1, 0}), "[] [V1] [v2]3 ");
  // A value removed leaves the others in their order; one set anew comes last.
  ASSERT_EQ(plat::RegDeleteValue(key, "v1"), 0);
  ASSERT_EQ(SetText(key, "new", "x"), 0);
  ASSERT_EQ(SetText(key, "V2", "y"), 0);
  EXPECT_EQ(values({0, 1, 2, 3}), "[v2]121 [] [new] - ");
  EXPECT_EQ(subkeys({0, 1, 2, 3}), "Zeta alpha Mid - ");
  EXPECT_EQ(plat::RegCloseKey(key), 0);
}

TEST_F(RegistryTest, RefusedArguments) {
  HKEY key = nullptr;
  const BYTE one = 1;
  EXPECT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Missing", 0, plat::KEY_READ, &key),
            plat::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(plat::RegOpenKeyEx(plat::HandleFromId<HKEY>(12345), "", 0, plat::KEY_READ, &key),
            plat::ERROR_INVALID_HANDLE);
  EXPECT_EQ(plat::RegCreateKey(plat::HKEY_CURRENT_USER, "bad\nname", &key), plat::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(plat::RegSetValueEx(plat::HKEY_CURRENT_USER, "x", 0, plat::REG_BINARY, nullptr, 1),
            plat::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(plat::RegSetValueEx(plat::HKEY_CURRENT_USER, "bad\rname", 0, plat::REG_BINARY, &one, 1),
            plat::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(plat::RegDeleteKey(plat::HKEY_CURRENT_USER, "\\\\"), plat::ERROR_INVALID_PARAMETER);
  std::string deep;
  for (int i = 0; i < 600; ++i) deep += "k\\";
  EXPECT_EQ(plat::RegCreateKey(plat::HKEY_CURRENT_USER, deep.c_str(), &key), plat::ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace registry_test_cases
