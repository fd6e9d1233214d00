// A named pipe or a device where a settings file or a registry hive belongs
// is refused at once with ERROR_BAD_FILE_TYPE: never waited on, never read
// to an end that does not come, never written over. Each call runs in a
// child process that an alarm ends should the call wait.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plat/files.h"
#include "plat/ini.h"
#include "plat/last_error.h"
#include "plat/registry.h"
#include "plat/testing/child_process.h"
#include "plat/testing/fixture.h"

namespace {

using plat::DWORD;
using plat::HKEY;

// The child's hang guard: far beyond the moment a refusal takes.
constexpr unsigned kHangGuardSeconds = 20;
// The exit status of a child the guard ended.
constexpr int kEndedByGuard = 128 + SIGALRM;

constexpr DWORD kBadFileType = plat::ERROR_BAD_FILE_TYPE;

bool IsPipe(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// The calls of one case on `path`: 0 when each refused as it should, else
// the number of the first check that failed.
int RunCase(const std::string& name, const std::string& path) {
  if (name == "whole file") {
    std::vector<uint8_t> out = {'k'};
    if (plat::ReadWholeFile(path, 1 << 20, out) != plat::ReadStatus::kNotRegular) return 1;
    if (out != std::vector<uint8_t>{'k'}) return 2;
    return plat::ReadWholeFile(path, out) == plat::OpenStatus::kCannotOpen ? 0 : 3;
  }
  if (name == "ini read") {
    std::string value;
    plat::GetPrivateProfileString("SET0", "C0_01", "default", value, path.c_str());
    if (value != "default" || plat::GetLastError() != kBadFileType) return 1;
    if (plat::GetPrivateProfileInt("SET0", "C0_05", 7, path.c_str()) != 7) return 2;
    std::vector<std::string> names = {"kept?"};
    plat::GetPrivateProfileSectionNames(names, path.c_str());
    return names.empty() ? 0 : 3;
  }
  if (name == "ini write") {
    if (plat::WritePrivateProfileString("SET0", "C0_01", "x", path.c_str())) return 1;
    if (plat::GetLastError() != kBadFileType) return 2;
    return IsPipe(path) ? 0 : 3;
  }
  if (name == "registry") {
    HKEY key = nullptr;
    if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Software", 0, plat::KEY_READ, &key) != kBadFileType) return 1;
    if (plat::RegCreateKeyEx(plat::HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, plat::KEY_ALL_ACCESS, nullptr,
                             &key, nullptr) != kBadFileType) {
      return 2;
    }
    if (!IsPipe(path)) return 3;
    // The other hives are another matter.
    if (plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, "Software\\Fine", &key) != 0) return 4;
    return plat::RegCloseKey(key) == 0 ? 0 : 5;
  }
  return 99;
}

// argument: "<case>|<path>"
PLAT_TEST_CHILD_ROLE(RefuseNonRegularFile) {
  ::alarm(kHangGuardSeconds);  // a call that waits ends the child with SIGALRM
  const size_t bar = argument.find('|');
  return RunCase(argument.substr(0, bar), argument.substr(bar + 1));
}

class NonRegularFileTest : public plat::test::PlatformTest {};

TEST_F(NonRegularFileTest, PipesAndDevicesAreRefusedAtOnce) {
  const std::string pipe = WorkPath("settings.ini");
  const std::string hive = RegistryDir() + "/HKCU.reg";
  std::system(("mkdir -p '" + WorkPath("") + "' '" + RegistryDir() + "'").c_str());
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(hive.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"whole file", pipe},        // a pipe without a writer
      {"whole file", "/dev/zero"},  // a device that never ends
      {"ini read", pipe},
      {"ini read", "/dev/zero"},
      {"ini write", pipe},
      {"registry", hive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + c.path);
    const int status = plat::test::RunChild("RefuseNonRegularFile", std::string(c.name) + "|" + c.path);
    EXPECT_NE(status, kEndedByGuard) << "the call waited on the file";
    EXPECT_EQ(status, 0) << "check " << status << " failed";
  }
}

}  // namespace
