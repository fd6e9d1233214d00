// Component names and windows made on demand.
#include "zlk/component_utils.h"

namespace zlk {

std::string ZLKUniqueName(const std::string& base_name, const plat::TComponent* owner) {
  std::string stem = base_name;
  if (!stem.empty() && (stem[0] == 'T' || stem[0] == 't')) stem.erase(0, 1);
  if (owner == nullptr) return stem + "1";
  // FindComponent compares case-insensitively; at most ComponentCount
  // names can be taken, so the search ends.
  for (int number = 1;; ++number) {
    std::string candidate = stem + std::to_string(number);
    if (owner->FindComponent(candidate) == nullptr) return candidate;
  }
}

void ZLKCreateHandle(plat::TWinControl* control) {
  if (control != nullptr) control->HandleNeeded();
}

}  // namespace zlk
