// A writer that this process cannot see: a host in a PID namespace of its own
// (as in a container sharing the save folder) scans ten pages, one file a
// page or into one multi-page TIFF, while this process runs the control's
// start-of-run sweep on the same folder in a tight loop. Every page is saved,
// whether the writer's process id here names no process or a live one.
// Pages come from photo-disc packs written by ImageMagick; the writer pauses
// before each page takes its name, where a page is most exposed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "acquire_host.h"
#include "output_name.h"
#include "plat/fault_injection.h"
#include "plat/testing/child_process.h"

namespace mirrask::test {
namespace acquire_namespace_test_cases {

using namespace plat;
namespace fs = std::filesystem;

constexpr int32_t kPages = 10;
constexpr char kPattern[] = "page<number:2>.<ext>";

std::vector<std::string> SplitAtBars(const std::string& text) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

// Before each page takes its name: a pause, and the same again for the next page.
void PauseBeforeTheName() {
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  plat::testing::AtNthStep(plat::testing::Step::kLink, 1, PauseBeforeTheName);
}

// "<folder>|<disc>|<1: into one multi-page TIFF>|<the process id it must have>":
// 0 when every page was saved, 5 when its process id is not the one asked.
PLAT_TEST_CHILD_ROLE(writer_in_its_own_namespace) {
  const std::vector<std::string> parts = SplitAtBars(argument);
  if (parts.size() != 4) return 2;
  if (::getpid() != std::stoi(parts[3])) {
    std::fprintf(stderr, "writer's process id %d, not %s\n", static_cast<int>(::getpid()), parts[3].c_str());
    return 5;
  }
  plat::test::UseHeadless();
  AcquireHost host;
  if (!host.Create()) return 2;
  host.PutLong(kDispInputSource, qrvSrcPhotoCD);
  host.PutString(kDispPcdPath, parts[1]);
  host.PutLong(kDispPcdDataSize, qrvPcdResBaseOver64);
  host.PutString(kDispSaveDataPath, parts[0]);
  host.PutString(kDispFileNameFormat, kPattern);
  if (parts[2] == "1") {
    host.PutLong(kDispMediaFormat, qrvFileTIFF);
    host.PutBool(kDispMultiPage, true);
  }
  plat::testing::AtNthStep(plat::testing::Step::kLink, 1, PauseBeforeTheName);
  const bool is_acquired = host.AcquireImages();
  int saved = 0;
  for (const Fired& fired : host.fired) saved += fired.id == kEventFileSaveNotify && fired.success ? 1 : 0;
  if (!is_acquired || saved != kPages) {
    std::fprintf(stderr, "acquired %d, %d pages saved, error %d\n", is_acquired, saved, host.GetErrorCode());
    return 1;
  }
  return 0;
}

// "" when this process may make PID namespaces and set their next process
// id, else what stands in the way.
std::string WhyNoPidNamespaces() {
  const std::string probe = plat::test::CommandOutput(
      "unshare -p -f --kill-child --mount-proc sh -c "
      "'echo 4999 > /proc/sys/kernel/ns_last_pid && sh -c \"echo \\$\\$\"' 2>&1");
  return probe == "5000\n" ? std::string() : "unshare -p -f --mount-proc: " + probe;
}

// A process id that no process has here.
pid_t DeadProcessId() {
  for (pid_t pid = 32000; pid > 300; --pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return pid;
  }
  return 0;
}

class NamespaceTest : public AcquireTest {
 protected:
  static void SetUpTestSuite() {
    pack_ = MakePhotoDiscPack("pcd-namespace");
    ASSERT_FALSE(pack_.empty());
  }
  static std::string pack_;
};
std::string NamespaceTest::pack_;

TEST_F(NamespaceTest, ASweepInAnotherPidNamespaceNeverTakesALivePage) {
  if (const std::string why = WhyNoPidNamespaces(); !why.empty()) {
    GTEST_SKIP() << "PID namespaces are not allowed here, so a writer in one cannot be shown (" << why << ")";
  }
  const std::string disc = WorkPath("disc");
  FillDisc(pack_, disc, kPages);
  struct Case {
    const char* name;
    bool is_book;
    bool is_pid_alive_here;
  };
  const Case cases[] = {
      {"one file a page, the writer's id dead here", false, false},
      {"one file a page, the writer's id a live process here", false, true},
      {"one multi-page TIFF, the writer's id dead here", true, false},
      {"one multi-page TIFF, the writer's id a live process here", true, true},
  };
  constexpr int kTrials = 10;
  int run = 0;
  for (const Case& c : cases) {
    for (int trial = 1; trial <= kTrials; ++trial) {
      SCOPED_TRACE(::testing::Message() << c.name << ", trial " << trial);
      const std::string folder = WorkPath("run" + std::to_string(++run));
      fs::create_directories(folder);
      const pid_t writer_pid = c.is_pid_alive_here ? ::getpid() : DeadProcessId();
      ASSERT_GT(writer_pid, 1);
      // The namespace's next process id is set, then its shell starts the writer.
      const std::vector<std::string> launcher = {
          "unshare", "-p", "-f", "--kill-child", "--mount-proc", "sh", "-c",
          "echo " + std::to_string(writer_pid - 1) + " > /proc/sys/kernel/ns_last_pid && \"$0\" \"$@\""};
      plat::test::ChildProcess writer;
      ASSERT_TRUE(writer.StartThrough(launcher, "writer_in_its_own_namespace",
                                      folder + "|" + disc + "|" + (c.is_book ? "1" : "0") + "|" +
                                          std::to_string(writer_pid)));
      // Runs starting in the folder, one after another, as long as the writer writes.
      std::atomic<bool> is_writing{true};
      int sweeps = 0;
      std::thread sweeper([&] {
        const short format = c.is_book ? qrvFileTIFF : qrvFileBMP;
        while (is_writing.load()) {
          RemoveLeftoverPageFiles(kPattern, folder + "/", format, 1, std::chrono::system_clock::now());
          ++sweeps;
        }
      });
      const int exit_code = writer.Wait();
      is_writing.store(false);
      sweeper.join();
      EXPECT_EQ(exit_code, 0) << "the writer lost a page (" << sweeps << " sweeps)";
      std::vector<std::string> expected;
      if (c.is_book) {
        expected.push_back("page01.tif");
      } else {
        for (int page = 1; page <= kPages; ++page) expected.push_back((page < 10 ? "page0" : "page") + std::to_string(page) + ".bmp");
      }
      EXPECT_EQ(plat::test::ListFolder(folder), expected);
      if (c.is_book) {
        const std::string pages =
            plat::test::CommandOutput("identify-im6.q16 -format '%p ' '" + folder + "/page01.tif' 2>/dev/null");
        EXPECT_EQ(pages, "0 1 2 3 4 5 6 7 8 9 ");
      }
      fs::remove_all(folder);
    }
  }
}

}  // namespace acquire_namespace_test_cases
}  // namespace mirrask::test
