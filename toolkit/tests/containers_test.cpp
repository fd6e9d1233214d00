// Containers: the order of change notifications, links that outlive or
// precede their container, list operations and their index checks, item
// updates, lazy loading by source, the image interface of the bitmap list,
// the global container with its identifiers, and the container control's
// form properties.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/gdi_scope.h"
#include "pixel_rows.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/forms.h"
#include "plat/forms/typinfo.h"
#include "plat/modules.h"
#include "plat/resources.h"
#include "plat/testing/design_mode.h"
#include "stream_bytes.h"
#include "toolkit_fixture.h"
#include "zlk/application.h"
#include "zlk/button_face.h"
#include "zlk/container.h"
#include "zlk/image_list_connector.h"
#include "zlk/image_list_item.h"

namespace zlk::test {
namespace {

using ContainersTest = ToolkitTest;

TEST_F(ContainersTest, ClientsAreToldInOrderThenTheContainer) {
  TZLKStringList list(nullptr);
  std::vector<std::string> calls;
  TZLKChangeLink first, second;
  first.OnChange = [&](plat::TObject* sender) {
    EXPECT_EQ(sender, &list);
    calls.push_back("first");
  };
  second.OnChange = [&](plat::TObject*) { calls.push_back("second"); };
  list.OnChange = [&](plat::TObject*) { calls.push_back("container"); };
  list.RegisterChanges(&first);
  list.RegisterChanges(&second);
  EXPECT_EQ(first.Sender(), &list);
  list.Add();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "container"}));
  // A bulk change notifies once.
  TZLKStringList other(nullptr);
  other.Add();
  other.Add();
  calls.clear();
  list.Assign(&other);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "container"}));
  list.UnRegisterChanges(&first);
  EXPECT_EQ(first.Sender(), nullptr);
}

TEST_F(ContainersTest, LinksAndContainersMayGoInEitherOrder) {
  auto list = std::make_unique<TZLKBitmapList>(nullptr);
  auto link = std::make_unique<TZLKChangeLink>();
  TZLKChangeLink kept;
  list->RegisterChanges(link.get());
  list->RegisterChanges(&kept);
  link.reset();
  EXPECT_EQ(list->Clients().size(), 1u);
  list.reset();
  EXPECT_EQ(kept.Sender(), nullptr);
}

TEST_F(ContainersTest, ListOperationsAndTheirChecks) {
  TZLKGenericList list(nullptr);
  list.Add();
  list.Add();
  list.GetItem(0)->SetName("First");
  list.GetItem(1)->SetName("second");
  EXPECT_EQ(list.GetItemByName("First"), list.GetItem(0));
  EXPECT_EQ(list.GetItemByName("first"), nullptr);  // names compare exactly
  list.Move(0, 1);
  EXPECT_EQ(list.GetItem(1)->Name(), "First");
  EXPECT_EQ(list.GetItem(1)->GetIndex(), 1);
  for (auto call : std::vector<std::function<void()>>{[&] { list.GetItem(2); }, [&] { list.Delete(-1); },
                                                      [&] { list.Move(0, 5); }, [&] { list.Insert(3); }}) {
    EXPECT_THROW(call(), plat::EListError);
  }
  list.Insert(2);
  EXPECT_EQ(list.GetCount(), 3);
  list.Delete(0);
  EXPECT_EQ(list.GetCount(), 2);
  // An item freed by its owner leaves the list.
  delete list.GetItem(0);
  EXPECT_EQ(list.GetCount(), 1);
  list.Clear();
  EXPECT_TRUE(list.GetEmpty());
  // The item classes are known to the class library's registry.
  EXPECT_NE(plat::GetClass("TZLKGenericListItem"), nullptr);
}

TEST_F(ContainersTest, ItemChangesReachOnUpdate) {
  TZLKBitmapList list(nullptr);
  list.Add();
  std::vector<TZLKListItem*> updated;
  list.OnUpdate = [&](plat::TObject* sender, TZLKListItem* item) {
    EXPECT_EQ(sender, &list);
    updated.push_back(item);
  };
  list.Bitmaps(0)->SetDescription("new");
  list.Bitmaps(0)->Bitmap()->SetSize(2, 2);
  EXPECT_EQ(updated.size(), 2u);
  EXPECT_EQ(updated[0], list.GetItem(0));
}

TEST_F(ContainersTest, NewSourceDropsThePayloads) {
  TZLKBitmapList list(nullptr);
  list.Add();
  list.Bitmaps(0)->SetBitmap(Solid(2, 2, 0x00FF00).get());
  list.SetSource(sdPath);
  EXPECT_TRUE(list.Bitmaps(0)->Bitmap()->Empty());
}

