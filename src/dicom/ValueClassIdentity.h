// Recognising the class of a host's value object. The host and the component each carry their
// own copy of the value classes' type information, so two classes are the same when they are
// both class types with the same fully qualified (mangled) name; the address of the type record
// is never compared. "Derived from" walks the host's own base-class records.
#pragma once

#include <typeinfo>

#include "vuveza/HostDataSet.h"

namespace ORN_dicom {

// True when `type` is `wanted` or a class derived from it, compared by kind and name.
bool IsSameOrDerivedClass(const std::type_info& type, const std::type_info& wanted);

template <class Wanted> bool IsValueOfClass(const TanValueBasis* value) {
    return value != nullptr && IsSameOrDerivedClass(typeid(*value), typeid(Wanted));
}

// The value as `Wanted`, or null when its class is neither that nor derived from it.
template <class Wanted> Wanted* ValueAs(TanValueBasis* value) {
    return IsValueOfClass<Wanted>(value) ? static_cast<Wanted*>(value) : nullptr;
}

inline TanValueBuffer* AsValueBuffer(TanValueBasis* value) {
    return ValueAs<TanValueBuffer>(value);
}

} // namespace ORN_dicom
