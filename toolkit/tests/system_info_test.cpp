// System information: the caption layout against hand-computed rectangles
// for the platform's metrics table, the start-up flags, captions, version
// texts, one-line answers and the queries that reach the machine.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "plat/file_system.h"
#include "plat/files.h"
#include "plat/forms/forms.h"
#include "plat/forms/registry.h"
#include "plat/forms/strings.h"
#include "plat/modules.h"
#include "plat/shell.h"
#include "plat/system.h"
#include "plat/user.h"
#include "plat/version_info.h"
#include "toolkit_fixture.h"
#include "zlk/system_info.h"

namespace zlk {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace system_info_test_cases {
namespace {

using namespace plat;  // the window styles of the layout table

// Compares all four edges one by one.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Formats a rectangle for failure messages, so a wrong result shows its actual edges.
std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

class SystemInfoTest : public test::ToolkitTest {};

// Metrics of the platform's table: caption 18, buttons 18, dialog and fixed
// frames 3, sizing frame 4, border 1 + 4 - 1 = 4, small caption 15, caption
// icon 16 (32 in the old style). Windows are 300 x 200.
TEST_F(SystemInfoTest, CaptionLayoutMatchesHandComputedRectangles) {
  // flags_in goes into the call, and flags_out is what the same variable must hold afterwards.
  struct Case {
    const char* name;
    DWORD style;
    DWORD ex_style;
    bool is_minimized;
    bool is_new_style;
    uint32_t flags_in;
    RECT caption;
    RECT text;
    uint32_t flags_out;
  };
  // Caption rectangles follow from the frame width and the caption height. For the sizeable
  // window, the sizing frame of 4 gives left 4, top 4 and right 300 - 4 = 296, and the caption of
  // 18 gives a bottom of 4 + 18 = 22. The dialog frame of 3 gives (3, 3, 297, 21) in the same way.
  const DWORD sizeable = WS_OVERLAPPEDWINDOW;
  const DWORD dialog = WS_CAPTION | WS_SYSMENU;
  // clang-format off
  const Case kCases[] = {
      {"plain sizeable", sizeable, 0, false, true, 0, {4, 4, 296, 22}, {28, 4, 230, 22}, kNCHasIcon},
      {"tool window", dialog, WS_EX_TOOLWINDOW, false, true, 0, {12, 12, 288, 27}, {28, 24, 250, 27},
       kNCSmallCaption},
      {"dialog frame", dialog, WS_EX_DLGMODALFRAME, false, true, 0, {3, 3, 297, 21}, {11, 3, 267, 21}, 0},
      {"no system menu", WS_CAPTION | WS_THICKFRAME, 0, false, true, 0, {4, 4, 296, 22}, {12, 4, 296, 22}, 0},
      {"minimise box", dialog | WS_MINIMIZEBOX, WS_EX_DLGMODALFRAME, false, true, 0, {3, 3, 297, 21},
       {11, 3, 231, 21}, 0},
      {"context help", dialog, WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP, false, true, 0, {3, 3, 297, 21},
       {11, 3, 245, 21}, 0},
      {"minimised", sizeable, 0, true, true, 0, {4, 4, 296, 18}, {24, 4, 260, 18}, kNCHasIcon | kNCMinimized},
      {"icon with flag 2", sizeable, 0, false, true, kNCIconToCaption, {28, 4, 296, 22}, {36, 4, 230, 22},
       kNCIconToCaption | kNCHasIcon},
      {"flag 1", sizeable, 0, false, true, kNCRightToCaption, {4, 4, 230, 22}, {28, 4, 230, 22},
       kNCRightToCaption | kNCHasIcon},
      {"flag 32, old style", dialog, 0, false, false, kNCFixedBorder, {43, 3, 297, 21}, {51, 3, 289, 21},
       kNCFixedBorder | kNCHasIcon},
      {"old style sizeable", sizeable, 0, false, false, 0, {44, 4, 296, 18}, {52, 4, 252, 18}, kNCHasIcon},
      {"old style, no menu, one box", WS_CAPTION | WS_MAXIMIZEBOX | WS_THICKFRAME, 0, false, false, 0,
       {4, 4, 296, 18}, {12, 4, 274, 18}, 0},
      {"old style pop-up", WS_POPUP | WS_BORDER | WS_SYSMENU, 0, false, false, 0, {52, 12, 288, 30},
       {60, 12, 280, 30}, kNCHasIcon},
      {"stale out flags are cleared", dialog, WS_EX_DLGMODALFRAME, false, true,
       kNCSmallCaption | kNCHasIcon | kNCMinimized, {3, 3, 297, 21}, {11, 3, 267, 21}, 0},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TZLKNCWindow window;
    window.style = c.style;
    window.ex_style = c.ex_style;
    window.width = 300;
    window.height = 200;
    window.is_minimized = c.is_minimized;
    // Both rectangles start empty, so every edge that passes was written by the call itself.
    RECT caption{};
    RECT text{};
    // Flags are read and rewritten in one variable. The last case gives output-only bits as input,
    // and they come back cleared.
    uint32_t flags = c.flags_in;
    // The metrics are taken in the same style as the layout, old or new, that the case asks for.
    ZLKNCCalcDrawingAreaOf(window, ZLKSIFrameMetrics(c.is_new_style), c.is_new_style, caption, text, flags);
    EXPECT_TRUE(SameRect(caption, c.caption)) << Text(caption);
    EXPECT_TRUE(SameRect(text, c.text)) << Text(text);
    EXPECT_EQ(flags, c.flags_out);
  }
}

TEST_F(SystemInfoTest, CaptionLayoutOfLiveWindows) {
  // The rectangles start at non-zero values, so the reset to empty on a failed call is visible.
  RECT caption{1, 1, 1, 1};
  RECT text{1, 1, 1, 1};
  uint32_t flags = 0;
  EXPECT_FALSE(ZLKNCCalcDrawingArea(nullptr, caption, text, flags));
  EXPECT_TRUE(SameRect(caption, RECT{}));
  EXPECT_TRUE(SameRect(text, RECT{}));

  TForm form(nullptr);
  form.SetBounds(10, 10, 300, 200);
  caption = text = RECT{1, 1, 1, 1};
  // A form that has not been shown yet yields false, and its rectangles are reset to empty as
  // well.
  EXPECT_FALSE(ZLKNCCalcDrawingArea(form.Handle(), caption, text, flags));  // not shown yet
  EXPECT_TRUE(SameRect(caption, RECT{}));
  form.Show();
  ASSERT_TRUE(ZLKNCCalcDrawingArea(form.Handle(), caption, text, flags));
  // The shown form is sizeable and 300 x 200, so it matches the table's "plain sizeable" case.
  EXPECT_TRUE(SameRect(caption, RECT{4, 4, 296, 22})) << Text(caption);  // a sizeable form
  EXPECT_TRUE(SameRect(text, RECT{28, 4, 230, 22})) << Text(text);
  form.Hide();
}

TEST_F(SystemInfoTest, FramesFallBackToNormalMetricsInTheOldStyle) {
  const TZLKFrameMetrics new_style = ZLKSIFrameMetrics(true);
  const TZLKFrameMetrics old_style = ZLKSIFrameMetrics(false);
  EXPECT_EQ(new_style.small_caption_height, GetSystemMetrics(SM_CYSMCAPTION));
  // In the old style, the small caption uses the normal caption height and the normal button
  // width.
  EXPECT_EQ(old_style.small_caption_height, GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(old_style.small_caption_button_width, GetSystemMetrics(SM_CXSIZE));
  // For the table's metrics this is 1 + 4 - 1 = 4.
  EXPECT_EQ(new_style.border_width, GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CXFRAME) - 1);
}

TEST_F(SystemInfoTest, FlagsVersionsAndCaptions) {
  EXPECT_TRUE(ZLKSIWindowsNT);
  EXPECT_FALSE(ZLKSIWindows95);
  EXPECT_FALSE(ZLKSIWindows98);
  EXPECT_FALSE(ZLKSIWindows2000);
  EXPECT_TRUE(ZLKSIWindowsExtension);
  EXPECT_FALSE(ZLKSIOLDWindowsNT());
  EXPECT_EQ(ZLKSIVersionStr(), "4.0");
  EXPECT_EQ(ZLKSIPlatformStr(), "Windows NT");
  EXPECT_EQ(ZLKSIVersionNrOf(4, 0), 4.0);
  // The minor number becomes the decimal part: 10 gives 4.1, and 51 gives 3.51.
  EXPECT_EQ(ZLKSIVersionNrOf(4, 10), 4.1);
  EXPECT_EQ(ZLKSIVersionNrOf(5, 1), 5.1);
  EXPECT_EQ(ZLKSIVersionNrOf(3, 51), 3.51);
  EXPECT_EQ(ZLKSIVersionNr(), 4.0);

  // Every kind must have a non-empty caption, and the set must end up as large as the number of
  // kinds, so no two kinds share a caption.
  std::set<std::string> captions;
  for (int kind = 0; kind < kZLKInfoTypeCount; ++kind) {
    const std::string caption = ZLKSIInfoToString(static_cast<TZLKInfoType>(kind));
    EXPECT_FALSE(caption.empty()) << kind;
    captions.insert(caption);
  }
  EXPECT_EQ(captions.size(), static_cast<size_t>(kZLKInfoTypeCount));
  EXPECT_EQ(ZLKSIInfoToString(itCurrentDiskSize32), "Disk size of current Disk");
  EXPECT_EQ(ZLKSIInfoToString(itColorDepth), "Colordepth (in bits)");
  EXPECT_EQ(ZLKSIInfoToString(itCPUSpeed), "CPU Speed");
  EXPECT_EQ(ZLKSIInfoToString(itProgCopyright), "LegalCopyright");
  EXPECT_EQ(ZLKSIDriveTypeStr(DRIVE_FIXED), "Fixed drive");
  // An unlisted drive type such as 99 gets the same text as an unknown drive.
  EXPECT_EQ(ZLKSIDriveTypeStr(99), ZLKSIDriveTypeStr(DRIVE_UNKNOWN));
}

TEST_F(SystemInfoTest, OneLineAnswers) {
  std::string text;
  GetSystemInfoString(itDOSVersion, 1, "", text);
  EXPECT_EQ(text, "Win32");
  // Keys reach the key state through a focused window.
  TForm form(nullptr);
  form.Show();
  form.SetFocus();
  GetSystemInfoString(itNumLock, 1, "", text);
  const std::string before = text;
  plat::test::Key(VK_NUMLOCK);
  GetSystemInfoString(itNumLock, 1, "", text);
  // Reading before and after one key press gives both "On" and "Off", and the reading after the
  // press agrees with ZLKSINumLock.
  EXPECT_EQ((std::set<std::string>{before, text}), (std::set<std::string>{"On", "Off"}));
  EXPECT_EQ(text == "On", ZLKSINumLock());
  form.Hide();

  // A divisor of 0 or below counts as 1.
  std::string whole;
  GetSystemInfoString(itMajorVerNr32, 1, "", whole);
  EXPECT_EQ(whole, "4");
  for (int divisor : {0, -5}) {
    GetSystemInfoString(itMajorVerNr32, divisor, "", text);
    EXPECT_EQ(text, whole) << divisor;
  }
  GetSystemInfoString(itMemSize, 1024 * 1024, "", text);
  // The total memory is divided by one mebibyte with integer division, and the quotient is
  // printed.
  EXPECT_EQ(text, std::to_string(ZLKSIMemTotal() / (1024 * 1024)));
  GetSystemInfoString(itCurrentDateTime, 1, "yyyy", text);
  // The format string is applied to the current time, so "yyyy" yields four characters.
  EXPECT_EQ(text.size(), 4u);
  GetSystemInfoString(itFreeSysRes, 1, "", text);
  EXPECT_EQ(text, "100");  // no resource library here
  GetSystemInfoString(itPlatform32, 1, "", text);
  EXPECT_EQ(text, "Windows NT");
}

TEST_F(SystemInfoTest, VersionResourceOfTheProgram) {
  std::string program;
  // The table is registered under the program's own file name, so the program's version queries
  // find it.
  GetModuleFileName(nullptr, program);
  EXPECT_EQ(ZLKSIVersionInfo(viCompany), "");  // no table registered yet
  VersionTable table;
  table.language = 0x0411;
  table.code_page = 0x03A4;
  table.strings = {{"CompanyName", "Acme"}, {"ProductVersion", "2.5"}, {"Comments", "日本"}};
  RegisterVersionInfo(program.c_str(), table);
  EXPECT_EQ(ZLKSIVersionInfo(viCompany), "Acme");
  EXPECT_EQ(ZLKSIVersionInfo(viComments), "日本");
  // A name that the table does not contain reads as an empty text.
  EXPECT_EQ(ZLKSIVersionInfo(viTrademark), "");
  std::string text;
  GetSystemInfoString(itProgVersion, 1, "", text);
  // itProgVersion is answered from the table's ProductVersion entry.
  EXPECT_EQ(text, "2.5");
}

TEST_F(SystemInfoTest, MachineQueries) {
  // Each call creates a new file with a different name, under the temporary directory and starting
  // with "tmp".
  const std::string first = ZLKSITempFile();
  const std::string second = ZLKSITempFile();
  EXPECT_NE(first, second);
  EXPECT_TRUE(FileExists(first));
  EXPECT_EQ(first.rfind(TempDir() + "/tmp", 0), 0u) << first;
  EXPECT_EQ(ZLKSITempPath(), TempDir() + "/");

  TStringList drives;
  ZLKSIDriveList(drives);
  ASSERT_EQ(drives.Count(), 1);
  EXPECT_EQ(drives[0], "/");
  const TZLKDriveInfo root = ZLKSIDriveInfo("/");
  EXPECT_EQ(root.type, DRIVE_FIXED);
  EXPECT_GT(root.total_bytes, 0u);
  // A path that does not exist reports no root directory and a size of 0.
  const TZLKDriveInfo absent = ZLKSIDriveInfo(WorkPath("absent/"));
  EXPECT_EQ(absent.type, DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(absent.total_bytes, 0u);

  EXPECT_EQ(ZLKSIWindowsDirectory(), ConfigHome() + "/quorvel_k");
  EXPECT_EQ(ZLKSISystemDirectory(), ZLKSIWindowsDirectory());
  EXPECT_EQ(ZLKSIIconHeight(), GetSystemMetrics(SM_CYICON));
  EXPECT_EQ(ZLKSISmallIconWidth(), GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(ZLKSIFreeGDIRes(), 100);
  EXPECT_GE(ZLKSIProcessorCount(), 1u);
  EXPECT_EQ(ZLKSIProcessorTypeStr(), "Intel Pentium");
  EXPECT_GT(ZLKSIMemTotal(), 0u);
  EXPECT_FALSE(ZLKSIUserName().empty());
  EXPECT_FALSE(ZLKSIComputerName().empty());
  EXPECT_EQ(ZLKGetLocalInfo(LOCALE_SDECIMAL), ".");
  EXPECT_EQ(ZLKGetLocalInfo(0x7777), "Hallo");
  EXPECT_NE(ZLKSISystemIconListHandle(true), nullptr);
  EXPECT_NE(ZLKSISystemIconListHandle(false), ZLKSISystemIconListHandle(true));
  TStringList environment;
  ZLKSIEnvironment(environment);
  EXPECT_GE(environment.IndexOfName("TMPDIR"), 0);

  {
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", true));
    registry.WriteString("RegisteredOwner", "Owner Name");
  }
  EXPECT_EQ(ZLKSIRegisteredOwner(), "Owner Name");
  EXPECT_EQ(ZLKSIRegisteredCompany(), "");

  EXPECT_GT(ZLKSIGetCPUSpeed(20), 0.0);
}

}  // namespace
}  // namespace system_info_test_cases
}  // namespace zlk
