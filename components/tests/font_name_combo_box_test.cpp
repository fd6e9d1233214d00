// The font-name lists: the master list built from injected faces (whole
// names, duplicates gone wherever they stood, a printer's families merged),
// the filter table, the controls over the built-in engine's families
// (exclusive kinds, the two name lists kept apart, Value, ChangeControl),
// and the drawing of an item: the kind icon, the text's start, its own
// face and the grey of a disabled list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/font_name_combo_box.h"
#include "components_fixture.h"
#include "plat/controls.h"
#include "plat/font.h"
#include "plat/font_engine.h"
#include "plat/forms/stdctrls.h"
#include "plat/testing/pixels.h"

namespace components::test {
namespace {

using namespace plat;

// Tests the font-name lists against faces and families the tests supply. BuildFontFamilies turns
// face records into a sorted family list with each name once; each family's flag word packs the
// font type, the charset shifted up 16 bits and extra bits. IsFontFamilyListed weighs collect and
// exclusive filter sets after two name lists that are checked first. The fixture installs the
// built-in font engine with five known families and restores its defaults afterwards. Against
// those families the tests drive the combo and list box setters, Value and ChangeControl, item
// drawing read back from pixel shots, and the combo's item height. kLongName is 40 characters, and
// the static_assert pins that length.
constexpr char kLongName[] = "Extraordinarily Long Font Family Name 40";
static_assert(sizeof kLongName - 1 == 40);

// Copies the family names in order, so a whole list can be compared in one EXPECT_EQ.
std::vector<std::string> Names(const std::vector<TFontFamily>& families) {
  std::vector<std::string> names;
  for (const TFontFamily& family : families) names.push_back(family.name);
  return names;
}

// Builds an expected flag word; << binds tighter than |, so the charset is shifted before the or,
// e.g. Flags(RASTER_FONTTYPE, 0, kFontFixedPitchFlag) is RASTER_FONTTYPE | kFontFixedPitchFlag.
uint32_t Flags(DWORD type, int charset, uint32_t more = 0) { return type | static_cast<uint32_t>(charset) << 16 | more; }

TEST(FontFamilies, TheMasterListKeepsWholeNamesOnceAndMergesAPrinter) {
  // "Beta", "BETA" and a second "Beta" differ only in case and charset, and the test expects them
  // to collapse into one family; "alpha"'s fourth field comes out as kFontFixedPitchFlag below.
  const std::vector<TFontFace> screen{
      {"Beta", TRUETYPE_FONTTYPE, 0, false, true},
      {kLongName, TRUETYPE_FONTTYPE, 0, false, true},
      {"alpha", RASTER_FONTTYPE, 0, true, false},
      {"BETA", TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET, false, true},  // not next to "Beta"
      {"Beta", TRUETYPE_FONTTYPE, SYMBOL_CHARSET, false, true},
  };
  const std::vector<TFontFamily> families = BuildFontFamilies(screen, nullptr);
  // Sorted without regard to case ("alpha" before "Beta"), with the spelling of the first face
  // reported, and the long name kept whole.
  EXPECT_EQ(Names(families), (std::vector<std::string>{"alpha", "Beta", kLongName}));
  EXPECT_EQ(families[0].flags, Flags(RASTER_FONTTYPE, 0, kFontFixedPitchFlag));
  // The charset of the first "Beta" face (0) wins over the SHIFTJIS and SYMBOL charsets of the
  // later duplicates.
  EXPECT_EQ(families[1].flags, Flags(TRUETYPE_FONTTYPE, 0));  // the first face reported
  // The vector bit needs font type 0.
  EXPECT_EQ(BuildFontFamilies({{"v", 0, 0, false, true}}, nullptr)[0].flags, kFontVectorFlag);

  // "ALPHA" matches the screen's "alpha" despite its case; "Gamma" and "Aardvark" exist only on
  // the printer.
  const std::vector<TFontFace> printer{
      {"Gamma", TRUETYPE_FONTTYPE, 0, false, true},
      {"ALPHA", DEVICE_FONTTYPE, 0, false, false},
      {"Aardvark", DEVICE_FONTTYPE, 0, true, false},
  };
  const std::vector<TFontFamily> merged = BuildFontFamilies(screen, &printer);
  // The screen's "alpha" spelling survives the merge, and printer-only names sort in among the
  // screen names.
  EXPECT_EQ(Names(merged), (std::vector<std::string>{"Aardvark", "alpha", "Beta", kLongName, "Gamma"}));
  // A printer-only family carries both printer bits, plus fixed pitch from its face.
  EXPECT_EQ(merged[0].flags, Flags(DEVICE_FONTTYPE, 0, kFontFixedPitchFlag | kFontPrinterFlag | kFontPrinterOnlyFlag));
  // A family on both devices gets its font types or-ed together and kFontPrinterFlag, but not
  // kFontPrinterOnlyFlag.
  EXPECT_EQ(merged[1].flags, Flags(RASTER_FONTTYPE | DEVICE_FONTTYPE, 0, kFontFixedPitchFlag | kFontPrinterFlag));
  EXPECT_EQ(merged[4].flags, Flags(TRUETYPE_FONTTYPE, 0, kFontPrinterFlag | kFontPrinterOnlyFlag));
}

TEST(FontFamilies, TheFilterTableDecidesWhatIsListed) {
  struct Case {
    const char* name;
    TFontFamily family;
    TFontNameFilters collect;
    TFontNameFilters exclusive;
    bool is_listed;
  };
  const TFontNameFilters all = kDefaultCollectFilters;
  const TFontFamily true_type{"T", Flags(TRUETYPE_FONTTYPE, 0)};
  const TFontFamily printer_only{"P", Flags(TRUETYPE_FONTTYPE, 0, kFontPrinterFlag | kFontPrinterOnlyFlag)};
  const TFontFamily printer_too{"Q", Flags(TRUETYPE_FONTTYPE, 0, kFontPrinterFlag)};
  const TFontFamily japanese{"J", Flags(TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET)};
  const TFontFamily symbol{"S", Flags(TRUETYPE_FONTTYPE, SYMBOL_CHARSET)};
  const TFontFamily fixed_raster{"R", Flags(RASTER_FONTTYPE, 0, kFontFixedPitchFlag)};
  // Same flags as "J"; only the leading '@' in the name sets it apart, and that is what makes it a
  // sideways font.
  const TFontFamily lying{"@J", Flags(TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET)};
  const TFontFamily device{"D", Flags(DEVICE_FONTTYPE, 0)};
  // Rules the cases pin: the family's kind must be collected, and each exclusive filter must hold.
  // fnfPrinter only drops printer-only families, so "Q" stays listed. Collecting only fnfPrinter
  // and fnfFixedPitch collects no font type, so even a device family is dropped.
  const Case cases[] = {
      {"TrueType, all collected", true_type, all, {}, true},
      {"TrueType, raster only", true_type, {fnfRaster}, {}, false},
      {"printer only, all", printer_only, all, {}, true},
      {"printer only, printers not collected", printer_only, all - TFontNameFilters{fnfPrinter}, {}, false},
      {"printer and screen: no printer attribute", printer_too, all - TFontNameFilters{fnfPrinter}, {}, true},
      {"Japanese required, Japanese", japanese, all, {fnfJapanese}, true},
      {"Japanese required, other", true_type, all, {fnfJapanese}, false},
      {"Japanese not collected", japanese, all - TFontNameFilters{fnfJapanese}, {}, false},
      {"symbol not collected", symbol, all - TFontNameFilters{fnfSymbolFont}, {}, false},
      {"fixed pitch not collected", fixed_raster, all - TFontNameFilters{fnfFixedPitch}, {}, false},
      {"fixed pitch required", fixed_raster, all, {fnfFixedPitch, fnfRaster}, true},
      {"TrueType required of a raster", fixed_raster, all, {fnfTrueType}, false},
      {"sideways: not collected by default", lying, all, {}, false},
      {"sideways collected", lying, all + TFontNameFilters{fnfLyingFont}, {}, true},
      {"device", device, {fnfDevice}, {}, true},
      {"no kind collected", device, {fnfPrinter, fnfFixedPitch}, {}, false},
  };
  // Empty name lists, so only the filters decide each case.
  const TStringList none;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsFontFamilyListed(c.family, c.collect, c.exclusive, none, none), c.is_listed);
  }
  // The name lists come first.
  TStringList names;
  // The fourth argument is the visible list: "@J" is listed even though sideways fonts are not
  // collected by default.
  names.Add("@J");
  EXPECT_TRUE(IsFontFamilyListed(lying, all, {}, names, none));
  names.Clear();
  names.Add("T");
  // A name in the invisible list (fifth argument) hides a family that the filters would list.
  EXPECT_FALSE(IsFontFamilyListed(true_type, all, {}, none, names));
  // In both lists, the family is listed: the visible list is checked before the invisible one.
  EXPECT_TRUE(IsFontFamilyListed(true_type, all, {}, names, names));
}

