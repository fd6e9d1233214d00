// The fixture of the toolkit's run-time tests: the class library's forms
// fixture (headless window system, the test's own folders, registry and
// lock folder, the check for windows and drawing objects left behind),
// local time in UTC, and the toolkit started for each test and shut down
// before that check.
#ifndef ZLK_TESTS_TOOLKIT_FIXTURE_H_
#define ZLK_TESTS_TOOLKIT_FIXTURE_H_

#include <cstdlib>
#include <ctime>

#include "plat/testing/forms_fixture.h"
#include "zlk/runtime.h"

namespace zlk::test {

class ToolkitTest : public plat::test::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    zlk::Init();
  }
  void TearDown() override {
    zlk::Shutdown();
    FormsTest::TearDown();
  }
};

}  // namespace zlk::test

#endif  // ZLK_TESTS_TOOLKIT_FIXTURE_H_
