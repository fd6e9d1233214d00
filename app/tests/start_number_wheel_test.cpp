// The mouse wheel over the start number (振番), given as the display gives
// it: a turn of two notches in one message, a touchpad's eight eighths of a
// notch in eight, and plain notches both ways. One step a notch.
#include <gtest/gtest.h>

#include <vector>

#include "plat/user.h"
#include "program_fixture.h"

namespace quorvel_k::test {
namespace {

using StartNumberWheel = ProgramTest;

TEST_F(StartNumberWheel, StepsOncePerNotchWhateverTheMessagesCarry) {
  struct Case {
    const char* name;
    std::vector<int> deltas;  // one wheel message each, positive away from the user
    int steps;
  };
  const Case cases[] = {
      {"two notches in one message", {240}, 2},
      {"eight eighths of a notch", {15, 15, 15, 15, 15, 15, 15, 15}, 1},
      {"seven eighths are not yet a notch", {15, 15, 15, 15, 15, 15, 15}, 0},
      {"one notch towards the user", {-120}, -1},
      {"three notches towards the user in one", {-360}, -3},
  };
  WriteSettings("[SET0]\nC0_03=2\nC0_05=50\n");
  StartProgram();
  zlk::TZLKSpinEdit* start_number = MainForm1->C0_05;
  ASSERT_TRUE(start_number->Enabled());
  ClickOn(start_number);
  const plat::POINT inside{start_number->Width() / 3, start_number->Height() / 2};
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    start_number->SetValue(50);
    for (int delta : test_case.deltas) plat::test::Wheel(start_number->Handle(), inside, delta);
    EXPECT_EQ(start_number->Value(), 50 + test_case.steps);
    // What was short of a notch is not left for the next case.
    plat::test::Wheel(start_number->Handle(), inside, -plat::WHEEL_DELTA);
    plat::test::Wheel(start_number->Handle(), inside, plat::WHEEL_DELTA);
  }
  CloseProgram();
}

}  // namespace
}  // namespace quorvel_k::test
