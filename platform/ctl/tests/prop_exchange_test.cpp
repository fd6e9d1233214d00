/*
 * Checks how a test control writes its properties to a property bag and reads them back. The tests
 * cover a full round trip of a version-two bag, and bags whose single overwritten entry is refused
 * so that property falls back to its default. They also cover InitNew resetting every property, a
 * save that leaves out values still at their defaults, and the unsigned exchange helpers used on a
 * bag directly. Each test makes its own controls with NewControl and its own bags, so no state
 * passes from one test to the next.
 */
#include <gtest/gtest.h>

#include "test_control.h"

namespace plat {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace prop_exchange_test_cases {
namespace {

using testctl::CTestCtl;

// Creates the control through CreateControl asking for IUnknown, then queries IPersistPropertyBag
// and casts that interface pointer to CTestCtl. A failed creation is reported by EXPECT_EQ, and
// the test goes on with the failed result.
ComPtr<CTestCtl> NewControl() {
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(CreateControl<CTestCtl>(IID_IUnknown, unknown.put_void()), S_OK);
  ComPtr<IPersistPropertyBag> persist = unknown.As<IPersistPropertyBag>();
  return ComPtr<CTestCtl>(static_cast<CTestCtl*>(persist.get()));
}

TEST(PropExchange, VersionTwoBagKeepsTheGatedField) {
  ComPtr<CTestCtl> writer = NewControl();
  writer->x_resolution_ = 300;
  writer->quality_ = 9;
  writer->caption_ = "scan";
  writer->SetModifiedFlag();
  ComPtr<PropertyBag> bag = PropertyBag::Create();
  // Save with TRUE for both flags writes every property, including "_Version" and the
  // version-gated "XResolution", which is stored as a 16-bit value. It also clears the modified
  // flag.
  ASSERT_EQ(writer->Save(bag.get(), TRUE, TRUE), S_OK);
  EXPECT_FALSE(writer->IsModified());
  ASSERT_NE(bag->Find("_Version"), nullptr);
  EXPECT_EQ(*bag->Find("_Version"), Variant(int32_t{0x00020000}));
  EXPECT_EQ(*bag->Find("XResolution"), Variant(int16_t{300}));

  ComPtr<CTestCtl> reader = NewControl();
  // Load restores all three members and leaves the reader unmodified.
  ASSERT_EQ(reader->Load(bag.get()), S_OK);
  EXPECT_EQ(reader->x_resolution_, 300);
  EXPECT_EQ(reader->quality_, 9);
  EXPECT_EQ(reader->caption_, "scan");
  EXPECT_FALSE(reader->IsModified());
}

// Each row saves a full writer, then overwrites one bag entry with an older version or with a
// value of the wrong type or range. Only that property comes back as its default (0, 2, TRUE,
// 1.0f, 0xFFFFFF or ""), and every other property keeps the writer's value. An older "_Version"
// takes XResolution back to 0 as well.
TEST(PropExchange, OlderBagsAndWrongValuesGiveDefaults) {
  struct Row {
    const char* name;
    const char* property;
    Variant stored;
  };
  const Row rows[] = {
      {"1.x bag drops the gated field", "_Version", Variant(int32_t{0x00010005})},
      {"text for a short", "Quality", Variant("many")},
      {"short out of I2", "Quality", Variant(int32_t{70000})},
      {"short outside the allowed set", "Quality", Variant(int16_t{42})},
      {"text for a BOOL", "AutoSize", Variant("maybe")},
      {"float beyond R4", "Scale", Variant(1e300)},
      {"text for a colour", "FillColor", Variant("blue")},
      {"object for a string", "Caption", Variant(PropertyBag::Create().get())},
      {"NULL for a short", "XResolution", Variant::Null()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ComPtr<CTestCtl> writer = NewControl();
    writer->x_resolution_ = 300;
    writer->quality_ = 9;
    writer->auto_size_ = FALSE;
    writer->scale_ = 2.0f;
    writer->fill_color_ = 0x123456;
    writer->caption_ = "kept";
    ComPtr<PropertyBag> bag = PropertyBag::Create();
    ASSERT_EQ(writer->Save(bag.get(), TRUE, TRUE), S_OK);
    ASSERT_EQ(bag->Write(row.property, row.stored), S_OK);

    ComPtr<CTestCtl> reader = NewControl();
    reader->quality_ = 5;  // not the default: a refused value must not stay either
    ASSERT_EQ(reader->Load(bag.get()), S_OK);
    const std::string p = row.property;
    EXPECT_EQ(reader->x_resolution_, (p == "_Version" || p == "XResolution") ? 0 : 300);
    EXPECT_EQ(reader->quality_, p == "Quality" ? 2 : 9);
    EXPECT_EQ(reader->auto_size_, p == "AutoSize" ? TRUE : FALSE);
    EXPECT_EQ(reader->scale_, p == "Scale" ? 1.0f : 2.0f);
    EXPECT_EQ(reader->fill_color_, p == "FillColor" ? 0xFFFFFFu : 0x123456u);
    EXPECT_EQ(reader->caption_, p == "Caption" ? "" : "kept");
  }
}

TEST(PropExchange, ResetStateGivesEveryDefault) {
  ComPtr<CTestCtl> control = NewControl();
  control->caption_ = "x";
  control->auto_size_ = FALSE;
  control->fill_color_ = 1;
  control->quality_ = 9;
  control->scale_ = 3;
  control->x_resolution_ = 72;
  control->SetBackColor(0x0000FF);
  // InitNew resets each property to its default, whatever the control held before, and clears the
  // modified flag.
  ASSERT_EQ(control->InitNew(), S_OK);
  EXPECT_EQ(control->caption_, "");
  EXPECT_EQ(control->auto_size_, TRUE);
  EXPECT_EQ(control->fill_color_, 0xFFFFFFu);
  EXPECT_EQ(control->quality_, 2);
  EXPECT_EQ(control->scale_, 1.0f);
  EXPECT_EQ(control->x_resolution_, 0);
  EXPECT_EQ(control->GetBackColor(), 0x80000005u) << "the window colour without an ambient";
  EXPECT_FALSE(control->IsModified());
}

TEST(PropExchange, SavingOnlyChangedValuesLeavesDefaultsOut) {
  ComPtr<CTestCtl> control = NewControl();
  ASSERT_EQ(control->InitNew(), S_OK);
  control->quality_ = 4;
  ComPtr<PropertyBag> bag = PropertyBag::Create();
  // Save with FALSE for both flags after InitNew writes the version and only the values that
  // differ from their defaults. Here that is Quality alone, so the bag's entries read "_Version",
  // "Quality".
  ASSERT_EQ(control->Save(bag.get(), FALSE, FALSE), S_OK);
  std::vector<std::string> names;
  for (const auto& [name, value] : bag->entries()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"_Version", "Quality"}));
}

TEST(PropExchange, UnsignedValuesKeepTheirRange) {
  ComPtr<PropertyBag> bag = PropertyBag::Create();
  // 65535 fits a USHORT. 65536 and -1 fall outside 0 to 65535, so those reads give their defaults,
  // 7 and 8.
  bag->Write("Big", Variant(int32_t{65535}));
  bag->Write("TooBig", Variant(int32_t{65536}));
  bag->Write("Negative", Variant(int32_t{-1}));
  bag->Write("Bits", Variant(static_cast<int32_t>(0x80000005)));
  CPropbagPropExchange px(bag.get(), TRUE);
  USHORT u = 0;
  PX_UShort(&px, "Big", u, 7);
  EXPECT_EQ(u, 65535);
  PX_UShort(&px, "TooBig", u, 7);
  EXPECT_EQ(u, 7);
  PX_UShort(&px, "Negative", u, 8);
  EXPECT_EQ(u, 8);
  ULONG bits = 0;
  // A negative int32 read as a ULONG keeps its bit pattern.
  PX_ULong(&px, "Bits", bits, 0);
  EXPECT_EQ(bits, 0x80000005u);
  double d = 5;
  EXPECT_FALSE(PX_Double(&px, "Missing", d));
  EXPECT_EQ(d, 5) << "without a default a missing value keeps the variable";

  // Saving a ULONG above the int32 range and loading it back through the same bag must give the
  // same bits.
  ComPtr<PropertyBag> out = PropertyBag::Create();
  CPropbagPropExchange save(out.get(), FALSE);
  ULONG colour = 0x80000005;
  PX_ULong(&save, "Bits", colour, 0);
  CPropbagPropExchange load(out.get(), TRUE);
  ULONG back = 0;
  PX_ULong(&load, "Bits", back, 0);
  EXPECT_EQ(back, 0x80000005u);
}

}  // namespace
}  // namespace prop_exchange_test_cases
}  // namespace plat
