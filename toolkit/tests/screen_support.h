// Helpers of the toolkit's screen tests: where their photographs go, a
// colour as a photograph shows it, and the platform harness's shell steps
// (xdotool commands run one by one, each once the one before it has taken
// effect).
#ifndef ZLK_TESTS_SCREEN_SUPPORT_H_
#define ZLK_TESTS_SCREEN_SUPPORT_H_

#include <cstdint>
#include <cstdlib>
#include <string>

#include "plat/forms/graphics.h"
#include "plat/testing/pixels.h"
#include "plat/testing/shell_steps.h"

namespace zlk::test {

// A file of the build tree's picture folder (made when missing).
inline std::string ScreenFile(const std::string& name) {
  const std::string folder = PELRITH_SCREEN_DIR;
  std::system(("mkdir -p '" + folder + "'").c_str());
  return folder + "/" + name;
}

inline uint32_t Pixel(plat::TColor color) {
  return plat::test::ImagePixel(static_cast<plat::COLORREF>(plat::ColorToRGB(color)));
}

// A person's actions given by the shell while the loop runs: the platform
// harness's, under the names these tests use.
using plat::test::RunLoopWithShell;
using plat::test::RunLoopWithShellSteps;
using plat::test::Shell;
using plat::test::ShellStep;

}  // namespace zlk::test

#endif  // ZLK_TESTS_SCREEN_SUPPORT_H_
