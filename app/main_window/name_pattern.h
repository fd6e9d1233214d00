// The fixed text of numbered file names inside the auto-acquire control's
// pattern language, where "<" starts a token and the text becomes part of a
// path: a text that is no file name is refused, and "<" is doubled so that
// it stays a character.
#ifndef APP_MAIN_WINDOW_NAME_PATTERN_H_
#define APP_MAIN_WINDOW_NAME_PATTERN_H_

#include <string>

namespace quorvel_k {

// False for "", ".", ".." and any text holding "/" (or a NUL).
bool IsUsableFixedText(const std::string& text);
// Whether the names made of the text (the text, four digits, a dot and a
// three-letter extension) fit in the 255 bytes a file name may have, as the
// control checks them, with room for "_2" to "_9999" before the extension,
// which a name already taken gets: at most 242 bytes of text.
bool FitsFileName(const std::string& text);
// `text` with "<" doubled, followed by the running number and the extension.
std::string NumberedNamePattern(const std::string& text);

}  // namespace quorvel_k

#endif  // APP_MAIN_WINDOW_NAME_PATTERN_H_