// A list box that remembers the font each item was drawn in.
class RecordingFontList : public TFontNameListBox {
 public:
  using TFontNameListBox::TFontNameListBox;
  // One entry per DrawItem call, parallel to drawn_colours, taken after the base class has set up
  // the canvas font.
  std::vector<std::string> drawn_faces;
  std::vector<TColor> drawn_colours;

 protected:
  // The base draw runs first, so the canvas font read afterwards is the one the item was actually
  // drawn in.
  void DrawItem(int index, const RECT& rect, TOwnerDrawState state) override {
    TFontNameListBox::DrawItem(index, rect, state);
    drawn_faces.push_back(Canvas()->Font()->Name());
    drawn_colours.push_back(Canvas()->Font()->Color());
  }
};

class FontNameListTest : public ComponentsTest {
 protected:
  void SetUp() override {
    ComponentsTest::SetUp();
    SetFontEngine(&BuiltinFonts());
    // Given unsorted; the lists below expect them sorted. "Zeta" has charset 2 (SYMBOL_CHARSET)
    // and "@PlatTest" is sideways, so these two are the ones the filters act on.
    BuiltinFonts().SetFamilies({{"PlatTest", true, true, {0, 128}},
                                {"PlatTest Raster", false, true, {0}},
                                {kLongName, true, false, {0}},
                                {"@PlatTest", true, false, {128}},
                                {"Zeta", true, false, {2}}});
  }
  void TearDown() override {
    // Restores the stock families before the base teardown, so later tests do not see this
    // fixture's families.
    BuiltinFonts().SetFamilies(BuiltinFontEngine::DefaultFamilies());
    ComponentsTest::TearDown();
  }
  template <class T>
  static std::vector<std::string> Lines(T* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->Items()->Count(); ++i) lines.push_back(list->Items()->Get(i));
    return lines;
  }
};

