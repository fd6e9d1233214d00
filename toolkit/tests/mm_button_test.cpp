// The multimedia button on a headless form: which face each state shows,
// the hit test on the face's pixels, and its stored properties (the new
// index block laid out as written below, the old formats read, short
// blocks refused before anything is read).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plat/forms/exceptions.h"
#include "plat/forms/forms.h"
#include "plat/forms/streams.h"
#include "toolkit_fixture.h"
#include "zlk/containers.h"
#include "zlk/list_items.h"
#include "zlk/container_component.h"
#include "zlk/custom_control.h"
#include "zlk/mm_button.h"
#include "zlk/speed_button.h"

namespace zlk::test {
namespace {

// Little-endian 32-bit words, as the stored blocks hold them.
void WriteInt32(plat::TStream& stream, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
                            static_cast<uint8_t>(bits >> 24)};
  stream.WriteBuffer(bytes, 4);
}

int32_t ReadInt32(plat::TStream& stream) {
  uint8_t bytes[4] = {};
  stream.ReadBuffer(bytes, 4);
  return static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                              uint32_t{bytes[3]} << 24);
}

class MMButtonTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form = new plat::TForm(plat::Application);
    form->SetBounds(100, 100, 200, 100);
    faces = new TZLKBitmapList(form);
    // Face 0: white with a red square in its middle; face 1 all blue.
    for (plat::TColor colour : {plat::clWhite, plat::TColor{0xFF0000}}) {
      auto* item = new TZLKBitmapListItem(form);
      item->Bitmap()->SetSize(20, 20);
      item->Bitmap()->Canvas()->Brush()->SetColor(colour);
      item->Bitmap()->Canvas()->FillRect(plat::RECT{0, 0, 20, 20});
      if (colour == plat::clWhite) {
        item->Bitmap()->Canvas()->Brush()->SetColor(0x0000FF);
        item->Bitmap()->Canvas()->FillRect(plat::RECT{5, 5, 15, 15});
      }
      faces->Add(item);
    }
    button = new TZLKCustomMMButton(form);
    button->SetParent(form);
    button->SetBounds(10, 10, 20, 20);
    button->SetButtonFaceImageList(faces);
    form->Show();
    plat::test::Pump();
  }
  void TearDown() override {
    delete form;
    ToolkitTest::TearDown();
  }
  plat::TForm* form = nullptr;
  TZLKBitmapList* faces = nullptr;
  TZLKCustomMMButton* button = nullptr;
};

