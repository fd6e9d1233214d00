// The toolkit's text forms of rectangles, points and fonts, as settings
// store them. Fields are separated by the toolkit delimiter (a comma unless
// changed). Reading never raises: a field that does not convert takes its
// default, and a form with the wrong number of fields reads as nothing.
#ifndef ZLK_TEXT_FORMS_H_
#define ZLK_TEXT_FORMS_H_

#include <string>

#include "plat/forms/graphics.h"
#include "plat/types.h"

namespace zlk {

// The delimiter of every delimited form of the toolkit.
extern char ZLKDelimiter;

// "Left,Top,Right,Bottom".
std::string ZLKRectToString(const plat::RECT& rect);
// Exactly four fields, else (0, 0, 0, 0); a field that is not a number is 0.
plat::RECT ZLKStringToRect(const std::string& text);

// The strict reading of settings: false for anything but exactly four numbers.
bool ZLKTryStringToRect(const std::string& text, plat::RECT& rect);

// "[X,Y]".
std::string ZLKPointToString(const plat::POINT& point);
// The inverse of ZLKPointToString (the brackets may be left out); (0, 0)
// without a delimiter between two characters; a field that is not a number is 0.
plat::POINT ZLKStringToPoint(const std::string& text);

// The strict reading of settings: false for anything but two numbers
// (brackets optional).
bool ZLKTryStringToPoint(const std::string& text, plat::POINT& point);

// "Name,Size,Colour,Bold,Italic,Underline,StrikeOut": size in points, the
// colour as the class library names it (clBlack, $00FF8000), styles 0 or 1.
std::string ZLKFontToString(plat::TFont& font);
// Exactly seven fields, else false with the font unchanged. A size that is
// not a number is 10, a colour that does not convert the font's default
// colour, a style that is not a number off.
bool ZLKStringToFont(const std::string& text, plat::TFont& font);

}  // namespace zlk

#endif  // ZLK_TEXT_FORMS_H_
