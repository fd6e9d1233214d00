// The fields of one comma-text line, as the multi-column combo box splits
// its items.
#ifndef COMPONENTS_COMBO_COMMA_FIELDS_H_
#define COMPONENTS_COMBO_COMMA_FIELDS_H_

#include <string>
#include <vector>

namespace components {

// Blanks (bytes 1 to space) before and after a field and after a comma are
// skipped; a field that opens with a double quote runs to the closing one
// (a doubled quote inside is one quote; an unclosed one runs to the end);
// any other field runs to the next comma or blank; two commas in a row
// give an empty field. Bytes are compared as unsigned, so UTF-8 is never a blank.
std::vector<std::string> SplitCommaFields(const std::string& line);

}  // namespace components

#endif  // COMPONENTS_COMBO_COMMA_FIELDS_H_