TEST_F(MMButtonTest, StatesWithoutAFaceBorrowTheUpOrTheDownFace) {
  const TZLKFaceIndex none{5, 0};  // no such list item
  for (int s = 0; s < kZLKButtonStateCount; ++s) button->SetFace(static_cast<TZLKButtonState>(s), none);
  EXPECT_EQ(button->FaceStateFor(bsUp), -1) << "bsUp without a face paints nothing";
  button->SetFace(bsUp, TZLKFaceIndex{0, 0});
  button->SetFace(bsDown, TZLKFaceIndex{1, 0});
  const struct {
    TZLKButtonState state;
    int shows;
  } cases[] = {{bsUp, 0},        {bsDisabledUp, 0},   {bsMouseOver, 0},    {bsDragOver, 0},
               {bsOptionSet, 4}, {bsDown, 4},         {bsDropDownOpen, 4}, {bsDisabledDown, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(button->FaceStateFor(c.state), c.shows);
  }
  button->SetFace(bsMouseOver, TZLKFaceIndex{1, 0});
  EXPECT_EQ(button->FaceStateFor(bsMouseOver), static_cast<int>(bsMouseOver)) << "its own face first";
}

TEST_F(MMButtonTest, HitOnlyWhereTheFaceIsNotTransparent) {
  button->SetFace(bsUp, TZLKFaceIndex{0, 0});
  button->Repaint();
  plat::test::Pump();
  EXPECT_TRUE(button->VerifyTransparency(10, 10)) << "the red square";
  EXPECT_FALSE(button->VerifyTransparency(1, 1)) << "white is the face's transparent colour";
  EXPECT_FALSE(button->VerifyTransparency(30, 30)) << "outside the face";
}

TEST_F(MMButtonTest, IndicesRoundTripInTheNewBlockAndOldBlocksAreRead) {
  for (int s = 0; s < kZLKButtonStateCount; ++s) {
    button->SetFace(static_cast<TZLKButtonState>(s), TZLKFaceIndex{10 + s, 20 + s});
  }
  plat::TMemoryStream stream;
  button->WriteProperty("ButtonFaceIndicesNew2", stream);
  ASSERT_EQ(stream.Size(), 64);
  stream.SetPosition(0);
  std::vector<int32_t> words;
  for (int i = 0; i < 16; ++i) words.push_back(ReadInt32(stream));
  EXPECT_EQ(words, (std::vector<int32_t>{20, 21, 22, 23, 24, 25, 26, 27, 17, 16, 15, 14, 13, 12, 11, 10}))
      << "image indexes of states 0..7, then list indexes of states 7..0";
  auto* copy = new TZLKCustomMMButton(form);
  stream.SetPosition(0);
  copy->ReadProperty("ButtonFaceIndicesNew2", stream);
  EXPECT_EQ(copy->Face(bsDisabledDown).a, 17);
  EXPECT_EQ(copy->Face(bsDisabledDown).b, 27);

  plat::TMemoryStream old;  // seven pairs (list, image) of states 0..6
  for (int s = 0; s < 7; ++s) {
    WriteInt32(old, 30 + s);
    WriteInt32(old, 40 + s);
  }
  old.SetPosition(0);
  copy->ReadProperty("ButtonFaceIndices", old);
  EXPECT_EQ(copy->Face(bsDragOver).a, 35);
  EXPECT_EQ(copy->Face(bsDragOver).b, 45);
  plat::TMemoryStream newer;  // seven list indexes, then seven image indexes
  for (int i = 0; i < 14; ++i) WriteInt32(newer, 50 + i);
  newer.SetPosition(0);
  copy->ReadProperty("ButtonFaceIndicesNew", newer);
  EXPECT_EQ(copy->Face(bsOptionSet).a, 53);
  EXPECT_EQ(copy->Face(bsOptionSet).b, 60);
}

TEST_F(MMButtonTest, ShortBlocksAreRefusedBeforeAnythingIsRead) {
  struct Case {
    const char* name;
    int bytes;  // one less than the format needs
  };
  const Case cases[] = {{"ButtonFaceIndicesNew2", 63}, {"ButtonFaceIndicesNew", 55}, {"ButtonFaceIndices", 55},
                        {"ButtonFaceTransColNew", 3},  {"ButtonFaceTransCol", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::TMemoryStream stream;
    const std::vector<uint8_t> bytes(static_cast<size_t>(c.bytes), 0x7F);
    stream.WriteBuffer(bytes.data(), c.bytes);
    stream.SetPosition(0);
    EXPECT_THROW(button->ReadProperty(c.name, stream), plat::EReadError);
    EXPECT_EQ(stream.Position(), 0) << "nothing read";
  }
  plat::TMemoryStream stream;
  EXPECT_THROW(button->ReadProperty("Unknown", stream), plat::EPropertyError);
}

TEST_F(MMButtonTest, FreedImageListLeavesEveryControlThatUsedIt) {
  auto* panel = new TZLKCustomPanel(form);
  panel->SetParent(form);
  panel->SetImageList(faces);
  auto* speed = new TZLKSpeedButton(form);
  speed->SetParent(form);
  speed->SetImageList(faces);
  auto* component = new TZLKContainerComponent(form);
  component->SetImageList(faces);
  component->SetIndex(TZLKImageListLink::kListIndex, 1);
  EXPECT_FALSE(component->IMLEmpty());
  EXPECT_TRUE(component->HasControl());
  delete faces;
  faces = nullptr;
  EXPECT_EQ(panel->ImageList(), nullptr);
  EXPECT_EQ(speed->ImageList(), nullptr);
  EXPECT_EQ(component->ImageList(), nullptr);
  EXPECT_EQ(button->ButtonFaceImageList(), nullptr);
  EXPECT_TRUE(component->IMLEmpty());
  form->Repaint();  // nothing draws from the freed list
  plat::test::Pump();
}

TEST_F(MMButtonTest, TransparentColourRoundTrips) {
  button->SetFaceTransparentColor(0x123456);
  plat::TMemoryStream stream;
  button->WriteProperty("ButtonFaceTransColNew", stream);
  stream.SetPosition(0);
  auto* copy = new TZLKCustomMMButton(form);
  copy->ReadProperty("ButtonFaceTransColNew", stream);
  EXPECT_EQ(copy->FaceTransparentColor(), 0x123456);
}

}  // namespace
}  // namespace zlk::test