class LazyLoading : public ContainersTest {
 protected:
  TZLKBitmapListItem* ItemWithIdent(TZLKBitmapList& list, uint16_t ident) {
    list.Add();
    TZLKBitmapListItem* item = list.Bitmaps(list.GetCount() - 1);
    item->SetIdent(ident);
    return item;
  }
};

TEST_F(LazyLoading, ByPathTheFileIsNamedAfterTheIdent) {
  const std::string folder = WorkPath("img");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  Solid(3, 2, 0x0000FF)->SaveToFile(folder + "/but12.bmp");
  TZLKBitmapList list(nullptr);
  TZLKBitmapListItem* item = ItemWithIdent(list, 12);
  list.SetPrefix(ppFixed);
  list.SetFileName(folder + "/buttons.bml");
  list.SetSource(sdPath);
  ASSERT_EQ(item->GetBitmap()->Width(), 3);
  EXPECT_EQ(plat::GetPixel(item->GetBitmap()->Canvas()->Handle(), 0, 0), 0x0000FFu);
  // A missing file is an error with its name.
  TZLKBitmapListItem* missing = ItemWithIdent(list, 13);
  EXPECT_THROW(missing->GetBitmap(), plat::EFOpenError);
  EXPECT_TRUE(missing->Bitmap()->Empty());
}

TEST_F(LazyLoading, ByFileTheItemIsTheIdentsEntry) {
  TZLKBitmapList stored(nullptr);
  for (int i = 0; i < 3; ++i) {
    stored.Add();
    stored.Bitmaps(i)->SetBitmap(Solid(i + 1, 1, 0x00FF00).get());
  }
  const std::string path = WorkPath("stored.bml");
  stored.SaveToFile(path);
  TZLKBitmapList list(nullptr);
  TZLKBitmapListItem* item = ItemWithIdent(list, 2);
  list.SetPrefix(ppFixed);
  list.SetFileName(path);
  list.SetSource(sdFile);
  EXPECT_EQ(item->GetBitmap()->Width(), 3);
}

TEST_F(LazyLoading, FromTheProgramsAndALibrarysResources) {
  // A bitmap resource of the program itself.
  const std::vector<uint8_t> dib = [] {
    plat::TMemoryStream stream;
    Solid(5, 1, 0xFF0000)->SaveToStream(stream);
    return std::vector<uint8_t>(stream.Memory() + 14, stream.Memory() + stream.Length());  // past the file header
  }();
  const plat::ResourceEntry entry{plat::RT_BITMAP, 77, nullptr, dib.data(), dib.size()};
  plat::HMODULE program = plat::GetModuleHandle(nullptr);
  ASSERT_TRUE(plat::RegisterModuleResources(program, &entry, 1));
  TZLKBitmapList list(nullptr);
  TZLKBitmapListItem* item = ItemWithIdent(list, 77);
  list.SetSource(sdAppResource);
  EXPECT_EQ(item->GetBitmap()->Width(), 5);
  plat::UnregisterModuleResources(program);

  // The toolkit's own library holds the standard glyph strip.
  std::string library;
  ASSERT_GT(plat::GetModuleFileName(plat::GetModuleHandle("zlk"), library), 0u);
  TZLKBitmapList from_library(nullptr);
  TZLKBitmapListItem* glyphs = ItemWithIdent(from_library, kZLKGlyphKindStripId);
  from_library.SetPrefix(ppFixed);
  from_library.SetFileName(library);
  from_library.SetSource(sdLibResource);
  EXPECT_EQ(glyphs->GetBitmap()->Width(), 8 * kZLKGlyphKindWidth);
}

TEST_F(LazyLoading, NotWhileDesigning) {
  plat::TForm form(plat::Application);
  plat::test::DesignMode::Set(form, true);
  auto* list = new TZLKBitmapList(&form);
  TZLKBitmapListItem* item = ItemWithIdent(*list, 1);
  list->SetSource(sdPath);
  EXPECT_TRUE(item->GetBitmap()->Empty());
}

