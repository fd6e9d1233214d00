// The auto-acquire control in a process set up as a shipped program is, not
// as a test: no harness, the headless backend picked at first use (no
// display), real time. A page that SANE's test device delivers slowly, far
// past any test's stall limit, is waited for and saved, and the control
// stays usable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "acquire_host.h"
#include "acquire_test_support.h"

namespace mirrask::test {
namespace {

using namespace plat;

class ShippedRunTest : public plat::test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The backend is picked at the first window, as in a program started
    // without a display; the harness is never asked for it.
    ::setenv("PLAT_BACKEND", "headless", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ASSERT_EQ(RunRegsvr(MirraskModulePath()), 0);
    ::mkdir(SaveFolder().c_str(), 0755);
  }
  std::string SaveFolder() const { return WorkPath("save"); }
};

// A 20 x 10 cm grey page at 400 dpi (5 MB, saved as one bit) that the
// device hands over slowly (0.2 s after each of its buffers): about 30 s for
// the page, then a quick second run.
TEST_F(ShippedRunTest, AThirtySecondPageIsSavedAndTheControlStaysUsable) {
  plat::acquire::test::UseSaneConfig({"test-picture \"Color pattern\"", "read-delay true",
                                      "read-delay-duration 200000"});
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  host.PutBool(kDispShowUI, false);
  host.PutString(kDispSaveDataPath, SaveFolder());
  host.PutString(kDispFileNameFormat, "slow<number>.<ext>");
  host.PutLong(kDispMediaFormat, qrvFileTIFF);
  host.PutLong(kDispCompression, qrvCompMMR);
  host.PutShort(kDispTwainResolution, 400);
  host.PutLong(kDispTwainPaperSize, qrvSizeUserDefined);
  host.PutLong(kDispSrcRectUnit, qrvUnitCentimeter);
  host.PutFloat(kDispSrcWidth, 20);
  host.PutFloat(kDispSrcHeight, 10);
  EXPECT_TRUE(host.AcquireImages());
  EXPECT_EQ(host.last_scode(), 0);
  EXPECT_EQ(host.GetErrorCode(), 0);
  EXPECT_EQ(host.fired, (std::vector<Fired>{Acquired(1), Saved(1, SaveFolder() + "/slow1.tif")}));
  EXPECT_EQ(plat::test::CommandOutput("tiffinfo '" + SaveFolder() + "/slow1.tif' 2>&1 | grep -c 'Image Width: 3149 Image Length: 1574'"),
            "1\n");

  // The same control, at once again: idle, and a fast page this time.
  plat::acquire::test::UseSaneConfig({"test-picture \"Color pattern\""});
  host.fired.clear();
  host.PutShort(kDispTwainResolution, 50);
  EXPECT_TRUE(host.AcquireImages());
  EXPECT_EQ(host.GetErrorCode(), 0);
  EXPECT_EQ(host.fired, (std::vector<Fired>{Acquired(1), Saved(1, SaveFolder() + "/slow1_2.tif")}));
}

}  // namespace
}  // namespace mirrask::test
