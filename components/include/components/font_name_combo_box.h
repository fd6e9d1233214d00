// TFontNameComboBox and TFontNameListBox: owner-drawn lists of the font
// families installed, filtered by kind and attributes, each name drawn
// after a TrueType or printer icon and optionally in its own face. Both
// list from one master list of the process (made on first use, freed at the
// library's shutdown): every family once, its name whole, sorted, with a
// flag word. Choosing a family can set the font of another control.
#ifndef COMPONENTS_FONT_NAME_COMBO_BOX_H_
#define COMPONENTS_FONT_NAME_COMBO_BOX_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/forms/listctrls.h"
#include "plat/forms/strings.h"

namespace components {

// Kinds (bits 0 to 3) and attributes (bits 4 to 8) of a family.
enum class TFontNameFilter {
  fnfDevice,      // a device font
  fnfVector,      // a vector font
  fnfRaster,      // a raster font
  fnfTrueType,    // a scalable (TrueType) font
  fnfPrinter,     // only the printer has it
  fnfSymbolFont,  // the symbol character set
  fnfJapanese,    // the Shift-JIS character set
  fnfFixedPitch,  // fixed pitch
  fnfLyingFont,   // a name starting with "@": sideways, for vertical writing
};
using enum TFontNameFilter;
using TFontNameFilters = plat::TSet<TFontNameFilter>;
// Every kind and attribute but fnfLyingFont: CollectFilters' default.
inline constexpr TFontNameFilters kDefaultCollectFilters = TFontNameFilters::FromBits(0xFF);

enum class TFontIconPriority { fipTrueType, fipPrinter };
using enum TFontIconPriority;

// The flag word of a family: the enumeration's font type in the low byte
// (RASTER_FONTTYPE, DEVICE_FONTTYPE, TRUETYPE_FONTTYPE), the character set
// in bits 16 to 23, and these.
constexpr uint32_t kFontTypeMask = 0x000000FF;
constexpr uint32_t kFontVectorFlag = 512;          // vector metrics and font type 0
constexpr uint32_t kFontFixedPitchFlag = 1024;
constexpr uint32_t kFontPrinterOnlyFlag = 2048;    // not among the screen's families
constexpr uint32_t kFontPrinterFlag = 0x80000000;  // reported by the printer
constexpr int FontCharsetOf(uint32_t flags) { return static_cast<int>((flags >> 16) & 0xFF); }

// One face as the family enumeration reports it (once per character set).
struct TFontFace {
  std::string name;
  uint32_t font_type = 0;
  int charset = 0;
  bool is_fixed_pitch = false;
  bool is_vector = false;
};

struct TFontFamily {
  std::string name;
  uint32_t flags = 0;
};

// The master list of the screen's faces and, when there is a printer
// (`printer` not null), the printer's: sorted ignoring case, each family
// once (the first face reported of it gives the flags), the printer's
// flags added to a family the screen has, a printer-only family inserted in
// its place.
std::vector<TFontFamily> BuildFontFamilies(const std::vector<TFontFace>& screen, const std::vector<TFontFace>* printer);
// The filter set a family has (fnfPrinter for printer-only families only).
TFontNameFilters FontFamilyFilters(const TFontFamily& family);
// Whether a family is listed: always when `visible` names it, never when
// `invisible` does; otherwise when its attributes are all collected, one
// of its kinds is collected, and it has every filter of `exclusive`.
bool IsFontFamilyListed(const TFontFamily& family, TFontNameFilters collect, TFontNameFilters exclusive,
                        const plat::TStrings& visible, const plat::TStrings& invisible);
// The process's master list of the screen's families (no printers here).
const std::vector<TFontFamily>& FontFamilyMasterList();

// What the two lists share: filtering, the name lists, Value,
// ChangeControl and the drawing of an item. The items' objects hold the
// families' flag words.
template <class Base>
class TFontNameList : public Base {
 public:
  explicit TFontNameList(plat::TComponent* owner);
  ~TFontNameList() override;

  TFontNameFilters CollectFilters() const { return collect_; }
  void SetCollectFilters(TFontNameFilters filters);
  // Requirements. A kind (bits 0 to 3) newly added replaces the kinds
  // there were: kinds exclude each other as requirements.
  TFontNameFilters ExclusiveFilters() const { return exclusive_; }
  void SetExclusiveFilters(TFontNameFilters filters);
  // Names always / never listed; a name put into one leaves the other.
  plat::TStrings* VisibleFontNames() const { return visible_.get(); }
  void SetVisibleFontNames(const plat::TStrings* names);
  plat::TStrings* InvisibleFontNames() const { return invisible_.get(); }
  void SetInvisibleFontNames(const plat::TStrings* names);
  bool IconVisible() const { return is_icon_visible_; }
  void SetIconVisible(bool is_visible);
  TFontIconPriority IconPriority() const { return icon_priority_; }
  void SetIconPriority(TFontIconPriority priority);
  // Each name drawn in its own face.
  bool TextFontFace() const { return is_text_font_face_; }
  void SetTextFontFace(bool is_own_face);
  // The selected family; empty when none. Setting a name not listed
  // selects the first family; while loading it waits for the end.
  std::string Value();
  void SetValue(const std::string& name);
  // Its font's name follows the selection; cleared when it is freed.
  plat::TControl* ChangeControl() const { return change_control_; }
  void SetChangeControl(plat::TControl* control);

  // Fills the list from the master list again, keeping Value.
  void Listup();

 protected:
  void CreateWnd() override;
  void Loaded() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void Dispatch(plat::TMessage& msg) override;
  void Click() override;
  void DrawItem(int index, const plat::RECT& rect, plat::TOwnerDrawState state) override;
  // Tells of the selection: ChangeControl's font takes its name (a
  // subclass then fires its OnChange).
  virtual void Announce();

 private:
  // Takes one name list's names out of the other, then lists again.
  void NamesChanged(plat::TStrings* changed, plat::TStrings* other);

  TFontNameFilters collect_ = kDefaultCollectFilters;
  TFontNameFilters exclusive_;
  std::unique_ptr<plat::TStringList> visible_;
  std::unique_ptr<plat::TStringList> invisible_;
  bool is_icon_visible_ = true;
  TFontIconPriority icon_priority_ = fipTrueType;
  bool is_text_font_face_ = false;
  plat::TControl* change_control_ = nullptr;
  std::string pending_value_;
  bool has_pending_value_ = false;
  bool is_syncing_names_ = false;
};

extern template class TFontNameList<plat::TCustomComboBox>;
extern template class TFontNameList<plat::TCustomListBox>;

// A fixed owner-drawn drop-down list whose item height follows its font
// and its height. OnChange fires on every choice.
class TFontNameComboBox : public TFontNameList<plat::TCustomComboBox> {
 public:
  explicit TFontNameComboBox(plat::TComponent* owner);
  // A new item height reaches the window; a font taller than it shrinks
  // to it (12 pixels at least).
  void SetItemHeight(int height);
  // A height above 6 makes the item height the height less 6.
  void SetBounds(int left, int top, int width, int height) override;

 protected:
  void Dispatch(plat::TMessage& msg) override;
  void MeasureItem(int index, int& height) override;
  // The choice was announced with the click: nothing more.
  void Select() override {}
  void Announce() override;

 private:
  bool is_sizing_ = false;
};

class TFontNameListBox : public TFontNameList<plat::TCustomListBox> {
 public:
  explicit TFontNameListBox(plat::TComponent* owner);

  plat::TNotifyEvent OnChange;

 protected:
  void Announce() override;
};

}  // namespace components

#endif  // COMPONENTS_FONT_NAME_COMBO_BOX_H_
