// The settings component on both stores: section and name resolution,
// typed round trips, damaged values, numbered lists, colour lists and
// objects by their published properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/forms/exceptions.h"
#include "plat/forms/forms.h"
#include "plat/forms/registry.h"
#include "plat/forms/strings.h"
#include "plat/forms/sysutils.h"
#include "plat/forms/typinfo.h"
#include "plat/ini.h"
#include "plat/system.h"
#include "toolkit_fixture.h"
#include "zlk/application.h"
#include "zlk/color_lists.h"
#include "zlk/ini_ctrl.h"
#include "zlk/system_info.h"

namespace zlk {
namespace {

using plat::test::ReadFileBytes;

class IniCtrlTest : public test::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    plat::Application->SetTitle("IniTest");
    ini_ = std::make_unique<TZLKIniCtrl>(nullptr);
  }
  void TearDown() override {
    ini_.reset();
    ToolkitTest::TearDown();
  }
  // The ini file the component uses, in the test's per-user folder.
  std::string IniPath() { return ini_->GetIniName(); }
  // A value straight from the registry, under the default path.
  std::string RegistryValue(const std::string& key, const std::string& name) {
    plat::TRegistry registry(plat::KEY_READ);
    if (!registry.OpenKeyReadOnly("Software\\IniTest\\" + key)) return "<no key>";
    return registry.ValueExists(name) ? registry.ReadString(name) : "<no value>";
  }
  std::vector<std::string> Lines(const plat::TStrings& strings) {
    std::vector<std::string> lines;
    for (int i = 0; i < strings.Count(); ++i) lines.push_back(strings[i]);
    return lines;
  }

  std::unique_ptr<TZLKIniCtrl> ini_;
};

