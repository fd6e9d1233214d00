// The platform test fixture; see fixture.h.
#include "plat/testing/fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "plat/clock.h"
#include "plat/handle_table.h"
#include "plat/registry.h"
#include "plat/temp_file.h"

namespace plat::test {
namespace {

// SetUp pairs these by index with its values array, and TearDown restores them from saved_.
constexpr const char* kVariables[] = {"PLAT_REGISTRY_DIR", "XDG_CONFIG_HOME", "TMPDIR", "XDG_RUNTIME_DIR"};
// TearDown indexes this in step with live_handles_.
constexpr HandleKind kCheckedKinds[] = {HandleKind::kRegistryKey, HandleKind::kFindFile, HandleKind::kMutex};

}  // namespace

void PlatformTest::SetUp() {
  std::string pattern = TempFolder() + "/plat-test-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the new folder's path; on failure the
  // assertion returns before root_ is set.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot make a test folder under " << TempFolder();
  root_ = pattern;
  for (const char* sub : {"/work", "/config", "/registry", "/tmp", "/runtime"}) {
    std::filesystem::create_directory(root_ + sub);
  }
  // Same order as kVariables.
  const std::string values[] = {RegistryDir(), ConfigHome(), TempDir(), RuntimeDir()};
  for (size_t i = 0; i < std::size(kVariables); ++i) {
    const char* old = ::getenv(kVariables[i]);
    // Records whether the variable existed, so TearDown can unset one that was absent rather than
    // set it to empty.
    saved_.push_back(SavedVariable{kVariables[i], old != nullptr, old != nullptr ? old : ""});
    ::setenv(kVariables[i], values[i].c_str(), 1);
  }
  SetRegistryRoot(nullptr);
  SetClock(nullptr);
  // Counts taken after the resets above serve as the baseline TearDown compares against.
  for (HandleKind kind : kCheckedKinds) live_handles_.push_back(HandleTable::Instance().LiveCount(kind));
}

void PlatformTest::TearDown() {
  for (size_t i = 0; i < live_handles_.size(); ++i) {
    // A test that leaves a registry key, find handle or mutex open fails here.
    EXPECT_EQ(HandleTable::Instance().LiveCount(kCheckedKinds[i]), live_handles_[i])
        << "handles of kind " << static_cast<int>(kCheckedKinds[i]) << " left open";
  }
  SetRegistryRoot(nullptr);
  SetClock(nullptr);
  for (const SavedVariable& variable : saved_) {
    if (variable.was_set) {
      ::setenv(variable.name.c_str(), variable.value.c_str(), 1);
    } else {
      ::unsetenv(variable.name.c_str());
    }
  }
  if (!root_.empty()) {
    std::error_code ignored;
    // A test may leave read-only folders behind; make them writable first.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      // Symbolic links are skipped, since permissions would change the link's target, which may
      // lie outside the test folder.
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    // Errors go to ignored, so a folder that cannot be removed does not fail the test.
    std::filesystem::remove_all(root_, ignored);
  }
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // An ASSERT in a void helper returns only from the helper; the calling test keeps running unless
  // it checks for a fatal failure.
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  // The command runs through the shell; only its standard output is captured, and its exit status
  // is dropped.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ignored;
  // A missing or unreadable folder gives an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(path, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so tests can compare against a fixed list whatever order the directory yields.
  std::sort(names.begin(), names.end());
  return names;
}

void LeaveUntouchedFor(const std::string& path, std::chrono::seconds age) {
  // Access and modification time are both set to now minus age; AT_SYMLINK_NOFOLLOW ages a link
  // itself rather than its target.
  const auto when = std::chrono::duration_cast<std::chrono::nanoseconds>(
      (std::chrono::system_clock::now() - age).time_since_epoch());
  // The nanosecond count splits into seconds and remainder: 2500000000 ns gives 2 s and 500000000
  // ns.
  const timespec times[2] = {{when.count() / 1000000000, when.count() % 1000000000},
                             {when.count() / 1000000000, when.count() % 1000000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << "cannot age " << path;
}

long ProcessMemoryKib(const char* field) {
  const std::string status = ReadFileBytes("/proc/self/status");
  const size_t at = status.find(field);
  // field is matched as text, so it should include the colon; atol skips the spaces after it and
  // stops at " kB", so "VmRSS:   1234 kB" with "VmRSS:" gives 1234, and -1 when the field is
  // absent.
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + std::strlen(field));
}

uint64_t ProcessBytesRead() {
  const std::string io = ReadFileBytes("/proc/self/io");
  const size_t at = io.find("rchar: ");
  // 7 is the length of "rchar: "; stoull stops at the line end, and 0 is returned when the field
  // is absent.
  return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
}

}  // namespace plat::test
