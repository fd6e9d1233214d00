// Values a hosted control hands back (method results, event arguments), read
// as the types the wrappers give their callers through the automation
// conversion rules: a missing value or one that does not convert reads as
// 0, FALSE or "", so a control that answers with too little cannot crash
// the host.
#ifndef APP_HOSTING_VARIANT_VALUES_H_
#define APP_HOSTING_VARIANT_VALUES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "plat/oleaut/variant.h"

namespace quorvel_k {

int32_t AsLong(const plat::Variant& value);
int16_t AsShort(const plat::Variant& value);
bool AsBool(const plat::Variant& value);
std::string AsString(const plat::Variant& value);

// Argument `index` of an event, or the empty value past the end.
const plat::Variant& EventArg(std::span<plat::Variant> args, size_t index);

}  // namespace quorvel_k

#endif  // APP_HOSTING_VARIANT_VALUES_H_
