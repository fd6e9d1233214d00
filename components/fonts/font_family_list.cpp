// The master list of font families: the screen's faces from the family
// enumeration on a memory device context, each family once with its whole
// name, and the filter logic over their flag words. This system has no
// printers, so no family of the master list carries the printer bits; the
// merging of a printer's families is kept for callers that have one.
#include "fonts/font_family_list.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "common/module_pictures.h"
#include "components/font_name_combo_box.h"
#include "plat/font.h"
#include "plat/gdi.h"
#include "plat/utf8.h"

namespace components {

namespace {

constexpr TFontNameFilters kKinds{fnfDevice, fnfVector, fnfRaster, fnfTrueType};
constexpr TFontNameFilters kAttributes{fnfPrinter, fnfSymbolFont, fnfJapanese, fnfFixedPitch, fnfLyingFont};

uint32_t FlagsOf(const TFontFace& face) {
  uint32_t flags = (face.font_type & kFontTypeMask) | (static_cast<uint32_t>(face.charset & 0xFF) << 16);
  if (face.is_fixed_pitch) flags |= kFontFixedPitchFlag;
  if (face.is_vector && (face.font_type & kFontTypeMask) == 0) flags |= kFontVectorFlag;
  return flags;
}

bool NameLess(const TFontFamily& a, const TFontFamily& b) { return plat::lstrcmpi(a.name.c_str(), b.name.c_str()) < 0; }
bool SameName(const TFontFamily& a, const TFontFamily& b) { return plat::lstrcmpi(a.name.c_str(), b.name.c_str()) == 0; }

// Sorted ignoring case, each family once: the first face reported of it.
std::vector<TFontFamily> SortedFamilies(const std::vector<TFontFace>& faces) {
  std::vector<TFontFamily> families;
  families.reserve(faces.size());
  for (const TFontFace& face : faces) families.push_back({face.name, FlagsOf(face)});
  std::stable_sort(families.begin(), families.end(), NameLess);
  families.erase(std::unique(families.begin(), families.end(), SameName), families.end());
  return families;
}

int CollectFace(const plat::LOGFONT* logfont, const plat::TEXTMETRIC* metrics, plat::DWORD font_type, plat::LPARAM data) {
  auto* faces = reinterpret_cast<std::vector<TFontFace>*>(data);
  TFontFace face;
  face.name = logfont->lfFaceName;
  face.font_type = font_type;
  face.charset = logfont->lfCharSet;
  // The metrics' "fixed pitch" bit means a variable pitch.
  face.is_fixed_pitch = (metrics->tmPitchAndFamily & plat::TMPF_FIXED_PITCH) == 0;
  face.is_vector = (metrics->tmPitchAndFamily & plat::TMPF_VECTOR) != 0;
  faces->push_back(std::move(face));
  return 1;
}

std::vector<TFontFace> ScreenFaces() {
  std::vector<TFontFace> faces;
  plat::HDC dc = plat::CreateCompatibleDC(nullptr);
  plat::LOGFONT asked;
  asked.lfCharSet = plat::DEFAULT_CHARSET;
  plat::EnumFontFamiliesEx(dc, &asked, CollectFace, reinterpret_cast<plat::LPARAM>(&faces), 0);
  plat::DeleteDC(dc);
  return faces;
}

struct Master {
  std::vector<TFontFamily> families;
  std::unique_ptr<plat::TBitmap> true_type_icon;
  std::unique_ptr<plat::TBitmap> device_type_icon;
};

std::optional<Master>& MasterState() {
  static std::optional<Master> master;
  return master;
}

Master& RequireMaster() {
  std::optional<Master>& master = MasterState();
  if (!master) {
    Master made;
    made.families = BuildFontFamilies(ScreenFaces(), nullptr);
    made.true_type_icon = ModulePictures::Load("TrueTypeIcon");
    made.device_type_icon = ModulePictures::Load("DeviceTypeIcon");
    master = std::move(made);
  }
  return *master;
}

}  // namespace

std::vector<TFontFamily> BuildFontFamilies(const std::vector<TFontFace>& screen, const std::vector<TFontFace>* printer) {
  std::vector<TFontFamily> families = SortedFamilies(screen);
  if (printer == nullptr) return families;
  for (TFontFamily& family : SortedFamilies(*printer)) {
    family.flags |= kFontPrinterFlag;
    const auto at = std::lower_bound(families.begin(), families.end(), family, NameLess);
    if (at != families.end() && SameName(*at, family)) {
      at->flags |= family.flags;
    } else {
      family.flags |= kFontPrinterOnlyFlag;
      families.insert(at, family);
    }
  }
  return families;
}

TFontNameFilters FontFamilyFilters(const TFontFamily& family) {
  const uint32_t type = family.flags & kFontTypeMask;
  const int charset = FontCharsetOf(family.flags);
  TFontNameFilters filters;
  if ((type & plat::DEVICE_FONTTYPE) != 0) filters.Include(fnfDevice);
  if ((family.flags & kFontVectorFlag) != 0) filters.Include(fnfVector);
  if ((type & plat::RASTER_FONTTYPE) != 0) filters.Include(fnfRaster);
  if ((type & plat::TRUETYPE_FONTTYPE) != 0) filters.Include(fnfTrueType);
  if ((family.flags & kFontPrinterOnlyFlag) != 0) filters.Include(fnfPrinter);
  if (charset == plat::SYMBOL_CHARSET) filters.Include(fnfSymbolFont);
  if (charset == plat::SHIFTJIS_CHARSET) filters.Include(fnfJapanese);
  if ((family.flags & kFontFixedPitchFlag) != 0) filters.Include(fnfFixedPitch);
  if (!family.name.empty() && family.name.front() == '@') filters.Include(fnfLyingFont);
  return filters;
}

bool IsFontFamilyListed(const TFontFamily& family, TFontNameFilters collect, TFontNameFilters exclusive,
                        const plat::TStrings& visible, const plat::TStrings& invisible) {
  if (visible.Count() > 0 && visible.IndexOf(family.name) >= 0) return true;
  if (invisible.Count() > 0 && invisible.IndexOf(family.name) >= 0) return false;
  const TFontNameFilters filters = FontFamilyFilters(family);
  if (!((filters * kAttributes) - collect).Empty()) return false;
  if ((filters * kKinds * collect).Empty()) return false;
  return (exclusive - filters).Empty();
}

const std::vector<TFontFamily>& FontFamilyMasterList() { return RequireMaster().families; }

plat::TBitmap* TrueTypeIcon() { return RequireMaster().true_type_icon.get(); }
plat::TBitmap* DeviceTypeIcon() { return RequireMaster().device_type_icon.get(); }

void ReleaseFontFamilyList() { MasterState().reset(); }

}  // namespace components