TEST_F(IniCtrlTest, SectionNamesResolve) {
  struct Case {
    const char* name;
    TZLKIniTarget target;
    bool is_common;
    bool is_net_user;
    const char* user;
    const char* section;
    const char* previous;  // resolved just before, or nullptr
    std::string expected;
  };
  const std::string net_user = ZLKSIUserName();
  const Case kCases[] = {
      {"common ini", itIniFile, true, false, "bob", "Options", nullptr, "Options"},
      {"user ini", itIniFile, false, false, "bob", "Options", nullptr, "bob.Options"},
      {"network user ini", itIniFile, false, true, "bob", "Options", nullptr, net_user + ".Options"},
      {"registry ignores users", itRegistry, false, false, "bob", "Options", nullptr, "Options"},
      {"registry root", itAuto, true, false, "", "#ROOT", nullptr, ""},
      {"ini keeps #ROOT", itIniFile, true, false, "", "#ROOT", nullptr, "#ROOT"},
      {"empty after Paths", itIniFile, true, false, "", "", "Paths", "Paths"},
      {"empty first", itIniFile, false, false, "bob", "", nullptr, "Common"},
      {"empty after a user section", itIniFile, false, false, "bob", "", "X", "bob.X"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TZLKIniCtrl ini(nullptr);
    ini.SetTarget(c.target);
    ini.SetCommon(c.is_common);
    ini.SetUser(c.user);
    if (c.is_net_user) ini.SetNetUser(true);
    if (c.previous != nullptr) ini.GetSectionName(c.previous);
    const std::string remembered = ini.LastSection();
    EXPECT_EQ(ini.GetSectionName(c.section), c.expected);
    // An empty section is not remembered again.
    EXPECT_EQ(ini.LastSection(), std::string(c.section).empty() ? remembered : c.expected);
  }
}

TEST_F(IniCtrlTest, IniNamesResolve) {
  const std::string user_folder = ConfigHome() + "/quorvel_k/";
  const std::string program = plat::ChangeFileExt(plat::ExtractFileName(ZLKProgramPath()), ".INI");
  EXPECT_EQ(ini_->GetIniName(), user_folder + program);  // empty name: the program's, in the per-user folder
  ini_->SetIniFile("settings");
  EXPECT_EQ(ini_->IniFile(), "settings.INI");
  EXPECT_EQ(ini_->GetIniName(), user_folder + "settings.INI");
  ini_->SetIniPrefix(ppProgram);
  EXPECT_EQ(ini_->GetIniName(), plat::GetProgramFolder() + "/settings.INI");
  ini_->SetIniPrefix(ppFixed);
  ini_->SetIniFile(WorkPath("my.cfg"));
  EXPECT_EQ(ini_->GetIniName(), WorkPath("my.cfg"));
  EXPECT_EQ(ini_->GetRegPath(), "Software\\IniTest\\");
  ini_->SetRegPath("Software\\Mine");
  EXPECT_EQ(ini_->GetRegPath(), "Software\\Mine\\");
}

class IniCtrlStores : public IniCtrlTest, public testing::WithParamInterface<TZLKIniTarget> {};

TEST_P(IniCtrlStores, TypedValuesRoundTripAndDamagedValuesGiveTheDefault) {
  ini_->SetTarget(GetParam());
  const plat::TDateTime date = plat::EncodeDate(2024, 5, 17);
  const plat::TDateTime time = plat::EncodeTime(13, 5, 9, 0);
  ini_->WriteBool("S", "bool", true);
  ini_->WriteInteger("S", "int", -42);
  ini_->WriteString("S", "text", "ファイル = a;b");
  ini_->WriteFloat("S", "float", -0.25);
  ini_->WriteDate("S", "date", date);
  ini_->WriteTime("S", "time", time);
  ini_->WriteDateTime("S", "stamp", date + time);
  ini_->WriteColor("S", "named", plat::clRed);
  ini_->WriteColor("S", "number", 0x00FF8000);
  ini_->WritePoint("S", "point", plat::POINT{-3, 7});
  ini_->WriteRect("S", "rect", plat::RECT{1, 2, 3, 4});
  plat::TFont font;
  font.SetName("PlatTest");
  font.SetSize(12);
  font.SetColor(plat::clNavy);
  font.SetStyle({plat::fsBold, plat::fsStrikeOut});
  ini_->WriteFont("S", "font", font);

  EXPECT_TRUE(ini_->ReadBool("S", "bool", false));
  EXPECT_EQ(ini_->ReadInteger("S", "int", 0), -42);
  EXPECT_EQ(ini_->ReadString("S", "text", ""), "ファイル = a;b");
  EXPECT_EQ(ini_->ReadFloat("S", "float", 0), -0.25);
  EXPECT_EQ(ini_->ReadDate("S", "date", 0), date);
  EXPECT_NEAR(ini_->ReadTime("S", "time", 0), time, 1e-9);
  EXPECT_NEAR(ini_->ReadDateTime("S", "stamp", 0), date + time, 1e-9);
  EXPECT_EQ(ini_->ReadColor("S", "named", 0), plat::clRed);
  EXPECT_EQ(ini_->ReadColor("S", "number", 0), 0x00FF8000);
  const plat::POINT point = ini_->ReadPoint("S", "point", plat::POINT{});
  EXPECT_EQ(point.x, -3);
  EXPECT_EQ(point.y, 7);
  const plat::RECT rect = ini_->ReadRect("S", "rect", plat::RECT{});
  EXPECT_EQ(rect.left, 1);
  EXPECT_EQ(rect.bottom, 4);
  plat::TFont read;
  ASSERT_TRUE(ini_->ReadFont("S", "font", read));
  EXPECT_EQ(read.Name(), "PlatTest");
  EXPECT_EQ(read.Size(), 12);
  EXPECT_EQ(read.Color(), plat::clNavy);
  EXPECT_EQ(read.Style(), (plat::TFontStyles{plat::fsBold, plat::fsStrikeOut}));

  // Hand-edited or damaged texts read as the default.
  for (const char* ident : {"bool", "int", "float", "date", "time", "stamp", "named", "point", "rect"}) {
    ini_->WriteString("S", ident, "garbage");
  }
  ini_->WriteString("S", "font", "PlatTest,12");
  EXPECT_FALSE(ini_->ReadBool("S", "bool", false));
  EXPECT_EQ(ini_->ReadInteger("S", "int", 5), 5);
  EXPECT_EQ(ini_->ReadFloat("S", "float", 2.5), 2.5);
  EXPECT_EQ(ini_->ReadDate("S", "date", 7.0), 7.0);
  EXPECT_EQ(ini_->ReadTime("S", "time", 0.5), 0.5);
  EXPECT_EQ(ini_->ReadDateTime("S", "stamp", 9.0), 9.0);
  EXPECT_EQ(ini_->ReadColor("S", "named", plat::clLime), plat::clLime);
  EXPECT_EQ(ini_->ReadPoint("S", "point", plat::POINT{4, 4}).x, 4);
  EXPECT_EQ(ini_->ReadRect("S", "rect", plat::RECT{9, 9, 9, 9}).left, 9);
  plat::TFont untouched;
  untouched.SetName("Keep");
  EXPECT_FALSE(ini_->ReadFont("S", "font", untouched));
  EXPECT_FALSE(ini_->ReadFont("S", "missing", untouched));
  EXPECT_EQ(untouched.Name(), "Keep");
  // Missing values give the default too.
  EXPECT_EQ(ini_->ReadInteger("S", "none", 11), 11);
  EXPECT_EQ(ini_->ReadString("Nowhere", "none", "d"), "d");
}

TEST_P(IniCtrlStores, NumberedListsKeepEmptyLinesAndOtherKeys) {
  ini_->SetTarget(GetParam());
  plat::TStringList lines;
  for (int i = 0; i < 20; ++i) lines.Add(i == 2 ? "" : "line" + std::to_string(i));
  ini_->WriteString("List", "Other", "stays");
  ini_->WriteStrings("List", "File", lines);
  plat::TStringList read;
  ini_->ReadStrings("List", "File", read);
  ASSERT_EQ(read.Count(), 16);  // MaxEntries
  EXPECT_EQ(read[2], "");       // an empty line does not end the list
  EXPECT_EQ(read[15], "line15");
  EXPECT_EQ(ini_->ReadString("List", "File16", "<none>"), "<none>");
  EXPECT_EQ(ini_->ReadString("List", "Other", ""), "stays");

  // A shorter list leaves none of the longer one's entries behind.
  plat::TStringList shorter;
  shorter.SetStrings({"a", "b"});
  ini_->WriteStrings("List", "File", shorter);
  ini_->ReadStrings("List", "File", read);
  EXPECT_EQ(Lines(read), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ini_->ReadString("List", "Other", ""), "stays");

  ini_->SetMaxEntries(30);
  ini_->SetAlphaCounter(true);
  EXPECT_EQ(ini_->MaxEntries(), 26);
  ini_->SetMaxEntries(27);  // refused while letters count
  EXPECT_EQ(ini_->MaxEntries(), 26);
  ini_->WriteStrings("Alpha", "File", lines);
  EXPECT_EQ(ini_->ReadString("Alpha", "FileA", ""), "line0");
  EXPECT_EQ(ini_->ReadString("Alpha", "FileT", ""), "line19");
  ini_->ReadStrings("Alpha", "File", read);
  EXPECT_EQ(read.Count(), 20);
}

TEST_P(IniCtrlStores, ColorListsUseTheSectionAsItIs) {
  ini_->SetTarget(GetParam());
  ini_->SetCommon(false);
  ini_->SetUser("bob");
  plat::TStringList colours;
  colours.SetStrings({"ColorA=FFFFFF", "no equals sign", "ColorB=a=b"});
  ini_->WriteColorList("Colors", colours);
  plat::TStringList read;
  read.Add("stale");
  ini_->ReadColorList("Colors", read);
  EXPECT_EQ(Lines(read), (std::vector<std::string>{"ColorA=FFFFFF", "ColorB=a=b"}));
}

// A component with one published property of each kind the store knows.
class TSample : public plat::TComponent {
 public:
  using plat::TComponent::TComponent;
  int Count() const { return count_; }
  void SetCount(int count) { count_ = count; }
  int Limit() const { return limit_; }
  void SetLimit(int limit) { limit_ = limit; }
  plat::TFontStyles Styles() const { return styles_; }
  void SetStyles(plat::TFontStyles styles) { styles_ = styles; }
  double Scale() const { return scale_; }
  void SetScale(double scale) { scale_ = scale; }
  std::string Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  int Derived() const { return count_ * 2; }

  static void Register() {
    plat::RegisterPublishedProperties<TSample, plat::TComponent>({
        plat::MakeProp("Count", &TSample::Count, &TSample::SetCount, 3),
        plat::MakeProp("Limit", &TSample::Limit, &TSample::SetLimit),
        plat::MakeProp("Styles", &TSample::Styles, &TSample::SetStyles, 0),
        plat::MakeProp("Scale", &TSample::Scale, &TSample::SetScale),
        plat::MakeProp("Caption", &TSample::Caption, &TSample::SetCaption),
        plat::MakeProp("Derived", &TSample::Derived, nullptr),  // read-only: never stored
    });
  }

 private:
  int count_ = 3;
  int limit_ = 0;
  plat::TFontStyles styles_;
  double scale_ = 0;
  std::string caption_;
};

TEST_P(IniCtrlStores, ObjectsRestoreDefaultsAndSkipEmptyValues) {
  TSample::Register();
  ini_->SetTarget(GetParam());
  TSample saved(nullptr);
  saved.SetCount(3);  // the declared default: not written
  saved.SetLimit(9);
  saved.SetStyles({plat::fsItalic, plat::fsUnderline});
  saved.SetScale(1.5);
  ini_->WriteObject("Obj", saved);
  plat::TStringList keys;
  ini_->ReadSection("Obj", keys);
  keys.Sort();
  EXPECT_EQ(Lines(keys), (std::vector<std::string>{"Limit", "Scale", "Styles"}));

  TSample loaded(nullptr);
  loaded.SetCount(8);
  loaded.SetCaption("old");
  ini_->ReadObject("Obj", loaded);
  EXPECT_EQ(loaded.Count(), 3);  // the default comes back although another value was held
  EXPECT_EQ(loaded.Limit(), 9);
  EXPECT_EQ(loaded.Styles(), (plat::TFontStyles{plat::fsItalic, plat::fsUnderline}));
  EXPECT_EQ(loaded.Scale(), 1.5);
  EXPECT_EQ(loaded.Caption(), "");

  // Saving at the default removes what an earlier save left.
  saved.SetCaption("x");
  ini_->WriteObject("Obj", saved);
  saved.SetCaption("");
  saved.SetLimit(0);
  ini_->WriteObject("Obj", saved);
  ini_->ReadObject("Obj", loaded);
  EXPECT_EQ(loaded.Caption(), "");
}

INSTANTIATE_TEST_SUITE_P(BothStores, IniCtrlStores, testing::Values(itIniFile, itRegistry),
                         [](const testing::TestParamInfo<TZLKIniTarget>& store) {
                           return store.param == itIniFile ? std::string("IniFile") : std::string("Registry");
                         });

TEST_F(IniCtrlTest, DefaultsGoToTheRegistryUnderTheApplicationsPath) {
  ini_->WriteString("Options", "Size", "7");
  EXPECT_EQ(RegistryValue("Options", "Size"), "7");
  ini_->WriteInteger("#ROOT", "Top", 3);
  plat::TRegistry registry(plat::KEY_READ);
  ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\IniTest"));
  EXPECT_EQ(registry.ReadInteger("Top"), 3);
  EXPECT_EQ(ini_->ReadInteger("#ROOT", "Top", 0), 3);
  EXPECT_FALSE(plat::FileExists(IniPath()));
}

TEST_F(IniCtrlTest, IniTargetWritesTheIniFile) {
  ini_->SetTarget(itIniFile);
  ini_->SetCommon(false);
  ini_->SetUser("bob");
  ini_->WriteString("Options", "Size", "7");
  std::string value;
  plat::GetPrivateProfileString("bob.Options", "Size", "", value, IniPath().c_str());
  EXPECT_EQ(value, "7");
}

TEST_F(IniCtrlTest, MissingRootsReadDefaultsAndRefuseWrites) {
  for (TZLKRegRootKey root : {rpCurrentConfig, rpDynData}) {
    ini_->SetRegRoot(root);
    EXPECT_EQ(ini_->ReadString("S", "x", "d"), "d");
    EXPECT_THROW(ini_->WriteString("S", "x", "v"), plat::ERegistryException);
  }
  EXPECT_EQ(ZLKGetRootKey(rpDynData), plat::HandleFromId<plat::HKEY>(0x80000006u));
  EXPECT_EQ(ZLKGetRootKey(rpLocalMachine), plat::HKEY_LOCAL_MACHINE);
}

TEST_F(IniCtrlTest, ReadingAMissingKeyNeverReadsTheRoot) {
  // A value straight under the root must not answer for the missing key.
  plat::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("\\S", true));
  registry.WriteString("x", "root's");
  registry.CloseKey();
  ini_->SetRegPath("Software\\Missing");
  EXPECT_EQ(ini_->ReadString("S", "x", "d"), "d");
}

TEST_F(IniCtrlTest, KorbelColoursLiveInTheirOwnIniFile) {
  plat::TStringList colours;
  colours.SetStrings({"ColorA=00FF00"});
  ZLKSaveKorbelCustomColor(colours);
  const std::string text = ReadFileBytes(ConfigHome() + "/quorvel_k/KORBEL32.INI");
  EXPECT_NE(text.find("[カスタムカラー]"), std::string::npos) << text;
  plat::TStringList read;
  ZLKLoadKorbelCustomColor(read);
  EXPECT_EQ(Lines(read), (std::vector<std::string>{"ColorA=00FF00"}));
}

}  // namespace
}  // namespace zlk
