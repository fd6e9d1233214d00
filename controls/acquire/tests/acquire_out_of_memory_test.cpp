// Memory running out inside the auto-acquire control's methods: the method
// returns FALSE (or 0) with 9000 and raises nothing to the host, whether a
// source-library object, a global block or any allocation along a whole run
// fails; and the control leaves no block behind and works normally after.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "acquire_host.h"
#include "plat/allocation_fault.h"
#include "plat/fault_injection.h"

namespace mirrask::test {
namespace {

namespace fs = std::filesystem;
using namespace plat;
using plat::testing::FailingCall;
using plat::testing::InvokeFailingAllocation;
using plat::test::LiveGlobalBlocks;

class OutOfMemory : public AcquireTest {
 protected:
  static void SetUpTestSuite() {
    pack_ = MakePhotoDiscPack("pcd-oom-fixtures");
    ASSERT_FALSE(pack_.empty());
  }
  // Two packs read at the smallest size, turned, converted to grey and
  // written as PNG: every step of saving a page allocates.
  void UseDisc(AcquireHost& host) {
    const std::string disc = WorkPath("disc");
    FillDisc(pack_, disc, 2);
    host.PutLong(kDispInputSource, qrvSrcPhotoCD);
    host.PutString(kDispPcdPath, disc);
    host.PutLong(kDispPcdDataSize, qrvPcdResBaseOver64);
    host.PutString(kDispSaveDataPath, SaveFolder());
    host.PutString(kDispFileNameFormat, "page<number:2>.<ext>");
    host.PutLong(kDispMediaFormat, qrvFilePNG);
    host.PutLong(kDispColorDepth, qrvColorGrayscale);
    host.PutLong(kDispRotation, qrvRotate90);
  }
  static std::string pack_;
};
std::string OutOfMemory::pack_;

// The first allocation of each of these calls is the source-library object.
TEST_F(OutOfMemory, ASourceObjectThatCannotBeMadeGivesFalseWith9000) {
  struct Case {
    const char* name;
    DISPID method;
    int32_t source;
  };
  const Case cases[] = {
      {"source choice", kDispSelectTwainSource, qrvSrcTwain},
      {"scanner run", kDispAcquireImages, qrvSrcTwain},
      {"photo-disc run", kDispAcquireImages, qrvSrcPhotoCD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcquireHost host;
    ASSERT_TRUE(host.Create());
    host.PutLong(kDispInputSource, c.source);
    host.PutBool(kDispAutoSave, false);
    const FailingCall call = InvokeFailingAllocation(host.dispatch(), c.method, {}, 1);
    EXPECT_TRUE(call.has_failed);
    EXPECT_EQ(call.hr, S_OK);
    EXPECT_EQ(call.result, Variant::Bool(false));
    EXPECT_EQ(host.GetErrorCode(), qrvErrOutofMemory);
  }
}

// A global block that cannot be had inside the event: GetDIB gives 0 with
// 9000, the run goes on.
TEST_F(OutOfMemory, AGetDibBlockThatCannotBeHadGivesNullWith9000) {
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  UseDisc(host);
  host.PutLong(kDispColorDepth, qrvColorDefault);
  host.PutLong(kDispRotation, qrvRotate0);
  host.PutLong(kDispMediaFormat, qrvFileBMP);
  std::vector<std::pair<HGLOBAL, int16_t>> got;
  host.on_acquire = [&](const Fired&) {
    plat::testing::FailNextGlobalAlloc();
    const HGLOBAL dib = host.GetDIB();
    got.emplace_back(dib, host.GetErrorCode());
    if (dib != 0) GlobalFree(dib);
  };
  EXPECT_TRUE(host.AcquireImages());
  ASSERT_EQ(got.size(), 2u);
  for (const auto& [dib, error] : got) {
    EXPECT_EQ(dib, 0u);
    EXPECT_EQ(error, qrvErrOutofMemory);
  }
}

// A whole run with memory running out at points spread over all its
// allocations: nothing is raised, a failed run reports 9000, no block is
// left, and the next run of the same control saves both pages.
TEST_F(OutOfMemory, AnAllocationFailingAnywhereInARunEndsItWith9000) {
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  UseDisc(host);
  const FailingCall clean = InvokeFailingAllocation(host.dispatch(), kDispAcquireImages, {}, 0);
  ASSERT_EQ(clean.result, Variant::Bool(true));
  ASSERT_GT(clean.allocations, 0);
  const size_t blocks = LiveGlobalBlocks();
  for (const int64_t n : plat::testing::SweepPoints(clean.allocations, 300)) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(clean.allocations));
    fs::remove_all(SaveFolder());
    fs::create_directories(SaveFolder());
    const FailingCall call = InvokeFailingAllocation(host.dispatch(), kDispAcquireImages, {}, n);
    ASSERT_EQ(call.hr, S_OK);
    if (call.result != Variant::Bool(true)) {
      EXPECT_TRUE(call.has_failed);
      EXPECT_EQ(host.GetErrorCode(), qrvErrOutofMemory);
    }
    EXPECT_EQ(LiveGlobalBlocks(), blocks) << "global blocks left behind";
    for (const std::string& name : SavedFiles()) EXPECT_EQ(name.find(".ipi"), std::string::npos) << name;
  }
  fs::remove_all(SaveFolder());
  fs::create_directories(SaveFolder());
  host.fired.clear();
  EXPECT_TRUE(host.AcquireImages());
  EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"page01.png", "page02.png"}));
}

}  // namespace
}  // namespace mirrask::test