TEST_F(FontNameListTest, TheListsFilterTheFamiliesOfTheScreen) {
  auto* combo = new TFontNameComboBox(form_);
  combo->SetParent(form_);
  // Showing the form creates the control, and with it the listed items.
  form_->Show();
  // "@PlatTest" is absent because sideways fonts are not collected by default; "Extra..." sorts
  // before "PlatTest".
  EXPECT_EQ(Lines(combo), (std::vector<std::string>{kLongName, "PlatTest", "PlatTest Raster", "Zeta"}));
  combo->SetCollectFilters(kDefaultCollectFilters - TFontNameFilters{fnfSymbolFont});
  // Dropping fnfSymbolFont removes "Zeta", whose charset is symbol.
  EXPECT_EQ(Lines(combo), (std::vector<std::string>{kLongName, "PlatTest", "PlatTest Raster"}));
  combo->SetExclusiveFilters({fnfTrueType});
  // Requiring TrueType removes "PlatTest Raster".
  EXPECT_EQ(Lines(combo), (std::vector<std::string>{kLongName, "PlatTest"}));
  // A new kind replaces the one required before.
  combo->SetExclusiveFilters({fnfTrueType, fnfRaster});
  // Of the two kinds passed in, only fnfRaster is kept.
  EXPECT_EQ(combo->ExclusiveFilters(), (TFontNameFilters{fnfRaster}));
  EXPECT_EQ(Lines(combo), (std::vector<std::string>{"PlatTest Raster"}));
  combo->SetExclusiveFilters({fnfRaster, fnfFixedPitch});
  // Fixed pitch is not a kind, so it can be required alongside fnfRaster.
  EXPECT_EQ(combo->ExclusiveFilters(), (TFontNameFilters{fnfRaster, fnfFixedPitch}));
  combo->SetExclusiveFilters({});
  combo->SetCollectFilters(kDefaultCollectFilters + TFontNameFilters{fnfLyingFont});
  // "@PlatTest" sorts first because '@' comes before the letters.
  EXPECT_EQ(Lines(combo), (std::vector<std::string>{"@PlatTest", kLongName, "PlatTest", "PlatTest Raster", "Zeta"}));
}

