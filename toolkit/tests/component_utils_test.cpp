// Component names made unique within an owner, and windows made on demand.
#include <gtest/gtest.h>

#include "plat/forms/extctrls.h"
#include "plat/forms/forms.h"
#include "toolkit_fixture.h"
#include "zlk/component_utils.h"

namespace zlk::test {
namespace {

class ComponentUtilsTest : public ToolkitTest {};

TEST_F(ComponentUtilsTest, UniqueNamesDropTheTypeLetterAndSkipTakenNumbers) {
  plat::TForm form(nullptr);
  auto* first = new plat::TPanel(&form);
  first->SetName("ZLKSpinEdit1");
  EXPECT_EQ(ZLKUniqueName("TZLKSpinEdit", &form), "ZLKSpinEdit2");
  auto* second = new plat::TPanel(&form);
  second->SetName("zlkspinedit2");  // taken whatever the case
  EXPECT_EQ(ZLKUniqueName("TZLKSpinEdit", &form), "ZLKSpinEdit3");
  EXPECT_EQ(ZLKUniqueName("tZLKSpinEdit", &form), "ZLKSpinEdit3");
  EXPECT_EQ(ZLKUniqueName("ZLKSpinEdit", &form), "ZLKSpinEdit3") << "no type letter to drop";
  EXPECT_EQ(ZLKUniqueName("TZLKSpinEdit", nullptr), "ZLKSpinEdit1");
  EXPECT_EQ(ZLKUniqueName("Panel", &form), "Panel1");
  // The name is one the owner accepts.
  auto* third = new plat::TPanel(&form);
  third->SetName(ZLKUniqueName("TZLKSpinEdit", &form));
  EXPECT_EQ(third->Name(), "ZLKSpinEdit3");
}

TEST_F(ComponentUtilsTest, CreateHandleMakesTheWindowOfAGivenControl) {
  plat::TForm form(nullptr);
  auto* panel = new plat::TPanel(&form);
  panel->SetParent(&form);
  EXPECT_FALSE(panel->HandleAllocated());
  ZLKCreateHandle(panel);
  EXPECT_TRUE(panel->HandleAllocated());
  ZLKCreateHandle(nullptr);
}

}  // namespace
}  // namespace zlk::test
