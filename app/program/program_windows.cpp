// The application's title and windows.
#include "program/program_windows.h"

#include "info_window/info_form.h"
#include "main_window/main_form.h"
#include "plat/forms/forms.h"
#include "preview_window/preview_form.h"

namespace quorvel_k {

void CreateProgramWindows() {
  plat::Application->Initialize();
  plat::Application->SetTitle(kProgramTitle);
  plat::Application->CreateForm(MainForm1);
  plat::Application->CreateForm(InfoForm1);
  plat::Application->CreateForm(PreviewForm1);
}

}  // namespace quorvel_k
