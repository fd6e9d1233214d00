// The setter rule of the toolkit's property objects: a new value is stored
// and the owner's Change() fires; the same value changes nothing.
#ifndef ZLK_COMMON_PROP_SETTER_H_
#define ZLK_COMMON_PROP_SETTER_H_

namespace zlk {

template <class Owner, class T, class V>
bool ZLKSetProp(Owner& owner, T& field, const V& value) {
  if (field == static_cast<T>(value)) return false;
  field = static_cast<T>(value);
  owner.Change();
  return true;
}

}  // namespace zlk

#endif  // ZLK_COMMON_PROP_SETTER_H_