TEST_F(ContainersTest, BitmapListImageInterface) {
  TZLKBitmapList list(nullptr);
  list.Add();
  list.Add();
  list.Bitmaps(0)->SetBitmap(
      Paint({"rg", "bw"}, {{'r', 0x0000FF}, {'g', 0x00FF00}, {'b', 0xFF0000}, {'w', 0xFFFFFF}}).get());
  EXPECT_TRUE(list.IsValidItem(0, 9));
  EXPECT_FALSE(list.IsValidItem(1, 0));  // empty
  EXPECT_EQ(list.ItemCount(0), 1);
  EXPECT_EQ(list.ItemCount(1), 0);
  EXPECT_EQ(list.Dimensions(0, 0), 2);
  EXPECT_EQ(list.TransparentColor(5, 0), 0xFFFFFF);  // outside the list: white
  EXPECT_EQ(list.TransparentColor(0, 0) & 0xFFFFFF, 0xFF0000);
  EXPECT_EQ(list.GetColorAtPoint({1, 0}, 0, 0), 0x00FF00);
  EXPECT_EQ(list.GetColorAtPoint({2, 0}, 0, 0), kZLKNoColor);
  EXPECT_EQ(list.GetColorAtPoint({0, 0}, 7, 0), 0xFFFFFF);
  EXPECT_FALSE(list.Masked(0));
  list.SetIndex(1);
  EXPECT_EQ(list.Index(), 1);
  EXPECT_THROW(list.SetIndex(2), plat::EInvalidGraphicOperation);
  // Drawn with its transparent colour (blue) left out.
  auto canvas = Solid(3, 3, 0x000000);
  list.Draw(canvas->Canvas(), 1, 1, 0, 0);
  EXPECT_EQ(Render(*canvas, {{'#', 0}, {'r', 0x0000FF}, {'g', 0x00FF00}, {'w', 0xFFFFFF}}),
            (Rows{"###", "#rg", "##w"}));
}

TEST_F(ContainersTest, OperationsAClassLacksAreAbstract) {
  struct Bare : TZLKCustomImageList {
    Bare() : TZLKCustomImageList(nullptr, icBitmap) {}
    TZLKListItem* CreateItem(plat::TComponent* owner) const override { return new TZLKBitmapListItem(owner); }
  } bare;
  EXPECT_THROW(bare.ItemCount(0), plat::EAbstractError);
  plat::RECT drawn{};
  EXPECT_THROW(bare.DrawExt(nullptr, plat::RECT{}, drawn, 0, 0, 0), plat::EAbstractError);
}

TEST_F(ContainersTest, GlobalContainerAndItsIdentifiers) {
  ASSERT_NE(ZLKContainer, nullptr);
  struct Case {
    const TZLKCustomContainer* list;
    std::string ident;
    const TZLKCustomImageList* read_back;
  };
  TZLKBitmapList other(nullptr);
  const Case kCases[] = {
      {ZLKContainer->BitmapList(), "ZLKBML30", ZLKContainer->BitmapList()},
      {ZLKContainer->ImageList(), "ZLKIML30", ZLKContainer->ImageList()},
      {&other, "", nullptr},
      {ZLKContainer->StringList(), "", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ident);
    plat::TMemoryStream stream;
    ZLKWriteGlobalIdent(stream, c.list);
    Bytes expected{static_cast<uint8_t>(c.ident.size())};
    expected.insert(expected.end(), c.ident.begin(), c.ident.end());
    EXPECT_EQ(BytesOf(stream), expected);
    stream.SetPosition(0);
    EXPECT_EQ(ZLKReadGlobalIdent(stream), c.read_back);
    EXPECT_EQ(ZLKIsGlobalIdent(c.list), c.read_back != nullptr);
  }
  // A change of a global list is the global container's change.
  int changes = 0;
  ZLKContainer->OnChange = [&](plat::TObject*) { ++changes; };
  ZLKContainer->WaveList()->Add();
  EXPECT_EQ(changes, 1);
  ZLKContainer->OnChange = nullptr;
}

TEST_F(ContainersTest, ContainerControlStoresItsNonEmptyLists) {
  plat::TForm form(plat::Application);
  auto* control = new TZLKContainerCtrl(&form);
  // At run time the control works on the global container.
  ASSERT_EQ(control->Container(), ZLKContainer);
  EXPECT_EQ(TZLKContainerCtrl::PropertyNames(),
            (std::vector<std::string>{"BitmapList", "ImageList", "WaveList", "StringList"}));
  ZLKContainer->StringList()->Add();
  ZLKContainer->StringList()->Strings(0)->Items()->SetText("kept\n");
  ZLKContainer->BitmapList()->Add();
  EXPECT_TRUE(control->IsStored("StringList"));
  EXPECT_TRUE(control->IsStored("BitmapList"));
  EXPECT_FALSE(control->IsStored("ImageList"));
  EXPECT_FALSE(control->IsStored("WaveList"));
  EXPECT_FALSE(control->IsStored("Unknown"));
  plat::TMemoryStream stream;
  control->WriteProperty("StringList", stream);
  ZLKContainer->StringList()->Clear();
  stream.SetPosition(0);
  control->ReadProperty("StringList", stream);
  EXPECT_EQ(ZLKContainer->StringList()->Strings(0)->Items()->Text(), "kept\r\n");
  EXPECT_THROW(control->WriteProperty("Unknown", stream), plat::EPropertyError);
}

