// Choosing the scanner source and scanning pages to files: the options put
// on the auto-acquire control by dispatch id with their automation types,
// AcquireImages and SelectTwainSource run with the windows' controls
// disabled, and every failure told by the message of its cause.
#include <exception>
#include <optional>
#include <span>
#include <vector>

#include "common/messages.h"
#include "common/user_message.h"
#include "main_window/acquire_failure.h"
#include "main_window/main_form.h"
#include "main_window/name_pattern.h"
#include "main_window/option_lists.h"
#include "plat/acquire/acquire_constants.h"
#include "plat/forms/sysutils.h"
#include "plat/utf8.h"
#include "preview_window/preview_form.h"

namespace quorvel_k {
namespace {

// What a preview writes: one page under a fixed name, no tokens.
constexpr char kPreviewFileName[] = "_tmp000.tmp";

// The item a list has chosen; none without a selection (then the property is not sent).
template <class Item>
std::optional<Item> Chosen(std::span<const Item> items, components::TMultiColComboBox* list) {
  const int index = list->ItemIndex();
  if (index < 0 || index >= static_cast<int>(items.size())) return std::nullopt;
  return items[static_cast<size_t>(index)];
}

// Disables the windowed controls of the given forms (all that take input),
// except `running`, whose method runs meanwhile, and gives each its own
// state back when it ends. Disabling the control that had the keyboard took
// the keyboard away: it goes back to that control (else to the form's first
// one that takes it) on the form that is active then, so keys typed after a
// scan never go nowhere or to the form itself.
class ControlsDisabled {
 public:
  ControlsDisabled(std::initializer_list<plat::TForm*> forms, plat::TControl* running) {
    for (plat::TForm* form : forms) {
      if (form == nullptr) continue;
      plat::TWinControl* focused = form->ActiveControl();
      const std::weak_ptr<void> focused_alive = focused != nullptr ? focused->AliveToken() : std::weak_ptr<void>();
      focus_.push_back({form, form->AliveToken(), focused, focused_alive});
      for (int i = 0; i < form->ControlCount(); ++i) {
        plat::TControl* control = form->Controls(i);
        if (control == running || dynamic_cast<plat::TWinControl*>(control) == nullptr) continue;
        saved_.push_back({control, control->AliveToken(), control->Enabled()});
        control->SetEnabled(false);
      }
    }
  }
  ~ControlsDisabled() {
    for (const Saved& saved : saved_) {
      if (!saved.alive.expired()) saved.control->SetEnabled(saved.was_enabled);
    }
    if (plat::GetFocus() != nullptr) return;
    for (const Focus& focus : focus_) {
      if (focus.form_alive.expired() || !focus.form->Active()) continue;
      plat::TWinControl* control = focus.control_alive.expired() ? nullptr : focus.control;
      if (control == nullptr || !control->CanFocus()) control = focus.form->FindNextControl(nullptr, true, true, false);
      if (control != nullptr && control->CanFocus()) control->SetFocus();
    }
  }
  ControlsDisabled(const ControlsDisabled&) = delete;
  ControlsDisabled& operator=(const ControlsDisabled&) = delete;

