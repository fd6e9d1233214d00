// Beep and message box.
#include "common/user_message.h"

#include "plat/dialog.h"
#include "plat/forms/forms.h"
#include "plat/user.h"

namespace quorvel_k {

void ShowUserMessage(const char* text) {
  plat::MessageBeep(plat::MB_OK);
  plat::Application->MessageBox(text, plat::Application->Title(), plat::MB_OK);
}

}  // namespace quorvel_k
