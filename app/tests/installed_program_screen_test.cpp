// The installed program on a real display (Xvfb, run by
// scripts/screen-tests.sh), started the way the run command starts it:
// the build tree installed into a folder of its own, the program run from
// there with nothing but its settings folder and SANE's test device set,
// no font or backend variable. Its text must be drawn with the system's
// fonts, and the wheel turned over the start number through the X server
// must step it once a notch. Photographs go to the build tree's artifacts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "plat/testing/fixture.h"
#include "plat/testing/pixels.h"

namespace quorvel_k::test {
namespace {

using plat::test::CommandOutput;
using plat::test::Image;

constexpr char kTitle[] = "Quorvel! Tandry";
// The saving frame's field labels, "保存先 ：" down to "回転 ："
// (client coordinates; the window has no frame).
constexpr plat::RECT kSavingLabels{284, 30, 358, 226};
constexpr plat::POINT kStartNumber{395, 105};  // the middle of 振番's text
constexpr plat::POINT kCloseButton{496, 11};
// How often and how long to look again for an effect of the display.
constexpr auto kPollPeriod = std::chrono::milliseconds(100);
constexpr int kMaxPolls = 300;

std::string ScreenFile(const std::string& name) {
  const std::string folder = QUORVEL_K_SCREEN_DIR;
  std::system(("mkdir -p '" + folder + "'").c_str());
  return folder + "/" + name;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The build tree installed once for the whole program, as the run command
// installs its own: bin/quorvel_k beside lib/ and share/.
const std::string& InstalledPrefix() {
  static const std::string prefix = [] {
    std::string folder = QUORVEL_K_BUILD_DIR;
    folder += "/quorvel_k_display_install";
    const std::string command = "rm -rf " + Quoted(folder) + " && cmake --install " + Quoted(QUORVEL_K_BUILD_DIR) +
                                " --prefix " + Quoted(folder) + " >/dev/null 2>&1 && echo ok";
    return CommandOutput(command).rfind("ok", 0) == 0 ? folder : std::string();
  }();
  return prefix;
}

bool IsUniform(const Image& image) {
  for (uint32_t pixel : image.pixels) {
    if (pixel != image.pixels.front()) return false;
  }
  return true;
}

// One run of the installed program on the display.
class ProgramRun {
 public:
  // Starts it with its settings in `config` (an empty folder makes a first
  // start) and `extra` variables ("NAME=value ..."), PLAT_FONTS and
  // PLAT_BACKEND unset otherwise.
  ProgramRun(const std::string& config, const std::vector<std::string>& extra) {
    const std::string& prefix = InstalledPrefix();
    std::vector<std::string> words = {"env", "-u", "PLAT_FONTS", "-u", "PLAT_BACKEND", "XDG_CONFIG_HOME=" + config,
                                      "SANE_CONFIG_DIR=" + prefix + "/share/quorvel_k/sane"};
    words.insert(words.end(), extra.begin(), extra.end());
    words.push_back(prefix + "/bin/quorvel_k");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "env", &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ProgramRun() {
    if (pid_ > 0 && !HasEnded()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The main window's position on the screen once it is shown; false when
  // it did not show.
  bool FindWindow() {
    const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(pid_) + " --name '^" +
                               kTitle + "$' 2>/dev/null | head -n 1";
    for (int poll = 0; poll < kMaxPolls && pid_ > 0; ++poll) {
      // A window that vanishes while xdotool walks the tree fails one try only.
      const std::string window = CommandOutput(search);
      if (!window.empty()) {
        const std::string geometry =
            CommandOutput("xdotool getwindowgeometry --shell " + window.substr(0, window.find('\n')) + " 2>/dev/null");
        const size_t x = geometry.find("X="), y = geometry.find("Y=");
        if (x != std::string::npos && y != std::string::npos) {
          origin_ = plat::POINT{std::atoi(geometry.c_str() + x + 2), std::atoi(geometry.c_str() + y + 2)};
          return true;
        }
      }
      std::this_thread::sleep_for(kPollPeriod);
    }
    return false;
  }

  // `area` of the window (client coordinates) once two photographs in a
  // row agree and show something; kept as `file` when named.
  Image PhotographSettled(const plat::RECT& area, const std::string& file = {}) {
    const plat::RECT on_screen{origin_.x + area.left, origin_.y + area.top, origin_.x + area.right,
                               origin_.y + area.bottom};
    Image last;
    for (int poll = 0; poll < kMaxPolls; ++poll) {
      Image shot = plat::test::PhotographScreen(on_screen);
      if (!shot.pixels.empty() && !IsUniform(shot) && shot.pixels == last.pixels) {
        if (!file.empty()) plat::test::WriteImagePng(shot, file);
        return shot;
      }
      last = std::move(shot);
      std::this_thread::sleep_for(kPollPeriod);
    }
    return {};
  }

  // Runs xdotool with the pointer commands `actions`, points given in the
  // window's client coordinates through At().
  void Xdotool(const std::string& actions) { std::system(("xdotool " + actions + " >/dev/null 2>&1").c_str()); }
  std::string At(plat::POINT point) const {
    return std::to_string(origin_.x + point.x) + " " + std::to_string(origin_.y + point.y);
  }

  // Clicks the close button and waits for the program's end; its status, or
  // -1 when it did not end.
  int Close() {
    Xdotool("mousemove " + At(kCloseButton) + " click 1");
    for (int poll = 0; poll < kMaxPolls; ++poll) {
      if (HasEnded()) return status_;
      std::this_thread::sleep_for(kPollPeriod);
    }
    return -1;
  }

 private:
  bool HasEnded() {
    if (has_ended_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    has_ended_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

  pid_t pid_ = 0;
  bool has_ended_ = false;
  int status_ = -1;
  plat::POINT origin_{};
};

class InstalledProgram : public plat::test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_FALSE(InstalledPrefix().empty()) << "the build tree did not install";
    // The pointer away from the window, so that no hint covers what is photographed.
    std::system("xdotool mousemove 0 0 >/dev/null 2>&1");
  }

  // The saving frame's labels of one run started with `extra`, and the run's status at its close.
  Image SavingLabels(const std::string& name, const std::vector<std::string>& extra,
                     const std::string& window_file = {}) {
    const std::string config = WorkPath(name);
    std::system(("mkdir -p " + Quoted(config)).c_str());
    ProgramRun run(config, extra);
    if (!run.FindWindow()) {
      ADD_FAILURE() << name << ": the main window did not show";
      return {};
    }
    Image labels = run.PhotographSettled(kSavingLabels);
    if (!window_file.empty()) run.PhotographSettled(plat::RECT{0, 0, 514, 246}, window_file);
    EXPECT_EQ(run.Close(), 0) << name;
    return labels;
  }
};

// Started as the run command starts it, the program draws its labels with
// the system's fonts (as when they are asked for by name), not with the
// built-in test font's boxes.
TEST_F(InstalledProgram, DrawsItsTextWithTheSystemsFontsByItself) {
  const Image as_run = SavingLabels("as-run", {}, ScreenFile("quorvel_k_system_fonts.png"));
  const Image system_fonts = SavingLabels("system", {"PLAT_FONTS=system"});
  const Image boxes = SavingLabels("builtin", {"PLAT_FONTS=builtin"});
  ASSERT_FALSE(as_run.pixels.empty());
  ASSERT_FALSE(boxes.pixels.empty());
  EXPECT_TRUE(plat::test::SameImage(as_run, system_fonts, "quorvel_k_labels_as_run"));
  EXPECT_FALSE(as_run.pixels == boxes.pixels) << "the labels are drawn in the built-in font's boxes";
}

// Two notches up and one down over the start number, as xdotool turns the
// wheel through the X server (one notch a button click): one step a notch.
TEST_F(InstalledProgram, TheWheelStepsTheStartNumberOnceANotch) {
  const std::string config = WorkPath("wheel");
  std::system(("mkdir -p " + Quoted(config + "/quorvel_k")).c_str());
  plat::test::WriteFileBytes(config + "/quorvel_k/Quorvel_K.ini", "[SET0]\nC0_03=2\nC0_05=5\n");
  {
    ProgramRun run(config, {});
    ASSERT_TRUE(run.FindWindow());
    ASSERT_FALSE(run.PhotographSettled(kSavingLabels).pixels.empty());
    run.Xdotool("mousemove " + run.At(kStartNumber) + " click 1 click 4 click 4 click 5");
    ASSERT_EQ(run.Close(), 0);
  }
  const std::string settings = plat::test::ReadFileBytes(config + "/quorvel_k/Quorvel_K.ini");
  EXPECT_NE(settings.find("\nC0_05=6\n"), std::string::npos) << settings;
}

}  // namespace
}  // namespace quorvel_k::test