TEST_F(FontNameListTest, TheNameListsStayApartAndTheLaterWins) {
  auto* list = new TFontNameListBox(form_);
  list->SetParent(form_);
  form_->Show();
  TStringList names;
  names.Add("@PlatTest");
  names.Add("Zeta");
  // The setter copies the names: clearing names afterwards leaves the invisible list with its
  // entries, as the checks further down show.
  list->SetInvisibleFontNames(&names);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{kLongName, "PlatTest", "PlatTest Raster"}));
  names.Clear();
  names.Add("Zeta");
  list->SetVisibleFontNames(&names);
  // Setting "Zeta" as visible takes it out of the invisible list, leaving only "@PlatTest".
  EXPECT_EQ(list->InvisibleFontNames()->Count(), 1);
  EXPECT_EQ(list->InvisibleFontNames()->Get(0), "@PlatTest");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{kLongName, "PlatTest", "PlatTest Raster", "Zeta"}));
  // A visible name is listed whatever the filters say.
  list->VisibleFontNames()->Add("@PlatTest");
  EXPECT_EQ(list->InvisibleFontNames()->Count(), 0);
  EXPECT_EQ(Lines(list).front(), "@PlatTest");
  // The same holds the other way: "Zeta" leaves the visible list and disappears from the items.
  list->InvisibleFontNames()->Add("Zeta");
  EXPECT_EQ(list->VisibleFontNames()->Count(), 1);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"@PlatTest", kLongName, "PlatTest", "PlatTest Raster"}));
}

TEST_F(FontNameListTest, ValueAndChangeControlFollowTheChoice) {
  auto* combo = new TFontNameComboBox(form_);
  combo->SetParent(form_);
  auto* label = new TLabel(form_);
  label->SetParent(form_);
  // The label's font name is expected to follow the chosen family.
  combo->SetChangeControl(label);
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };
  form_->Show();
  // Before any choice the value is empty.
  EXPECT_EQ(combo->Value(), "");
  combo->SetValue("PlatTest Raster");
  EXPECT_EQ(combo->Value(), "PlatTest Raster");
  EXPECT_EQ(label->Font()->Name(), "PlatTest Raster");
  EXPECT_EQ(changes, 1);
  combo->SetValue("PlatTest Raster");  // no change: no notice
  EXPECT_EQ(changes, 1);
  combo->SetValue("Nowhere");
  // An unknown name falls back to the first listed family, and that still counts as a change.
  EXPECT_EQ(combo->Value(), kLongName);  // the first family
  EXPECT_EQ(label->Font()->Name(), kLongName);
  EXPECT_EQ(changes, 2);
  // Listing again keeps the value.
  combo->Listup();
  EXPECT_EQ(combo->Value(), kLongName);
  // A value set while loading waits for the end of the load.
  form_->BeginLoading();
  combo->SetValue("Zeta");
  // The value does not change until the load ends.
  EXPECT_EQ(combo->Value(), kLongName);
  form_->EndLoading();
  EXPECT_EQ(combo->Value(), "Zeta");
  delete label;
  // Deleting the label clears the combo's reference, so the next SetValue has no freed label to
  // update.
  EXPECT_EQ(combo->ChangeControl(), nullptr);
  combo->SetValue("PlatTest");
  // The third change is "Zeta", applied at the end of the load; the fourth is "PlatTest".
  EXPECT_EQ(changes, 4);

  // A choice by the user tells the list box's OnChange and its ChangeControl.
  auto* list = new TFontNameListBox(form_);
  list->SetParent(form_);
  list->SetBounds(0, 40, 200, 120);
  auto* edit = new TEdit(form_);
  edit->SetParent(form_);
  list->SetChangeControl(edit);
  int list_changes = 0;
  list->OnChange = [&](TObject*) { ++list_changes; };
  // Repainting lays the list out, so that ItemRect returns real rows.
  form_->Repaint();
  const RECT second = list->ItemRect(1);
  // Row 1 is "PlatTest", because row 0 holds the long name; the click lands mid-row, at x 30, past
  // the icon column.
  plat::test::Click(list->Handle(), POINT{30, (second.top + second.bottom) / 2});
  EXPECT_EQ(list->Value(), "PlatTest");
  EXPECT_EQ(edit->Font()->Name(), "PlatTest");
  EXPECT_EQ(list_changes, 1);
}