 private:
  struct Saved {
    plat::TControl* control;
    std::weak_ptr<void> alive;
    bool was_enabled;
  };
  struct Focus {
    plat::TForm* form;
    std::weak_ptr<void> form_alive;
    plat::TWinControl* control;
    std::weak_ptr<void> control_alive;
  };
  std::vector<Saved> saved_;
  std::vector<Focus> focus_;
};

}  // namespace

// The source list of the scanner library; a new name goes through C0_01's
// change rule, which alone enables scanning. A click that reaches a button
// while the control runs is not acted on.
void TMainForm1::CButton12Click(plat::TObject*) {
  if (is_acquiring_) return;
  has_shown_not_saved_ = false;
  bool is_selected = false;
  int16_t error_code = 0;
  WhileControlRuns([&] {
    is_selected = ImageAcquire1->SelectTwainSource();
    if (!is_selected) error_code = ImageAcquire1->GetErrorCode();
  });
  if (is_selected) {
    C0_01->SetText(ImageAcquire1->TwainSourceName());
  } else {
    ReportAcquireFailure(error_code);
  }
  CloseIfAsked();
}

// The folder and the fixed text are checked before anything is sent, each
// refusal with its own message. No field takes a control character from the
// keyboard or a paste; one from the settings file or a program is refused
// here, before a folder or a file is named with it.
void TMainForm1::CButton10Click(plat::TObject*) {
  if (is_acquiring_) return;
  if (PreviewForm1 != nullptr) PreviewForm1->Close();
  const std::string folder = SaveFolder();
  if (folder.empty()) {
    ShowUserMessage(messages::kNoFolder);
    return;
  }
  if (plat::HasControlCharacter(folder)) {
    ShowUserMessage(messages::kFolderControlCharacters);
    return;
  }
  if (folder.front() != '/') {
    ShowUserMessage(messages::kRelativeFolder);
    return;
  }
  if (C0_03->ItemIndex() == kNumberedNames) {
    const std::string text = C0_04->Text();
    if (!IsUsableFixedText(text)) {
      ShowUserMessage(messages::kBadFixedText);
      return;
    }
    if (plat::HasControlCharacter(text)) {
      ShowUserMessage(messages::kFixedTextControlCharacters);
      return;
    }
    if (!FitsFileName(text)) {
      ShowUserMessage(messages::kFixedTextTooLong);
      return;
    }
  }
  if (!plat::ForceDirectories(folder)) {
    ShowUserMessage(messages::kFolderUnusable);
    return;
  }
  RunAcquisition(AcquireKind::kScan, folder);
}

// Numbered names without the feeder count up once per page the control
// reports, saved or not, while no preview is shown.
void TMainForm1::ImageAcquire1FileSaveNotify(plat::TObject*, int32_t, const std::string& file_name, bool success) {
  if (success) acquired_files_.push_back(file_name);
  const bool is_previewing = PreviewForm1 != nullptr && PreviewForm1->Visible();
  if (!is_previewing && C1_07->ItemIndex() == 0 && C0_03->ItemIndex() == kNumberedNames) {
    if (StartNumber() < kMaxStartNumber) {
      SetStartNumber(StartNumber() + 1);
    } else {
      ShowUserMessage(messages::kNumberLimit);
    }
  }
  if (!success) {
    has_shown_not_saved_ = true;
    ShowUserMessage(messages::kNotSaved);
  }
}

// In the order the control expects them. A list without a selection sends
// nothing, except the JPEG quality (0, which the control refuses) and the
// scanner dialog and feeder (TRUE).
void TMainForm1::ApplyScanOptions(AcquireKind kind, const std::string& folder) {
  const bool is_scan = kind == AcquireKind::kScan;
  ImageAcquire1->SetShowUI(C1_06->ItemIndex() != 0);
  ImageAcquire1->SetTwainAutoFeeder(is_scan && C1_07->ItemIndex() != 0);
  if (auto item = Chosen(ScanResolutionItems(), C1_08)) ImageAcquire1->SetTwainResolution(static_cast<int16_t>(item->value));
  if (auto item = Chosen(PaperSizeItems(), C1_09)) ImageAcquire1->SetTwainPaperSize(item->value);
  ImageAcquire1->SetSaveDataPath(folder);
  if (!is_scan) {
    ImageAcquire1->SetFileNameFormat(kPreviewFileName);
  } else if (C0_03->ItemIndex() == kNumberedNames) {
    ImageAcquire1->SetFileNameFormat(NumberedNamePattern(C0_04->Text()));
    ImageAcquire1->SetInitialNumber(StartNumber());
  } else if (C0_03->ItemIndex() >= 0) {
    ImageAcquire1->SetFileNameFormat(TimeStampPattern(C0_03->ItemIndex()));
  }
  if (auto format = Chosen(SaveFormatItems(), C1_01)) {
    ImageAcquire1->SetMediaFormat(format->media_format);
    ImageAcquire1->SetCompression(format->compression);
    if (format->interlaced != kInterlaceNotSet) ImageAcquire1->SetInterlacedImage(format->interlaced);
  }
  ImageAcquire1->SetQuality(static_cast<int16_t>(C1_02->ItemIndex() + 1));
  if (auto colours = Chosen(ColourItems(), C1_03)) ImageAcquire1->SetColorDepth(colours->value);
  ImageAcquire1->SetXResolution(0);
  ImageAcquire1->SetYResolution(0);
  if (is_scan) {
    if (auto dpi = Chosen(SaveResolutionItems(), C1_04)) {
      ImageAcquire1->SetXResolution(static_cast<int16_t>(dpi->value));
      ImageAcquire1->SetYResolution(static_cast<int16_t>(dpi->value));
    }
  }
  if (auto turns = Chosen(RotationItems(), C1_05)) ImageAcquire1->SetRotation(turns->value);
}

TMainForm1::AcquireOutcome TMainForm1::RunAcquisition(AcquireKind kind, const std::string& folder) {
  acquired_files_.clear();
  has_shown_not_saved_ = false;
  bool is_acquired = false;
  bool has_raised = false;
  int16_t error_code = 0;
  WhileControlRuns([&] {
    try {
      ApplyScanOptions(kind, folder);
      is_acquired = ImageAcquire1->AcquireImages();
      if (!is_acquired) error_code = ImageAcquire1->GetErrorCode();
    } catch (const std::exception&) {
      has_raised = true;
    }
  });
  if (has_raised) {
    ShowUserMessage(messages::kScannerError);
  } else if (!is_acquired) {
    ReportAcquireFailure(error_code);
  }
  CloseIfAsked();
  return is_acquired ? AcquireOutcome::kAcquired : AcquireOutcome::kFailed;
}

void TMainForm1::WhileControlRuns(const std::function<void()>& call) {
  const ControlsDisabled disabled({this, PreviewForm1}, ImageAcquire1);
  struct Running {
    bool& flag;
    explicit Running(bool& is_running) : flag(is_running) { flag = true; }
    ~Running() { flag = false; }
  } running{is_acquiring_};
  call();
}

void TMainForm1::CloseIfAsked() {
  if (!is_close_pending_) return;
  is_close_pending_ = false;
  Close();
}

// Each code with the message that names its cause; a cancel by the user says
// nothing, and after a page's not-saved message only a cause it did not name
// is told.
void TMainForm1::ReportAcquireFailure(int16_t error_code) {
  if (has_shown_not_saved_ && !IsCauseBeyondNotSaved(error_code)) return;
  const std::string message = AcquireFailureMessage(error_code);
  if (!message.empty()) ShowUserMessage(message.c_str());
}

}  // namespace quorvel_k
