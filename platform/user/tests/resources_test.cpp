// Resources registered as tables in code, found per module; cursors and
// metrics of the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plat/gdi.h"
#include "plat/last_error.h"
#include "plat/menu.h"
#include "plat/resources.h"
#include "plat/testing.h"
#include "plat/user.h"

namespace plat::test {
namespace {

using ResourcesTest = GuiTest;

// The cursor's pixels; the check at 408 reads the second entry back from the loaded cursor, so the
// cursor keeps these values.
constexpr uint32_t kCursorPixels[4] = {0xFF000000, 0xFFFFFFFF, 0x00000000, 0xFF000000};
const CursorResource kTracker{1, 1, 2, 2, kCursorPixels};
constexpr char kTitle[] = "画像の編集";
constexpr uint8_t kBlob[] = {1, 2, 3};

TEST_F(ResourcesTest, TablesAreFoundByModuleTypeAndId) {
  // Any two distinct values serve as module keys; `other` has nothing registered, so a lookup in
  // it must fail even for an id that `module` has.
  const auto module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5150));
  const auto other = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5151));
  const ResourceEntry entries[] = {
      {RT_STRING, 7, nullptr, kTitle, sizeof(kTitle) - 1},
      {RT_CURSOR, 30983, nullptr, &kTracker, sizeof(kTracker)},
      {RT_RCDATA, 0, "BLOB", kBlob, sizeof(kBlob)},
  };
  ASSERT_TRUE(RegisterModuleResources(module, entries, std::size(entries)));
  char text[64];
  EXPECT_EQ(LoadString(module, 7, text, sizeof(text)), static_cast<int>(sizeof(kTitle) - 1));
  EXPECT_STREQ(text, kTitle);
  // A buffer of 8 bytes leaves 7 for text after the NUL; each character here takes three UTF-8
  // bytes, so two fit (6 bytes) and the third, needing 9, is left out whole.
  EXPECT_EQ(LoadString(module, 7, text, 8), 6);  // cut before a character that does not fit
  EXPECT_EQ(LoadString(other, 7, text, sizeof(text)), 0);

  const HCURSOR tracker = LoadCursor(module, MAKEINTRESOURCE(30983));
  ASSERT_NE(tracker, nullptr);
  // A second load of the same id gives the same handle, not a new cursor.
  EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(30983)), tracker);  // shared
  SetCursor(tracker);
  ASSERT_NE(Headless().CurrentCursor(), nullptr);
  EXPECT_EQ(Headless().CurrentCursor()->argb[1], 0xFFFFFFFFu);
  EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(30984)), nullptr);
  // A null module with IDC_ARROW gives a system cursor, which the backend reports by id and not by
  // pixels.
  SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)));
  EXPECT_EQ(Headless().CurrentCursor()->system_id, IDC_ARROW);

  // Registered as "BLOB" and found as "blob": resource names match regardless of case.
  HRSRC found = FindResource(module, "blob", MAKEINTRESOURCE(RT_RCDATA));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(SizeofResource(module, found), 3u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(module, found)), kBlob, 3), 0);
  EXPECT_TRUE(UnregisterModuleResources(module));
  // Unregistering drops every table of the module, so a handle that was found before cannot be
  // found again.
  EXPECT_EQ(FindResource(module, "blob", MAKEINTRESOURCE(RT_RCDATA)), nullptr);
}

TEST_F(ResourcesTest, MetricsFollowTheScreenAndTheReportedDepth) {
  // The headless screen is 1024 by 768 unless a test sets another size.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 1024);
  // A test's smaller screen is also its work area.
  test::SetScreenSize(640, 480);
  RECT small{};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &small, 0));
  // The size is restored before the checks so the rest of the test runs on the default screen.
  test::SetScreenSize(1024, 768);
  EXPECT_EQ(small.right, 640);
  EXPECT_EQ(small.bottom, 480);
  // The non-client metrics: the classic sizes and the captions' own font.
  NONCLIENTMETRICS metrics;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  // Each caption and scroll size in the structure must equal its system metric, so both kinds of
  // query agree.
  EXPECT_EQ(metrics.iCaptionHeight, GetSystemMetrics(SM_CYSIZE));
  EXPECT_EQ(metrics.iSmCaptionHeight, GetSystemMetrics(SM_CYSMSIZE));
  EXPECT_EQ(metrics.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(metrics.iBorderWidth, 1);
  LOGFONT gui;
  GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  EXPECT_EQ(metrics.lfCaptionFont.lfFaceName, gui.lfFaceName);
  EXPECT_EQ(metrics.lfSmCaptionFont.lfHeight, gui.lfHeight);
  NONCLIENTMETRICS wrong;
  wrong.cbSize = 4;
  // A cbSize of 4 is too small for the structure, so the call fails and sets
  // ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 0, &wrong, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  RECT frame{0, 0, 100, 100};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  // From a 100 by 100 client, the overlapped frame grows by 4 on each side and by an 18-high
  // caption on top: left -4, top -22.
  EXPECT_EQ(frame.left, -4);
  EXPECT_EQ(frame.top, -4 - 18);
  // The depth is read at query time: the same DC reports 8 and then 32.
  SetReportedDepth(8);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  SetReportedDepth(32);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  ReleaseDC(nullptr, screen);
}

