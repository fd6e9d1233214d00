// Values through the automation conversion rules.
#include "hosting/variant_values.h"

namespace quorvel_k {
namespace {

// `value` converted to `type`; false when it does not convert.
bool Converted(const plat::Variant& value, plat::VARTYPE type, plat::Variant& out) {
  return plat::VariantChangeType(out, value.Dereferenced(), type) == plat::S_OK;
}

}  // namespace

int32_t AsLong(const plat::Variant& value) {
  plat::Variant out;
  return Converted(value, plat::VT_I4, out) ? out.lVal() : 0;
}

int16_t AsShort(const plat::Variant& value) {
  plat::Variant out;
  return Converted(value, plat::VT_I2, out) ? out.iVal() : 0;
}

bool AsBool(const plat::Variant& value) {
  plat::Variant out;
  return Converted(value, plat::VT_BOOL, out) && out.boolVal() != plat::VARIANT_FALSE;
}

std::string AsString(const plat::Variant& value) {
  plat::Variant out;
  return Converted(value, plat::VT_BSTR, out) ? out.bstrVal() : std::string();
}

const plat::Variant& EventArg(std::span<plat::Variant> args, size_t index) {
  static const plat::Variant kNone;
  return index < args.size() ? args[index] : kNone;
}

}  // namespace quorvel_k
