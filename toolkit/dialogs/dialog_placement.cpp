// Where a toolkit dialog goes: the target rectangle, the placement in it,
// and a path shortened for a status line.
#include <algorithm>

#include "plat/messages.h"
#include "plat/system.h"
#include "plat/user.h"
#include "zlk/browse_dlg.h"

namespace zlk {
namespace {

// The whole primary screen as reported by the system metrics, with its origin at 0,0. It is the
// fallback whenever a more specific rectangle can't be had.
plat::RECT ScreenRect() {
  return plat::RECT{0, 0, plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN)};
}

// With no form the result falls back to the whole screen, so callers always get a rectangle.
plat::RECT FormRect(plat::TCustomForm* form) { return form != nullptr ? form->BoundsRect() : ScreenRect(); }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// The work area is used only when the system query succeeds; otherwise the whole screen is used.
// The main-form and active-form cases use that form's bounds if the application or screen object
// and the form both exist. Any other value gives the whole screen.
plat::RECT ZLKDlgGetTargetRect(TZLKDlgPosRel relate) {
  switch (relate) {
    case brScreenWorkArea: {
      plat::RECT area{};
      if (plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &area, 0)) return area;
      return ScreenRect();
    }
    case brMainForm:
      return FormRect(plat::Application != nullptr ? plat::Application->MainForm() : nullptr);
    case brActiveWindow:
      return FormRect(plat::Screen != nullptr ? plat::Screen->ActiveForm() : nullptr);
    default:
      return ScreenRect();
  }
}

// Three x candidates (left, right, centre) and three y candidates (top, bottom, centre) are
// computed from the window's current size, and `position` picks one of each. For example, a target
// 800 wide and a window 200 wide give center_x = 0 + (800 - 200) / 2 = 300 and right = 600.
void ZLKPositionWindow(plat::HWND window, const plat::RECT& target, TZLKDlgPosition position, bool) {
  plat::RECT bounds{};
  // If the window rectangle can't be read, the window is not moved.
  if (!plat::GetWindowRect(window, &bounds)) return;
  const int w = bounds.right - bounds.left;
  const int h = bounds.bottom - bounds.top;
  const int left = target.left;
  const int right = target.right - w;
  const int center_x = target.left + (target.right - target.left - w) / 2;
  const int top = target.top;
  const int bottom = target.bottom - h;
  const int center_y = target.top + (target.bottom - target.top - h) / 2;
  int x = left;
  int y = top;
  switch (position) {
    case bpTopCenter: x = center_x; break;
    case bpTopRight: x = right; break;
    case bpCenterLeft: y = center_y; break;
    case bpCenter: x = center_x; y = center_y; break;
    case bpCenterRight: x = right; y = center_y; break;
    case bpBottomLeft: y = bottom; break;
    case bpBottomCenter: x = center_x; y = bottom; break;
    case bpBottomRight: x = right; y = bottom; break;
    // Any value not listed keeps the top-left candidates.
    default: break;
  }
  // A window that would run past the bottom or right edge of the primary screen is pulled back to
  // the target's bottom or right edge instead.
  if (y + h > plat::GetSystemMetrics(plat::SM_CYSCREEN)) y = bottom;
  if (x + w > plat::GetSystemMetrics(plat::SM_CXSCREEN)) x = right;
  // Negative coordinates are clamped to 0. The flags move the window without resizing it, changing
  // its z-order or activating it.
  plat::SetWindowPos(window, nullptr, std::max(x, 0), std::max(y, 0), 0, 0,
                     plat::SWP_NOACTIVATE | plat::SWP_NOZORDER | plat::SWP_NOSIZE);
}

// The file part is never cut. Folders are replaced one at a time from the front by a "..." marker,
// then the drive is dropped, until the string fits or nothing is left to drop. The result can
// therefore still be longer than max_length. For example, "C:\a\b\c.txt" with max 10 becomes
// "C:\...\b\c.txt", then "C:\...\c.txt", and finally "...\c.txt" (9 characters).
std::string ZLKShrunkFileName(const std::string& name, int max_length) {
  const auto last = std::find_if(name.rbegin(), name.rend(), IsSeparator);
  // The distance from rend() is the index just past the last separator. With no separator it is 0,
  // and the whole name counts as the file.
  const size_t file_start = static_cast<size_t>(name.rend() - last);
  std::string directory = name.substr(0, file_start);
  const std::string file = name.substr(file_start);
  std::string drive;
  // A "X:" prefix is split off so it survives until every folder is gone.
  if (directory.size() > 1 && directory[1] == ':') {
    drive = directory.substr(0, 2);
    directory.erase(0, 2);
  }
  // A non-empty directory here always ends in a separator, so the search finds one. Its first
  // separator sets the style of the marker.
  const char separator = directory.empty() ? '/' : *std::find_if(directory.begin(), directory.end(), IsSeparator);
  const std::string marker = std::string("...") + separator;
  const std::string lone_marker = separator + marker;
  std::string result = name;
  while ((!directory.empty() || !drive.empty()) && static_cast<int64_t>(result.size()) > max_length) {
    // Only the marker is left: the drive and the leading separator go together, leaving the bare
    // marker.
    if (directory == lone_marker) {
      drive.clear();
      directory = marker;
    } else if (!directory.empty()) {
      // A lone root separator is simply dropped.
      if (directory.size() == 1 && IsSeparator(directory[0])) {
        directory.clear();
      } else {
        // The leading separator is set aside so the marker can be stripped behind it, and it is
        // put back after.
        const bool has_lead = IsSeparator(directory[0]);
        if (has_lead) directory.erase(0, 1);
        // Only an exact marker goes: a folder named with a leading dot stays.
        if (directory.starts_with(marker)) directory.erase(0, marker.size());
        const auto next = std::find_if(directory.begin(), directory.end(), IsSeparator);
        if (next != directory.end()) {
          // The first remaining folder is replaced by the marker.
          directory = marker + std::string(next + 1, directory.end());
        } else {
          directory.clear();
        }
        if (has_lead) directory.insert(directory.begin(), separator);
      }
    } else {
      drive.clear();
    }
    result = drive + directory + file;
  }
  return result;
}

}  // namespace zlk
