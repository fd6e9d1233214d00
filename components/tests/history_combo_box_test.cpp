// The history combo box: AddText's order, the stored layout in an ini file
// and under a registry key (read back with the settings classes, not the
// component), a save after the history shrank, the count cap, trailing
// backslashes, automatic loading and saving, and a save on the way out
// that fails without raising or harming the earlier file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/history_combo_box.h"
#include "components_fixture.h"
#include "plat/fault_injection.h"
#include "plat/forms/inifiles.h"
#include "plat/forms/registry.h"
#include "plat/testing/design_mode.h"
#include "plat/user_folder.h"

namespace components::test {
namespace {

using namespace plat;
using plat::test::ReadFileBytes;
using plat::test::WriteFileBytes;

// Tests the history combo box: AddText's order, saving and loading through an ini file and a
// registry key, the 1000-entry cap, how file names are resolved, and which modes load when loading
// ends or save on deletion. The saved entries are read back with TIniFile and TRegistry, not
// through the component. A history is stored as HistoryCount plus History0 to History(count - 1),
// in a section named after the combo unless SaveSectionName is set. MakeCombo sets hsManual so
// nothing loads or saves by itself, and Lines copies the items for comparison. The last test has a
// save fail while the combo is being deleted: that save is dropped, but the direct call raises.
class HistoryComboBoxTest : public ComponentsTest {
 protected:
  THistoryComboBox* MakeCombo(const std::string& name, std::vector<std::string> items = {}) {
    auto* combo = new THistoryComboBox(form_);
    combo->SetName(name);
    // hsManual keeps combos that the tests delete from writing files of their own accord.
    combo->SetSaveMode(hsManual);
    combo->SetParent(form_);
    for (const std::string& item : items) combo->Items()->Add(item);
    return combo;
  }
  static std::vector<std::string> Lines(THistoryComboBox* combo) {
    std::vector<std::string> lines;
    for (int i = 0; i < combo->Items()->Count(); ++i) lines.push_back(combo->Items()->Get(i));
    return lines;
  }
};

TEST_F(HistoryComboBoxTest, AddTextPutsTheTextOnTop) {
  struct Case {
    const char* name;
    std::string text;
    bool is_new;
    std::vector<std::string> after;
  };
  // Empty text is ignored and returns false. An existing text moves to the top without being
  // duplicated. Matching is case-sensitive, so "B" counts as new.
  const Case cases[] = {
      {"empty: nothing", "", false, {"a", "b", "c", "d"}},
      {"new: on top", "e", true, {"e", "a", "b", "c", "d"}},
      {"third: moved up, once", "c", false, {"c", "a", "b", "d"}},
      {"first: stays", "a", false, {"a", "b", "c", "d"}},
      {"another case is another text", "B", true, {"B", "a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh combo for each case, because AddText reorders the items; it is deleted before the
    // next case.
    THistoryComboBox* combo = MakeCombo("History1", {"a", "b", "c", "d"});
    EXPECT_EQ(combo->AddText(c.text), c.is_new);
    EXPECT_EQ(Lines(combo), c.after);
    delete combo;
  }
  // Without an argument: the control's own text, which stays shown.
  THistoryComboBox* combo = MakeCombo("History1", {"a", "b"});
  combo->SetText("b");
  // False, since "b" is already present, but it still moves to the top.
  EXPECT_FALSE(combo->AddText());
  EXPECT_EQ(Lines(combo), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(combo->Text(), "b");
}

TEST_F(HistoryComboBoxTest, AFileSaveReplacesTheSectionAndLoadsBack) {
  const std::string path = WorkPath("hist.ini");
  THistoryComboBox* combo = MakeCombo("Recent", {"e1", "e2", "e3", "e4", "e5"});
  combo->SaveToFile(path);
  combo->Items()->Clear();
  for (const char* item : {"n1", "n2", "n3"}) combo->Items()->Add(item);
  // The second save, of three items, must remove History3 and History4 left by the first save of
  // five.
  combo->SaveToFile(path);
  // Read with the settings classes: the count as text and no entry past it.
  TIniFile file(path);
  EXPECT_EQ(file.ReadString("Recent", "HistoryCount", ""), "3");
  TStringList names;
  file.ReadSection("Recent", names);
  // HistoryCount plus three entries: the stale keys are gone.
  EXPECT_EQ(names.Count(), 4);
  EXPECT_EQ(file.ReadString("Recent", "History0", ""), "n1");
  EXPECT_EQ(file.ReadString("Recent", "History2", ""), "n3");
  EXPECT_FALSE(file.ValueExists("Recent", "History3"));

  // Loading adds after the items there are; a missing section adds nothing.
  THistoryComboBox* other = MakeCombo("Other", {"kept"});
  // The section name overrides the combo's own name "Other".
  other->SetSaveSectionName("Recent");
  other->LoadFromFile(path);
  // Loaded entries are appended after the existing "kept".
  EXPECT_EQ(Lines(other), (std::vector<std::string>{"kept", "n1", "n2", "n3"}));
  other->SetSaveSectionName("Missing");
  other->LoadFromFile(path);
  EXPECT_EQ(other->Items()->Count(), 4);
  // Without SaveFileName the calls without a name do nothing.
  EXPECT_FALSE(other->SaveToFile());
  EXPECT_FALSE(other->LoadFromFile());
}

TEST_F(HistoryComboBoxTest, ABareNameLandsInTheUserFolderWithIni) {
  // A bare name goes into the user folder with ".ini" added; an existing extension is kept, and a
  // path with a folder keeps its folder.
  EXPECT_EQ(THistoryComboBox::HistoryFilePath("hist"), UserFolder() + "/hist.ini");
  EXPECT_EQ(THistoryComboBox::HistoryFilePath("hist.txt"), UserFolder() + "/hist.txt");
  EXPECT_EQ(THistoryComboBox::HistoryFilePath("/tmp/x/hist"), "/tmp/x/hist.ini");
  THistoryComboBox* combo = MakeCombo("Names", {"one"});
  combo->SetSaveFileName("hist");
  EXPECT_TRUE(combo->SaveToFile());
  // The section is named after the combo.
  EXPECT_NE(ReadFileBytes(UserFolder() + "/hist.ini").find("[Names]"), std::string::npos);
}

TEST_F(HistoryComboBoxTest, TheRegistryHoldsAnIntegerCountAndTrailingBackslashesDoNotMatter) {
  THistoryComboBox* combo = MakeCombo("Recent", {"r1", "r2", "r3", "r4", "r5"});
  // The key has two trailing backslashes here and one below, yet both saves land in the same
  // subkey, "...\\History\\Recent".
  combo->SaveToRegistry("Software\\Quorvel\\History\\\\");
  combo->Items()->Clear();
  for (const char* item : {"n1", "n2", "n3"}) combo->Items()->Add(item);
  combo->SaveToRegistry("Software\\Quorvel\\History\\");
  TRegistry registry(KEY_READ);
  ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\Quorvel\\History\\Recent"));
  // The count is stored as an integer, whereas the ini file holds it as text.
  EXPECT_EQ(registry.GetDataType("HistoryCount"), rdInteger);
  EXPECT_EQ(registry.ReadInteger("HistoryCount"), 3);
  EXPECT_EQ(registry.ReadString("History1"), "n2");
  EXPECT_FALSE(registry.ValueExists("History3"));
  registry.CloseKey();
  // Loading without a trailing backslash, or with two, finds the same key.
  for (const char* key : {"Software\\Quorvel\\History", "Software\\Quorvel\\History\\\\"}) {
    SCOPED_TRACE(key);
    THistoryComboBox* other = MakeCombo("Other");
    other->SetSaveSectionName("Recent");
    other->LoadFromRegistry(key);
    EXPECT_EQ(Lines(other), (std::vector<std::string>{"n1", "n2", "n3"}));
    delete other;
  }
  // A key that does not exist loads nothing, and is not made by loading.
  THistoryComboBox* other = MakeCombo("Other");
  other->SetSaveSectionName("Recent");
  other->LoadFromRegistry("Software\\Missing");
  EXPECT_EQ(other->Items()->Count(), 0);
  // Loading a missing key does not create it.
  EXPECT_FALSE(registry.KeyExists("Software\\Missing"));
  // With no key passed and none set on the combo, the save returns false.
  EXPECT_FALSE(other->SaveToRegistry());
}

TEST_F(HistoryComboBoxTest, LoadingStopsAtTheCapAndAtTheFirstMissingEntry) {
  const std::string path = WorkPath("counts.ini");
  // "Huge" claims 2 billion entries, but History2 is missing, so loading stops after 2. "Many" has
  // 1005 entries and is cut at 1000. A non-numeric count and a negative count both load nothing.
  std::string big = "[Huge]\nHistoryCount=2000000000\nHistory0=a\nHistory1=b\nHistory3=d\n[Many]\nHistoryCount=1005\n";
  for (int i = 0; i < 1005; ++i) big += "History" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  big += "[Bad]\nHistoryCount=lots\nHistory0=x\n[Negative]\nHistoryCount=-4\nHistory0=x\n";
  WriteFileBytes(path, big);
  struct Case {
    const char* section;
    int count;
    std::string last;
  };
  for (const Case& c : {Case{"Huge", 2, "b"}, Case{"Many", 1000, "999"}, Case{"Bad", 0, ""}, Case{"Negative", 0, ""}}) {
    SCOPED_TRACE(c.section);
    THistoryComboBox* combo = MakeCombo(c.section);
    combo->LoadFromFile(path);
    // ASSERT, so Get is never called past the end of a short list.
    ASSERT_EQ(combo->Items()->Count(), c.count);
    if (c.count > 0) {
      EXPECT_EQ(combo->Items()->Get(c.count - 1), c.last);
    }
    delete combo;
  }
  // A longer history saves its most recent 1000.
  THistoryComboBox* combo = MakeCombo("Long");
  // The first 1000 items, "0" to "999", are saved; "1000" and "1001" are dropped.
  for (int i = 0; i < 1002; ++i) combo->Items()->Add(std::to_string(i));
  combo->SaveToFile(path);
  TIniFile file(path);
  EXPECT_EQ(file.ReadString("Long", "HistoryCount", ""), "1000");
  EXPECT_EQ(file.ReadString("Long", "History999", ""), "999");
  EXPECT_FALSE(file.ValueExists("Long", "History1000"));
}

TEST_F(HistoryComboBoxTest, LoadsAfterItsFormLoadsAndSavesWhenFreedAsTheModeSays) {
  const std::string path = WorkPath("auto.ini");
  WriteFileBytes(path, "[Auto]\nHistoryCount=2\nHistory0=x\nHistory1=y\n");
  struct Case {
    THistoryMode mode;
    bool loads;
    bool saves;
  };
  for (const Case& c : {Case{hsAuto, true, true}, Case{hsManual, false, false}, Case{hsAutoSave, false, true},
                        Case{hsAutoLoad, true, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Rewritten for each case, because the previous case's save may have replaced the file.
    WriteFileBytes(path, "[Auto]\nHistoryCount=2\nHistory0=x\nHistory1=y\n");
    // No owner, so deleting the combo is what triggers a save in the saving modes.
    auto* combo = new THistoryComboBox(nullptr);
    combo->SetName("Auto");
    combo->SetSaveMode(c.mode);
    combo->SetSaveFileName(path);
    // Ending the load is when the auto-load modes read the file.
    combo->BeginLoading();
    combo->EndLoading();
    const std::vector<std::string> loaded = c.loads ? std::vector<std::string>{"x", "y"} : std::vector<std::string>{};
    EXPECT_EQ(Lines(combo), loaded);
    combo->Items()->Clear();
    combo->Items()->Add("z");
    delete combo;
    TIniFile file(path);
    // "z" if the deletion saved, else the untouched "x".
    EXPECT_EQ(file.ReadString("Auto", "History0", ""), c.saves ? "z" : "x");
  }
  // Designing, nothing happens by itself.
  auto* combo = new THistoryComboBox(nullptr);
  combo->SetName("Auto");
  combo->SetSaveFileName(path);
  // In design mode, neither the load when loading ends nor the save on deletion happens.
  plat::test::DesignMode::Set(*combo, true);
  combo->BeginLoading();
  combo->EndLoading();
  EXPECT_EQ(combo->Items()->Count(), 0);
  delete combo;
  EXPECT_EQ(TIniFile(path).ReadString("Auto", "History0", ""), "x");
}

TEST_F(HistoryComboBoxTest, AFailedSaveOnTheWayOutIsDroppedAndKeepsTheEarlierFile) {
  const std::string path = WorkPath("kept.ini");
  const std::string before = "[Kept]\nHistoryCount=1\nHistory0=old\n";
  WriteFileBytes(path, before);
  auto* combo = new THistoryComboBox(nullptr);
  combo->SetName("Kept");
  combo->SetSaveFileName(path);
  combo->Items()->Add("new");
  // With renames failing the save cannot complete, and the earlier file must stay intact; the
  // fault is switched off again before the next step.
  plat::testing::FailRename(true);
  EXPECT_NO_THROW(delete combo);
  plat::testing::FailRename(false);
  EXPECT_EQ(ReadFileBytes(path), before);
  // Called directly, the same failure is raised.
  THistoryComboBox* direct = MakeCombo("Kept", {"new"});
  plat::testing::FailRename(true);
  // The same failure raised from a direct call surfaces as EIniFileException.
  EXPECT_THROW(direct->SaveToFile(path), EIniFileException);
  plat::testing::FailRename(false);
  EXPECT_EQ(ReadFileBytes(path), before);

  // A folder that cannot exist: a path below a regular file.
  auto* below = new THistoryComboBox(nullptr);
  below->SetName("Kept");
  // A folder cannot be made below a regular file, so this save fails too, and the deletion must
  // still not throw.
  below->SetSaveFileName(path + "/inner.ini");
  below->Items()->Add("x");
  EXPECT_NO_THROW(delete below);
  EXPECT_EQ(ReadFileBytes(path), before);
}

}  // namespace
}  // namespace components::test
