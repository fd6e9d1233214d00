// Helpers of the toolkit's screen tests: where their photographs go, a
// colour as a photograph shows it, and shell commands (xdotool) with their
// exit status.
#ifndef ZLK_TESTS_SCREEN_SUPPORT_H_
#define ZLK_TESTS_SCREEN_SUPPORT_H_

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "plat/forms/graphics.h"
#include "plat/testing/pixels.h"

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

// The command's exit status; -1 when it did not end normally.
inline int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zlk::test

#endif  // ZLK_TESTS_SCREEN_SUPPORT_H_
