// The program's windows on the headless backend with the build's control modules.
#include "program_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "acquire_host.h"
#include "components/runtime.h"
#include "zlk/runtime.h"
#include "plat/messages.h"
#include "program/program_windows.h"

namespace quorvel_k::test {

std::string BuildModuleFolder() { return QUORVEL_K_MODULE_FOLDER; }

// HOME is pointed at the test's own folder before the runtimes and control modules start, so
// anything they read from HOME during start-up sees that folder.
void ProgramTest::SetUp() {
  GuiTest::SetUp();
  if (const char* home = std::getenv("HOME")) saved_home_ = home;
  std::filesystem::create_directories(Home());
  setenv("HOME", Home().c_str(), 1);
  zlk::Init();
  components::Init();
  modules_ = std::make_unique<ControlModules>(BuildModuleFolder());
}

void ProgramTest::TearDown() {
  // Teardown runs in the reverse order of SetUp: windows first, while the modules and runtimes
  // they use still exist; then the modules; then the runtimes, with zlk last since it started
  // first.
  FreeWindows();
  modules_.reset();
  components::Shutdown();
  zlk::Shutdown();
  setenv("HOME", saved_home_.c_str(), 1);
  GuiTest::TearDown();
}

void ProgramTest::StartProgram() {
  CreateProgramWindows();
  MainForm1->Show();
  plat::test::Pump();
}

void ProgramTest::CloseProgram() { ClickOn(MainForm1->CButton1); }

// The end is a quit message for the application's loop: taken here, so no
// later loop of the test meets it.
bool ProgramTest::ProgramHasEnded() {
  plat::Application->ProcessMessages();
  return plat::Application->Terminated();
}

void ProgramTest::FreeWindows() {
  // The preview and info windows are deleted before the main window. The message drain afterwards
  // consumes any quit message the deletion posted, so later loops do not meet it.
  delete PreviewForm1;
  delete InfoForm1;
  delete MainForm1;
  ProgramHasEnded();
}

void ProgramTest::WriteSettings(const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(SettingsPath()).parent_path());
  plat::test::WriteFileBytes(SettingsPath(), text);
}

std::vector<std::string> Messages() {
  const std::string prefix = std::string(kProgramTitle) + ": ";
  std::vector<std::string> texts;
  for (const plat::test::JournalEntry& entry : plat::test::GetJournal()) {
    // `rfind(prefix, 0) == 0` is a starts-with test: a box reading "<title>: Text" yields "Text",
    // and boxes with other titles are skipped.
    if (entry.kind == "message-box" && entry.detail.rfind(prefix, 0) == 0) texts.push_back(entry.detail.substr(prefix.size()));
  }
  return texts;
}

void ClickOn(plat::TControl* control) {
  // A windowed control is clicked at the centre of its own handle. Others have no handle, so the
  // click goes to the parent, offset by Left and Top: Left 10 and Width 80 give x = 50.
  auto* windowed = dynamic_cast<plat::TWinControl*>(control);
  if (windowed != nullptr) {
    plat::test::Click(windowed->Handle(), plat::POINT{control->Width() / 2, control->Height() / 2});
  } else {
    plat::test::Click(control->Parent()->Handle(),
                      plat::POINT{control->Left() + control->Width() / 2, control->Top() + control->Height() / 2});
  }
  plat::test::Pump();
}

void Choose(components::TMultiColComboBox* list, int index) {
  plat::SetFocus(list->Handle());
  // Home then `index` Downs reaches the item whatever was selected before.
  plat::test::Key(plat::VK_HOME);
  for (int i = 0; i < index; ++i) plat::test::Key(plat::VK_DOWN);
  plat::test::Pump();
}

void ProgramTest::UsePhotoDisc(int pages) {
  // Static, so the pack is made once per test process. FillDisc then copies `pages` pages into
  // each test's own disc folder.
  static const std::string pack = mirrask::test::MakePhotoDiscPack("quorvel-k-pcd");
  ASSERT_FALSE(pack.empty()) << "ImageMagick could not write the photo-disc pack";
  const std::string disc = WorkPath("disc");
  mirrask::test::FillDisc(pack, disc, pages);
  MainForm1->ImageAcquire1->SetInputSource(plat::qrvSrcPhotoCD);
  MainForm1->ImageAcquire1->SetPcdPath(disc);
  MainForm1->ImageAcquire1->SetPcdDataSize(plat::qrvPcdResBaseOver64);
}

}  // namespace quorvel_k::test
