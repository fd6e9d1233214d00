// The preview: one page scanned with the current options (no feeder, no
// save resolution) into the private folder, shown by the image edit control
// of the preview window, and its file deleted again.
#include "common/messages.h"
#include "common/user_message.h"
#include "main_window/main_form.h"
#include "plat/file_system.h"
#include "preview_window/preview_form.h"

namespace quorvel_k {

// Not acted on while the control runs (a click that reached the button before
// its window was disabled).
void TMainForm1::CButton5Click(plat::TObject*) {
  if (is_acquiring_) return;
  PreviewForm1->Show();
  RunPreview();
}

// The control reports the name it wrote (never an older file's): exactly
// that file is loaded. A preview that shows nothing new says so, drops the
// image shown before and closes the window.
void TMainForm1::RunPreview() {
  const std::string folder = PreviewFolderPath();
  TVexaImageEdit* view = PreviewForm1->ImageEdit1;
  const auto give_up = [&](bool tell) {
    try {
      view->Delete();
    } catch (const std::exception&) {
      // The window closes anyway; nothing of the old image is shown then.
    }
    if (tell) ShowUserMessage(messages::kPreviewFailed);
    PreviewForm1->Close();
  };
  if (folder.empty()) return give_up(true);
  const AcquireOutcome outcome = RunAcquisition(AcquireKind::kPreview, folder);
  const std::vector<std::string> written = acquired_files_;
  bool is_loaded = false;
  bool has_raised = false;
  if (outcome == AcquireOutcome::kAcquired && !written.empty()) {
    try {
      view->SetInputFileName(written.front());
      is_loaded = view->Load();
    } catch (const std::exception&) {
      has_raised = true;
    }
  }
  for (const std::string& file : written) plat::DeleteFile(file.c_str());
  if (outcome != AcquireOutcome::kAcquired) return give_up(false);  // already told
  if (has_raised) ShowUserMessage(messages::kScannerError);
  if (!is_loaded) give_up(!has_raised);
}

}  // namespace quorvel_k
