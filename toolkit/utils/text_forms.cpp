// Text forms of rectangles, points and fonts. Readers convert each field on
// its own and fall back to that field's default, so a hand-edited or
// damaged settings text never raises.
#include "zlk/text_forms.h"

#include "plat/forms/exceptions.h"
#include "plat/forms/sysutils.h"
#include "zlk/string_utils.h"

namespace zlk {

// The writers and readers here all split and join fields on this one character, so a text is read
// back field by field only while the same delimiter is set.
char ZLKDelimiter = ',';

namespace {

constexpr int kRectFields = 4;
constexpr int kFontFields = 7;
// The size used when the size field of a font text is not an integer.
constexpr int kDefaultFontSize = 10;

// Field n, counted from 0, is trimmed and converted, or default_value is returned when it does not
// convert, so one bad field never spoils its neighbours.
int FieldAsInt(const std::string& text, int n, int default_value) {
  return plat::StrToIntDef(plat::Trim(ZLKGetCodedString(text, ZLKDelimiter, n)), default_value);
}

// The field as an integer; false when it is not one.
bool TryField(const std::string& text, int n, int& out) {
  return plat::TryStrToInt(plat::Trim(ZLKGetCodedString(text, ZLKDelimiter, n)), out);
}

// The text between optional brackets.
std::string Unbracketed(const std::string& text) {
  std::string inner = plat::Trim(text);
  // Each bracket is removed on its own, so "[3,4", "3,4]" and "[3,4]" all give "3,4".
  if (!inner.empty() && inner.front() == '[') inner.erase(0, 1);
  if (!inner.empty() && inner.back() == ']') inner.pop_back();
  return inner;
}

}  // namespace

std::string ZLKRectToString(const plat::RECT& rect) {
  // Fields go out as left, top, right, bottom, e.g. "10,20,110,70", the order both rect readers
  // take as fields 0 to 3.
  return ZLKCodeInt({rect.left, rect.top, rect.right, rect.bottom}, ZLKDelimiter);
}

plat::RECT ZLKStringToRect(const std::string& text) {
  // A wrong field count gives the all-zero rect rather than a partial one; with four fields, each
  // non-integer field falls to 0 alone.
  if (ZLKGetCodedCount(text, ZLKDelimiter) != kRectFields) return plat::RECT{};
  return plat::RECT{FieldAsInt(text, 0, 0), FieldAsInt(text, 1, 0), FieldAsInt(text, 2, 0), FieldAsInt(text, 3, 0)};
}

bool ZLKTryStringToRect(const std::string& text, plat::RECT& rect) {
  // Fields are read into a local, so rect is changed only when all four convert.
  plat::RECT read{};
  if (ZLKGetCodedCount(text, ZLKDelimiter) != kRectFields || !TryField(text, 0, read.left) ||
      !TryField(text, 1, read.top) || !TryField(text, 2, read.right) || !TryField(text, 3, read.bottom)) {
    return false;
  }
  rect = read;
  return true;
}

std::string ZLKPointToString(const plat::POINT& point) {
  // The point is written bracketed, e.g. "[5,-3]", and both point readers accept it with or
  // without the brackets.
  return "[" + plat::IntToStr(point.x) + ZLKDelimiter + plat::IntToStr(point.y) + "]";
}

plat::POINT ZLKStringToPoint(const std::string& text) {
  const std::string inner = Unbracketed(text);
  const size_t delimiter = inner.find(ZLKDelimiter);
  // A delimiter needs text on both sides: "[3,4]" gives inner "3,4" with the delimiter at 1 and is
  // read, while ",4" or "3," give the zero point. Fields past the second are not checked here.
  if (delimiter == std::string::npos || delimiter == 0 || delimiter + 1 >= inner.size()) return plat::POINT{};
  return plat::POINT{FieldAsInt(inner, 0, 0), FieldAsInt(inner, 1, 0)};
}

bool ZLKTryStringToPoint(const std::string& text, plat::POINT& point) {
  const std::string inner = Unbracketed(text);
  plat::POINT read{};
  // Unlike ZLKStringToPoint, exactly two fields are required, so "1,2,3" fails here.
  if (ZLKGetCodedCount(inner, ZLKDelimiter) != 2 || !TryField(inner, 0, read.x) || !TryField(inner, 1, read.y)) {
    return false;
  }
  point = read;
  return true;
}

std::string ZLKFontToString(plat::TFont& font) {
  const plat::TFontStyles style = font.Style();
  const auto flag = [&](plat::TFontStyle s) { return std::string(style.Contains(s) ? "1" : "0"); };
  // Fields are name, size, colour, then bold, italic, underline and strikeout as "1" or "0", which
  // are indices 0 to 6 in ZLKStringToFont.
  return ZLKCodeString({font.Name(), plat::IntToStr(font.Size()), plat::ColorToString(font.Color()), flag(plat::fsBold),
                        flag(plat::fsItalic), flag(plat::fsUnderline), flag(plat::fsStrikeOut)},
                       ZLKDelimiter);
}

bool ZLKStringToFont(const std::string& text, plat::TFont& font) {
  // A wrong field count returns false with font untouched; past this check the result is always
  // true.
  if (ZLKGetCodedCount(text, ZLKDelimiter) != kFontFields) return false;
  plat::TColor colour = plat::clWindowText;  // a new font's colour
  // A colour text that StringToColor rejects keeps the default instead of letting the exception
  // escape.
  try {
    colour = plat::StringToColor(plat::Trim(ZLKGetCodedString(text, ZLKDelimiter, 2)));
  } catch (const plat::Exception&) {
  }
  plat::TFontStyles style;
  const plat::TFontStyle kStyles[] = {plat::fsBold, plat::fsItalic, plat::fsUnderline, plat::fsStrikeOut};
  for (int i = 0; i < 4; ++i) {
    // Fields 3 to 6 map to the styles in kStyles order; any nonzero integer turns a style on and a
    // non-integer counts as off.
    if (FieldAsInt(text, 3 + i, 0) != 0) style.Include(kStyles[i]);
  }
  // Nothing on font is set until all other fields are read; the name is taken as written,
  // untrimmed.
  font.SetName(ZLKGetCodedString(text, ZLKDelimiter, 0));
  font.SetSize(FieldAsInt(text, 1, kDefaultFontSize));
  font.SetColor(colour);
  font.SetStyle(style);
  return true;
}

}  // namespace zlk