// A menu template: &File (Open, separator, greyed Exit) and a checked Help.
const std::vector<uint8_t> kMenuTemplate = {
    0, 0, 0, 0,                                                   // version, offset
    0x10, 0, '&', 'F', 'i', 'l', 'e', 0,                          // pop-up
    0, 0, 101, 0, 'O', 'p', 'e', 'n', 0,                          // item 101
    0, 0, 0, 0, 0,                                                // separator
    0x81, 0, 102, 0, 'E', 'x', 'i', 't', 0,                       // greyed, last of the pop-up
    0x88, 0, 200, 0, 'H', 'e', 'l', 'p', 0,                       // checked, last of the bar
};

TEST_F(ResourcesTest, MenusAreBuiltFromTheirTemplates) {
  const auto module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5152));
  // The valid template gets id 1; each broken form after it gets the next id, in the order of the
  // comment below.
  std::vector<std::vector<uint8_t>> templates = {kMenuTemplate};
  // Broken forms: text without its NUL, no MF_END, an unknown flag, a
  // version, an offset past the end, an empty pop-up, nesting beyond 16.
  templates.push_back(std::vector<uint8_t>(kMenuTemplate.begin(), kMenuTemplate.end() - 1));
  templates.push_back(kMenuTemplate);
  templates.back()[kMenuTemplate.size() - 9] = 0x08;
  templates.push_back(kMenuTemplate);
  templates.back()[4] = 0x30;
  templates.push_back(kMenuTemplate);
  templates.back()[0] = 1;
  templates.push_back(kMenuTemplate);
  templates.back()[2] = 0xFF;
  templates.push_back({0, 0, 0, 0, 0x90, 0, 'X', 0});
  std::vector<uint8_t> deep = {0, 0, 0, 0};
  // Twenty nested pop-ups, each holding the next, go past the limit of 16.
  for (int i = 0; i < 20; ++i) deep.insert(deep.end(), {0x90, 0, 'P', 0});
  deep.insert(deep.end(), {0x80, 0, 1, 0, 'x', 0});
  templates.push_back(deep);
  std::vector<ResourceEntry> entries;
  for (size_t i = 0; i < templates.size(); ++i) {
    // Ids start at 1, so template i is loaded with MAKEINTRESOURCE(1 + i).
    entries.push_back(ResourceEntry{RT_MENU, static_cast<int>(1 + i), nullptr, templates[i].data(), templates[i].size()});
  }
  ASSERT_TRUE(RegisterModuleResources(module, entries.data(), entries.size()));

  HMENU menu = LoadMenu(module, MAKEINTRESOURCE(1));
  ASSERT_NE(menu, nullptr);
  // The bar holds the File pop-up and Help; the pop-up's own three items are not counted here.
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  HMENU file = GetSubMenu(menu, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 101u);
  EXPECT_NE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  // Exit is found by its command id 102 rather than by its position, 2.
  EXPECT_NE(GetMenuState(file, 102, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(GetMenuState(menu, 200, MF_BYCOMMAND) & MF_CHECKED, 0u);
  char text[16];
  GetMenuString(menu, 0, text, sizeof(text), MF_BYPOSITION);
  EXPECT_STREQ(text, "&File");
  DestroyMenu(menu);

  for (size_t i = 1; i < templates.size(); ++i) {
    SCOPED_TRACE(i);
    // The error is cleared first so that a code left by an earlier call cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(LoadMenu(module, MAKEINTRESOURCE(static_cast<int>(1 + i))), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
  // An id with no table fails as well.
  EXPECT_EQ(LoadMenu(module, MAKEINTRESOURCE(99)), nullptr);
  UnregisterModuleResources(module);
}

}  // namespace
}  // namespace plat::test
