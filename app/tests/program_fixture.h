// The fixture of the program's headless tests: the window system on the
// headless backend, the runtimes the start routine starts, the two control
// modules of the build registered as the program registers them, and the
// program's three windows made as the start routine makes them. A test acts
// as a user would (clicks, keys, the journal's message boxes); files it
// writes are read by independent tools.
#ifndef APP_TESTS_PROGRAM_FIXTURE_H_
#define APP_TESTS_PROGRAM_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "info_window/info_form.h"
#include "main_window/main_form.h"
#include "plat/testing.h"
#include "preview_window/preview_form.h"
#include "program/control_modules.h"

namespace quorvel_k::test {

class ProgramTest : public plat::test::GuiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the windows (running FormCreate, which loads the settings) and shows the main one.
  void StartProgram();
  // Closes the main window as its × button does: the settings are written.
  void CloseProgram();
  // Whether the application was told to end (its loop would stop now).
  static bool ProgramHasEnded();
  // Frees the windows without closing (what the application's end does).
  void FreeWindows();

  std::string SettingsPath() const { return ConfigHome() + "/quorvel_k/Quorvel_K.ini"; }
  // $HOME during the test: a folder of its own (the default save folder lies there).
  std::string Home() const { return WorkPath("home"); }
  void WriteSettings(const std::string& text);

  // Has the control read pages from a photo disc of `pages` small pictures
  // (64 by 96) instead of a scanner: the source the sanitizer build can use.
  void UsePhotoDisc(int pages);

 private:
  std::unique_ptr<ControlModules> modules_;
  std::string saved_home_;
};

// The folder of the build's control modules (the program's ../lib).
std::string BuildModuleFolder();
// The texts of the message boxes shown since the journal was cleared, in order.
std::vector<std::string> Messages();
// Clicks the middle of a control of the main or preview window.
void ClickOn(plat::TControl* control);
// Chooses item `index` of a list as a user does (so its change rule runs).
void Choose(components::TMultiColComboBox* list, int index);

}  // namespace quorvel_k::test

#endif  // APP_TESTS_PROGRAM_FIXTURE_H_
