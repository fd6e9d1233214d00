// Memory running out inside the image edit control's methods: each method
// of the table, run with an allocation failing at points spread over all
// the allocations it makes, returns its failure value with 9000 (or
// succeeds), raises nothing to the host, and leaves no block that the
// control does not own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit_host.h"
#include "plat/allocation_fault.h"
#include "plat/fault_injection.h"

namespace ondavel::test {
namespace {

using namespace plat;
using plat::testing::FailingCall;
using plat::testing::InvokeFailingAllocation;
using plat::test::LiveGlobalBlocks;

struct MethodCase {
  const char* name;
  std::function<void(EditHost&)> prepare;  // run before every call, outside the count
  DISPID method;
  std::vector<Variant> args;
};

void LoadBmp(EditHost& host) { ASSERT_TRUE(host.LoadFile(Fixture("a.bmp"))); }

class OutOfMemory : public EditTest {};

TEST_F(OutOfMemory, EveryMethodReturnsItsFailureValueWith9000AndLeavesNoBlock) {
  const std::string saved = WorkPath("saved.bmp");
  const std::vector<MethodCase> cases = {
      {"Load", [](EditHost& host) { host.PutString(kDispInputFileName, Fixture("a.png")); }, kDispLoad, {}},
      {"Save", LoadBmp, kDispSave, {Variant(saved)}},
      {"Rotate", LoadBmp, kDispRotate, {Variant(int16_t{qrvRotate90})}},
      {"ResizeImage", LoadBmp, kDispResizeImage, {Variant(int32_t{30}), Variant(int32_t{20})}},
      {"ChangeColorDepth", LoadBmp, kDispChangeColorDepth, {Variant(int16_t{qrvColorGrayscale})}},
      {"Invert", LoadBmp, kDispInvert, {}},
      {"Blur", LoadBmp, kDispBlur, {}},
      {"CopyToClipboard", LoadBmp, kDispCopyToClipboard,
       {Variant(int32_t{0}), Variant(int32_t{0}), Variant(int32_t{10}), Variant(int32_t{10})}},
      {"GetPageCount", [](EditHost&) {}, kDispGetPageCount, {Variant(Fixture("three.tif"))}},
  };
  const size_t blocks = LiveGlobalBlocks();
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditHost host;
    ASSERT_TRUE(host.Create());
    c.prepare(host);
    const FailingCall clean = InvokeFailingAllocation(host.dispatch(), c.method, c.args, 0);
    ASSERT_EQ(clean.hr, S_OK);
    ASSERT_NE(clean.result, COleControl::FailureValue(clean.result.vt()));
    for (const int64_t n : plat::testing::SweepPoints(clean.allocations, 300)) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(clean.allocations));
      c.prepare(host);
      const FailingCall call = InvokeFailingAllocation(host.dispatch(), c.method, c.args, n);
      ASSERT_EQ(call.hr, S_OK);
      if (call.result == COleControl::FailureValue(call.result.vt())) {
        EXPECT_TRUE(call.has_failed);
        EXPECT_EQ(host.GetErrorCode(), qrvErrOutofMemory);
      }
    }
    // Every block the failed calls made is the control's, and goes with it.
    host.Release();
    EXPECT_EQ(LiveGlobalBlocks(), blocks) << "global blocks left behind";
  }
}

// GetDIB's copy is a global block: one that cannot be had gives 0 with
// 9000; the current image stays.
TEST_F(OutOfMemory, AGetDibBlockThatCannotBeHadGivesNullWith9000) {
  EditHost host;
  ASSERT_TRUE(host.Create());
  LoadBmp(host);
  plat::testing::FailNextGlobalAlloc();
  EXPECT_EQ(host.GetDIB(), 0u);
  EXPECT_EQ(host.GetErrorCode(), qrvErrOutofMemory);
  const HGLOBAL copy = host.GetDIB();
  EXPECT_NE(copy, 0u);
  GlobalFree(copy);
}

}  // namespace
}  // namespace ondavel::test
