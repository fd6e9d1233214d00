// TMainForm1, the program's main window: a borderless black window of
// 514 by 246 holding the scanner source, the scan options and the save
// options as lists and fields, the auto-acquire control, and the buttons
// that select the source, scan, preview, reset and show the information
// window. Its options are kept in the settings file: loaded when the
// window is made, saved when it closes (which ends the program).
#ifndef APP_MAIN_WINDOW_MAIN_FORM_H_
#define APP_MAIN_WINDOW_MAIN_FORM_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/app_hint.h"
#include "components/color_button.h"
#include "components/dxf_label.h"
#include "components/grad_box.h"
#include "components/multi_col_combo_box.h"
#include "components/shadow_label.h"
#include "hosting/vexa_image_acquire.h"
#include "main_window/settings_file.h"
#include "plat/forms/forms.h"
#include "plat/forms/stdctrls.h"
#include "zlk/browse_edit.h"
#include "zlk/spin_edit.h"

namespace quorvel_k {

class PreviewFolder;

class TMainForm1 : public plat::TForm {
 public:
  explicit TMainForm1(plat::TComponent* owner);
  ~TMainForm1() override;

  // ---- Components -------------------------------------------------------------------------
  components::TShadowLabel* ShadowLabel1;  // the status line
  components::TdxfColorButton* CButton1;   // ×: close
  components::TdxfColorButton* CButton2;   // ＿: minimise
  components::TdxfColorButton* CButton3;   // ？: the user's guide
  components::TdxfColorButton* CButton4;   // the information window
  components::TdxfColorButton* CButton5;   // preview
  components::TdxfColorButton* CButton10;  // scan
  components::TdxfColorButton* CButton11;  // reset
  components::TdxfColorButton* CButton12;  // source selection
  components::TGradBox* GradBox1;          // the scanner frame
  components::TGradBox* GradBox2;          // the saving frame
  components::TdxfLabel* dxfLabel1;        // "ｽｷｬﾅ設定"
  components::TdxfLabel* dxfLabel2;        // "保存設定"
  components::TShadowLabel* L0_01;
  components::TShadowLabel* L0_02;
  components::TShadowLabel* L0_03;
  components::TShadowLabel* L0_04;
  components::TShadowLabel* L0_05;
  components::TShadowLabel* L1_01;
  components::TShadowLabel* L1_02;
  components::TShadowLabel* L1_03;
  components::TShadowLabel* L1_04;
  components::TShadowLabel* L1_05;
  components::TShadowLabel* L1_06;
  components::TShadowLabel* L1_07;
  components::TShadowLabel* L1_08;
  components::TShadowLabel* L1_09;
  plat::TEdit* C0_01;                      // source name, read-only
  zlk::TZLKBrowseEdit* C0_02;              // save folder
  components::TMultiColComboBox* C0_03;    // file-name form
  plat::TEdit* C0_04;                      // fixed text of numbered names
  zlk::TZLKSpinEdit* C0_05;                // start number
  components::TMultiColComboBox* C1_01;    // save format
  components::TMultiColComboBox* C1_02;    // JPEG quality
  components::TMultiColComboBox* C1_03;    // colours
  components::TMultiColComboBox* C1_04;    // save resolution
  components::TMultiColComboBox* C1_05;    // rotation
  components::TMultiColComboBox* C1_06;    // scanner's own dialog
  components::TMultiColComboBox* C1_07;    // feeder
  components::TMultiColComboBox* C1_08;    // scan resolution
  components::TMultiColComboBox* C1_09;    // paper size
  TVexaImageAcquire* ImageAcquire1;
  components::TAppHint* AppHint1;

  // ---- Handlers ---------------------------------------------------------------------------
  void FormCreate(plat::TObject* sender);
  void FormCloseQuery(plat::TObject* sender, bool& can_close);
  void FormClose(plat::TObject* sender, plat::TCloseAction& action);
  // The change rules of the lists and fields.
  void C0_01Change(plat::TObject* sender);
  void C0_02Change(plat::TObject* sender);
  void C0_02Exit(plat::TObject* sender);
  void C0_03Change(plat::TObject* sender);
  void C1_01Change(plat::TObject* sender);
  void C1_06Change(plat::TObject* sender);
  void C1_08Change(plat::TObject* sender);
  void CButton1Click(plat::TObject* sender);
  void CButton2Click(plat::TObject* sender);
  void CButton3Click(plat::TObject* sender);
  void CButton4Click(plat::TObject* sender);
  void CButton5Click(plat::TObject* sender);
  void CButton10Click(plat::TObject* sender);
  void CButton11Click(plat::TObject* sender);
  void CButton12Click(plat::TObject* sender);
  void ImageAcquire1FileSaveNotify(plat::TObject* sender, int32_t data_no, const std::string& file_name, bool success);

  // The program's folder (no trailing "/"), where the user's guide lies.
  const std::string& ProgramDirectory() const { return program_directory_; }
  // The private folder previews are scanned into, made on first use;
  // "" when none can be made.
  std::string PreviewFolderPath();
  // True while the control's AcquireImages or SelectTwainSource runs.
  bool IsAcquiring() const { return is_acquiring_; }
  // On the screen: the strip above the option frames (the status line and
  // the title buttons), and the title buttons ？＿× alone.
  plat::RECT TitleBarOnScreen();
  plat::RECT TitleButtonsOnScreen();

 protected:
  // Every point of the window that is not a child window drags it.
  void Dispatch(plat::TMessage& msg) override;

 private:
  enum class AcquireKind { kScan, kPreview };
  enum class AcquireOutcome { kAcquired, kFailed };

  void MakeComponents();
  void EndForSignal();
  void MakeScannerFrame();
  void MakeSavingFrame();
  void FillLists();
  void BindHandlers();
  void Reset();
  ProgramSettings CurrentSettings();
  void ApplySettings(const ProgramSettings& settings);
  // The save folder field's text loses a trailing "/".
  void DropTrailingDelimiter();
  // The save folder (the field's text without a trailing "/") and the start number.
  std::string SaveFolder();
  void SetSaveFolder(const std::string& folder);
  int StartNumber();
  void SetStartNumber(int number);

  // Puts every scan option on the control, as a scan or as a preview sends it.
  void ApplyScanOptions(AcquireKind kind, const std::string& folder);
  // Puts the options on the control and runs AcquireImages, reports a
  // failure by its error code, and carries out a close asked for meanwhile
  // once the control has returned.
  AcquireOutcome RunAcquisition(AcquireKind kind, const std::string& folder);
  // Runs `call` (a method of the control) with IsAcquiring() true and the
  // windows' controls disabled, each given its own state back afterwards.
  void WhileControlRuns(const std::function<void()>& call);
  void CloseIfAsked();
  void ReportAcquireFailure(int16_t error_code);
  void RunPreview();

  std::string program_directory_;
  std::unique_ptr<PreviewFolder> preview_folder_;
  bool is_acquiring_ = false;
  bool is_close_pending_ = false;
  bool has_shown_not_saved_ = false;           // during one acquisition
  std::vector<std::string> acquired_files_;    // saved during one acquisition
};

extern TMainForm1* MainForm1;

}  // namespace quorvel_k

#endif  // APP_MAIN_WINDOW_MAIN_FORM_H_