TEST_F(FontNameListTest, ItemsShowTheirKindIconTheirFaceAndGreyWhenDisabled) {
  auto* list = new RecordingFontList(form_);
  list->SetParent(form_);
  list->SetBounds(0, 0, 240, 100);
  // Black text, so the glyphs differ from the window colour that is_ink rejects.
  list->Font()->SetColor(clBlack);
  // The window colour is converted to the shot's pixel format, so any pixel that differs from it
  // counts as ink.
  const uint32_t window = plat::test::ImagePixel(GetSysColor(COLOR_WINDOW));
  const auto is_ink = [window](uint32_t rgb) { return rgb != window; };
  Image shot = Shot();
  // Row 0 is the long TrueType name: its icon at x 2 and its text from x 20.
  // Row 2 is a raster family: no icon, its text from x 20 all the same.
  const RECT first = list->ItemRect(0);
  const RECT third = list->ItemRect(2);
  // Maps an x range of the list's client area, over the rows of one item, into the form's client
  // coordinates by going through screen coordinates, because the shot covers the form.
  const auto in_list = [&](RECT rect, int left, int right) {
    POINT origin{0, 0};
    ClientToScreen(list->Handle(), &origin);
    ScreenToClient(form_->Handle(), &origin);
    return RECT{origin.x + left, origin.y + rect.top, origin.x + right, origin.y + rect.bottom};
  };
  // Columns 0 to 18 hold only the icon, since the text starts at 20.
  const RECT first_icon = InkBox(shot, in_list(first, 0, 19), is_ink);
  EXPECT_EQ(first_icon.left - in_list(first, 0, 0).left, 2 + 1) << "the icon's first column is the key colour";
  // A right edge of 0 is what InkBox gives when it finds no ink.
  EXPECT_EQ(InkBox(shot, in_list(third, 0, 19), is_ink).right, 0) << "a raster family has no icon";
  EXPECT_GE(InkBox(shot, in_list(third, 0, 240), is_ink).left - in_list(third, 0, 0).left, 20);
  // Without icons the text starts 2 pixels in.
  list->SetIconVisible(false);
  shot = Shot();
  // Measured from the row's left edge in the list.
  const int text_left = InkBox(shot, in_list(third, 0, 240), is_ink).left - in_list(third, 0, 0).left;
  EXPECT_GE(text_left, 2);
  // The glyph's side bearing can push the first ink a few pixels past the 2-pixel start, so a
  // range is checked.
  EXPECT_LT(text_left, 6);

  // Own faces, and grey names while disabled.
  list->drawn_faces.clear();
  list->drawn_colours.clear();
  // Each item is then drawn in its own face instead of the list's font.
  list->SetTextFontFace(true);
  list->SetEnabled(false);
  // The shot repaints the list, which runs DrawItem for each visible row.
  Shot();
  ASSERT_FALSE(list->drawn_faces.empty());
  for (size_t i = 0; i < list->drawn_faces.size(); ++i) {
    EXPECT_NE(list->drawn_faces[i], list->Font()->Name());
    EXPECT_EQ(list->drawn_colours[i], clGrayText);
  }
  // The long name, at least, is drawn in its own face.
  EXPECT_NE(std::find(list->drawn_faces.begin(), list->drawn_faces.end(), kLongName), list->drawn_faces.end());
}

TEST_F(FontNameListTest, TheComboBoxItemHeightFollowsItsFontAndItsHeight) {
  auto* combo = new TFontNameComboBox(form_);
  combo->SetParent(form_);
  // 16 before the control is shown.
  EXPECT_EQ(combo->ItemHeight(), 16);
  form_->Show();
  combo->SetBounds(0, 0, 150, 30);
  EXPECT_EQ(combo->ItemHeight(), 24);
  // The window reports the same item height as the property.
  EXPECT_EQ(SendMessage(combo->Handle(), CB_GETITEMHEIGHT, 0, 0), 24);
  combo->SetValue("Zeta");
  // A taller font makes taller items; the value stays.
  combo->Font()->SetHeight(40);
  EXPECT_EQ(combo->ItemHeight(), 40);
  EXPECT_EQ(combo->Value(), "Zeta");
  // Smaller items shrink the font, to 12 pixels at the least.
  combo->SetItemHeight(20);
  // Going the other way, a smaller item height sets the font height to match.
  EXPECT_EQ(combo->Font()->Height(), 20);
  combo->SetItemHeight(8);
  // At 8 the font stops at 12, yet the item height is still 8.
  EXPECT_EQ(combo->Font()->Height(), 12);
  EXPECT_EQ(combo->ItemHeight(), 8);
  EXPECT_EQ(combo->Value(), "Zeta");
}

}  // namespace
}  // namespace components::test
