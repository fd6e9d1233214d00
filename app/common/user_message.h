// The program's one way of telling the user something: the default beep and
// a message box with an OK button, captioned with the application's title.
#ifndef APP_COMMON_USER_MESSAGE_H_
#define APP_COMMON_USER_MESSAGE_H_

namespace quorvel_k {

void ShowUserMessage(const char* text);

}  // namespace quorvel_k

#endif  // APP_COMMON_USER_MESSAGE_H_
