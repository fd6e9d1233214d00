// A host ended by a signal at every file call of a page's write: a second
// process scans one G4 page (one file a page, and the first page of a
// multi-page TIFF) under strace, which delivers SIGKILL or SIGTERM as the
// chosen call begins. A first run records the file calls between the page's
// announcement and its saved event; each later run ends at one of them.
// Afterwards nothing is left in the host's temporary folder, nothing hidden
// in the save folder after SIGTERM, and after SIGKILL only the write's own
// marked temporaries, which the sweep takes once they have lain there an
// hour; every visible file is a whole page. Pages come from photo-disc packs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "acquire_host.h"
#include "output_name.h"
#include "plat/testing/child_process.h"

namespace mirrask::test {
namespace acquire_signal_test_cases {

using namespace plat;
namespace fs = std::filesystem;

constexpr char kPattern[] = "page<number:2>.<ext>";
constexpr char kBeginMarker[] = "/quorvel-k-test-page-begins";
constexpr char kEndMarker[] = "/quorvel-k-test-page-saved";

// "<folder>|<disc>|<1: the first page of a multi-page TIFF>": one G4 page,
// its write framed by two calls that strace shows.
PLAT_TEST_CHILD_ROLE(g4_page_writer) {
  const size_t first_bar = argument.find('|');
  const size_t second_bar = argument.find('|', first_bar + 1);
  if (second_bar == std::string::npos) return 2;
  plat::test::UseHeadless();
  AcquireHost host;
  if (!host.Create()) return 2;
  host.PutLong(kDispInputSource, qrvSrcPhotoCD);
  host.PutString(kDispPcdPath, argument.substr(first_bar + 1, second_bar - first_bar - 1));
  host.PutLong(kDispPcdDataSize, qrvPcdResBaseOver64);
  host.PutString(kDispSaveDataPath, argument.substr(0, first_bar));
  host.PutString(kDispFileNameFormat, kPattern);
  host.PutLong(kDispMediaFormat, qrvFileTIFF);
  host.PutLong(kDispCompression, qrvCompMMR);
  host.PutLong(kDispColorDepth, qrvColorBitmap);
  host.PutBool(kDispMultiPage, argument.substr(second_bar + 1) == "1");
  host.on_acquire = [](const Fired&) { (void)::access(kBeginMarker, F_OK); };
  host.on_save = [](const Fired&) { (void)::access(kEndMarker, F_OK); };
  return host.AcquireImages() ? 0 : 1;
}

// One call of a traced process: the system call's name and how many calls
// of that name its thread had made up to and with it.
struct Call {
  std::string name;
  int ordinal = 0;
  bool operator<(const Call& other) const {
    return name != other.name ? name < other.name : ordinal < other.ordinal;
  }
};

// Whether a logged call (strace -y: descriptors with their files) works on
// a file: not a pipe's end, not memory mapped without a file.
bool IsFileCall(const std::string& name, const std::string& arguments) {
  if (name == "pipe2" || name == "pipe" || arguments.find("<pipe:") != std::string::npos) return false;
  return name != "mmap" || arguments.find(", -1, ") == std::string::npos;
}

// The file calls of a strace log (-f -y) between the two markers of one thread.
std::vector<Call> CallsOfThePage(const std::string& log_path) {
  std::ifstream log(log_path);
  const std::regex call_line(R"(^(\d+) +([a-z0-9_]+)\((.*))");
  std::map<std::string, std::map<std::string, int>> counts;  // thread, name
  std::vector<Call> calls;
  std::string page_thread;
  bool in_page = false;
  std::string line;
  while (std::getline(log, line)) {
    std::smatch match;
    if (!std::regex_match(line, match, call_line)) continue;
    const std::string thread = match[1];
    const std::string name = match[2];
    const int ordinal = ++counts[thread][name];
    const std::string rest = match[3];
    if (name == "access" && rest.starts_with(std::string("\"") + kBeginMarker)) {
      page_thread = thread;
      in_page = true;
    } else if (name == "access" && rest.starts_with(std::string("\"") + kEndMarker)) {
      in_page = false;
    } else if (in_page && thread == page_thread && IsFileCall(name, rest)) {
      calls.push_back({name, ordinal});
    }
  }
  return calls;
}

bool IsMarkedTemporary(const std::string& path) {
  char mark[8] = {};
  return ::getxattr(path.c_str(), "user.plat.temporary", mark, sizeof mark) == 1 && mark[0] == '1';
}

class SignalledWriteTest : public AcquireTest {
 protected:
  static void SetUpTestSuite() {
    pack_ = MakePhotoDiscPack("pcd-signal");
    ASSERT_FALSE(pack_.empty());
  }
  // The launcher of a writer: its own temporary folder, no leak check (the
  // sanitizer's tracer cannot run under strace) and strace's words.
  static std::vector<std::string> Launcher(const std::string& temp_folder, std::vector<std::string> strace_words) {
    std::vector<std::string> words = {"env", "TMPDIR=" + temp_folder, "ASAN_OPTIONS=detect_leaks=0", "strace", "-f",
                                      "-qq", "-e", "signal=none"};
    words.insert(words.end(), strace_words.begin(), strace_words.end());
    return words;
  }
  static std::string pack_;
};
std::string SignalledWriteTest::pack_;

TEST_F(SignalledWriteTest, ASignalAtAnyFileCallOfAG4PageLeavesNothingButTheSweepsOwn) {
  if (plat::test::CommandOutput("strace -V 2>/dev/null").empty()) FAIL() << "strace is missing (scripts/setup.sh)";
  const std::string disc = WorkPath("disc");
  FillDisc(pack_, disc, 1);
  struct Kind {
    const char* name;
    bool is_book;
  };
  const Kind kinds[] = {{"one file a page", false}, {"the first page of a multi-page TIFF", true}};
  int run = 0;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const auto start_writer = [&](plat::test::ChildProcess& child, const std::vector<std::string>& strace_words,
                                  std::string* folder, std::string* temp_folder) {
      ++run;
      *folder = WorkPath("save" + std::to_string(run));
      *temp_folder = WorkPath("tmp" + std::to_string(run));
      fs::create_directories(*folder);
      fs::create_directories(*temp_folder);
      return child.StartThrough(Launcher(*temp_folder, strace_words), "g4_page_writer",
                                *folder + "|" + disc + "|" + (kind.is_book ? "1" : "0"));
    };
    // The recording run.
    std::string folder;
    std::string temp_folder;
    const std::string log = WorkPath("record.log");
    std::vector<Call> calls;
    {
      plat::test::ChildProcess child;
      ASSERT_TRUE(start_writer(child, {"-y", "-o", log, "-e", "trace=%file,%desc"}, &folder, &temp_folder));
      ASSERT_EQ(child.Wait(), 0);
      ASSERT_EQ(plat::test::ListFolder(folder), std::vector<std::string>{"page01.tif"});
      calls = CallsOfThePage(log);
      ASSERT_FALSE(calls.empty()) << "no file call between the markers of " << log;
      std::string names;
      for (const Call& call : calls) names += " " + call.name;
      std::printf("%s: %zu file calls:%s\n", kind.name, calls.size(), names.c_str());
    }
    for (const Call& call : calls) {
      for (const int signal_number : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(::testing::Message() << call.name << " #" << call.ordinal << ", "
                                        << (signal_number == SIGKILL ? "SIGKILL" : "SIGTERM"));
        const std::string injected_log = WorkPath("injected.log");
        // Calls a sanitizer makes on its own before the page can move the
        // count: a run that ended outside the page is run again.
        constexpr int kAttempts = 5;
        bool is_in_page = false;
        for (int attempt = 0; attempt < kAttempts && !is_in_page; ++attempt) {
          if (attempt > 0) {
            fs::remove_all(folder);
            fs::remove_all(temp_folder);
          }
          plat::test::ChildProcess child;
          ASSERT_TRUE(start_writer(child,
                                   {"-o", injected_log, "-e", "trace=access," + call.name, "-e",
                                    "inject=" + call.name + ":signal=" + std::to_string(signal_number) +
                                        ":when=" + std::to_string(call.ordinal)},
                                   &folder, &temp_folder));
          const int exit_code = child.Wait();
          const std::string trace = plat::test::CommandOutput("cat '" + injected_log + "'");
          is_in_page = trace.find(kBeginMarker) != std::string::npos && trace.find(kEndMarker) == std::string::npos;
          if (is_in_page) EXPECT_EQ(exit_code, 128 + signal_number);
        }
        ASSERT_TRUE(is_in_page) << "the call was not reached inside the page in " << kAttempts << " runs";
        EXPECT_TRUE(plat::test::ListFolder(temp_folder).empty()) << "left in the temporary folder";
        for (const std::string& name : plat::test::ListFolder(folder)) {
          const std::string path = folder + "/" + name;
          if (name.front() != '.') {
            EXPECT_EQ(ReadablePages(path), 1) << name << " is not a whole page";
            continue;
          }
          EXPECT_EQ(signal_number, SIGKILL) << "left hidden after SIGTERM: " << name;
          EXPECT_TRUE(IsReservedForTemporaries(name, kStagedPagePrefix) && IsMarkedTemporary(path))
              << "not a temporary of the write: " << name;
          plat::test::LeaveUntouchedFor(path, std::chrono::hours(2));
        }
        RemoveLeftoverPageFiles(kPattern, folder + "/", qrvFileTIFF, 1, std::chrono::system_clock::now());
        for (const std::string& name : plat::test::ListFolder(folder)) {
          EXPECT_NE(name.front(), '.') << "left after the sweep: " << name;
        }
        fs::remove_all(folder);
        fs::remove_all(temp_folder);
      }
    }
  }
}

}  // namespace acquire_signal_test_cases
}  // namespace mirrask::test
