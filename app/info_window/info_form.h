// TInfoForm1, the information window: a tool window of 248 by 128, centred
// on the screen, with a picture, a credit line, the program's web and mail
// addresses (each covered by a transparent button that opens it) and a
// close button. Shown modally from the main window.
#ifndef APP_INFO_WINDOW_INFO_FORM_H_
#define APP_INFO_WINDOW_INFO_FORM_H_

#include "plat/forms/extctrls.h"
#include "plat/forms/forms.h"
#include "plat/forms/stdctrls.h"

namespace quorvel_k {

// The addresses the two transparent buttons open.
inline constexpr char kWebAddress[] = "https://example.org/quorvel-k/";
inline constexpr char kMailAddress[] = "mailto:quorvel-k@example.org";

class TInfoForm1 : public plat::TForm {
 public:
  explicit TInfoForm1(plat::TComponent* owner);
  ~TInfoForm1() override;

  plat::TImage* Image1;
  plat::TLabel* Label1;              // the credit line
  plat::TLabel* Label2;              // the web address
  plat::TLabel* Label3;              // the mail address
  plat::TSpeedButton* SpeedButton1;  // over the web address
  plat::TSpeedButton* SpeedButton2;  // "CLOSE (&X)"
  plat::TSpeedButton* SpeedButton3;  // over the mail address

  void SpeedButton1Click(plat::TObject* sender);
  void SpeedButton2Click(plat::TObject* sender);
  void SpeedButton3Click(plat::TObject* sender);

 private:
  void MakeComponents();
  void DrawPicture();
};

extern TInfoForm1* InfoForm1;

}  // namespace quorvel_k

#endif  // APP_INFO_WINDOW_INFO_FORM_H_
