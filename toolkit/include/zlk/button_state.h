// The visual state of every toolkit button, shared by the glyphs (one image
// per state), the button faces and the buttons themselves.
#ifndef ZLK_BUTTON_STATE_H_
#define ZLK_BUTTON_STATE_H_

namespace zlk {

enum class TZLKButtonState {
  bsUp,
  bsDisabledUp,
  bsMouseOver,
  bsOptionSet,
  bsDown,
  bsDragOver,
  bsDropDownOpen,
  bsDisabledDown,
};
using enum TZLKButtonState;

constexpr int kZLKButtonStateCount = 8;

// The pressed-looking states: option set, down, drop-down open, disabled down.
constexpr bool ZLKIsDownState(TZLKButtonState state) {
  return state == bsOptionSet || state == bsDown || state == bsDropDownOpen || state == bsDisabledDown;
}

}  // namespace zlk

#endif  // ZLK_BUTTON_STATE_H_