TEST_F(ContainersTest, DesignedContainersFeedTheGlobalOne) {
  plat::TForm form(plat::Application);
  plat::test::DesignMode::Set(form, true);
  auto* control = new TZLKContainerCtrl(&form);
  ASSERT_NE(control->Container(), ZLKContainer);
  control->Container()->ImageList()->Add();
  control->Container()->ImageList()->Add();
  EXPECT_EQ(ZLKContainer->ImageList()->GetCount(), 2);
  // Only one control per form while designing.
  EXPECT_THROW(new TZLKContainerCtrl(&form), ZLKEOneInstError);
  // Removing it clears the global lists.
  delete control;
  EXPECT_EQ(ZLKContainer->ImageList()->GetCount(), 0);
}

TEST_F(ContainersTest, ConnectorDrawsFromStandardImageLists) {
  auto standard = std::make_unique<plat::TImageList>(nullptr, 2, 2);
  standard->SetMasked(false);
  standard->Add(Paint({"rgrg", "gggg"}, {{'r', 0x0000FF}, {'g', 0x00FF00}}).get(), nullptr);
  TZLKImageListConnector connector(nullptr);
  int changes = 0;
  connector.OnChange = [&](plat::TObject*) { ++changes; };
  auto* entry = static_cast<TZLKBorImageListItem*>(connector.ImageLists()->Add());
  entry->SetImageList(standard.get());
  EXPECT_GT(changes, 0);
  EXPECT_TRUE(ZLKIsCollectionImageList(&connector));
  EXPECT_FALSE(ZLKIsSingleItemImageList(&connector));
  EXPECT_EQ(connector.GetCount(), 1);
  EXPECT_EQ(connector.ItemCount(0), 2);
  EXPECT_EQ(connector.Dimensions(0, 1), 2);
  EXPECT_TRUE(connector.IsValidItem(0, 1));
  EXPECT_FALSE(connector.IsValidItem(0, 2));
  EXPECT_EQ(connector.GetColorAtPoint({0, 0}, 0, 1), 0x0000FF);
  EXPECT_EQ(connector.Palette(0), nullptr);
  // A change of the standard list reaches the connector.
  changes = 0;
  standard->Delete(1);
  EXPECT_GT(changes, 0);
  EXPECT_EQ(connector.ItemCount(0), 1);
  // A freed standard list is no longer drawn from.
  standard.reset();
  EXPECT_EQ(entry->ImageList(), nullptr);
  EXPECT_EQ(connector.ItemCount(0), 0);
  EXPECT_THROW(connector.Add(), plat::EAbstractError);
}

TEST_F(ContainersTest, GraphicListDrawsPicturesOnWhite) {
  TZLKGraphicList graphics(nullptr);
  EXPECT_TRUE(ZLKIsSingleItemImageList(&graphics));
  auto* bitmap_entry = static_cast<TZLKGraphicListItem*>(graphics.Graphics()->Add());
  bitmap_entry->Picture()->SetBitmap(Solid(3, 2, 0x00FF00).get());
  auto* icon_entry = static_cast<TZLKGraphicListItem*>(graphics.Graphics()->Add());
  // A 2 x 2 icon, transparent in its right column.
  auto color = Solid(2, 2, 0xFF0000, plat::pf32bit);
  auto mask = ZLKNewMonoBitmap(2, 2);
  plat::PatBlt(mask->Canvas()->Handle(), 1, 0, 1, 2, plat::WHITENESS);
  plat::PatBlt(color->Canvas()->Handle(), 1, 0, 1, 2, plat::BLACKNESS);
  plat::ICONINFO info;
  info.hbmMask = mask->Handle();
  info.hbmColor = color->Handle();
  plat::TIcon icon;
  icon.SetHandle(plat::CreateIconIndirect(&info));
  icon_entry->Picture()->SetIcon(&icon);
  EXPECT_EQ(graphics.Dimensions(0, 0), 3);
  EXPECT_EQ(graphics.GetColorAtPoint({0, 0}, 0, 0), 0x00FF00);
  EXPECT_EQ(graphics.GetColorAtPoint({0, 0}, 1, 0), 0xFF0000);
  EXPECT_EQ(graphics.GetColorAtPoint({1, 0}, 1, 0), 0xFFFFFF);  // the white under the icon
  EXPECT_EQ(graphics.TransparentColor(5, 0), kZLKNoColor);
  graphics.Graphics()->Add();  // an empty picture is no valid entry
  EXPECT_FALSE(graphics.IsValidItem(2, 0));
  EXPECT_EQ(graphics.ItemCount(1), 1);
}

}  // namespace
}  // namespace zlk::test
