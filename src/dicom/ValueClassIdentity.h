// Recognising the class of a host's value object. The host and the component each carry their
// own copy of the value classes' type information, so classes are compared by name through the
// platform (platform/class_identity.h), never by the address of a type record.
#pragma once

#include "platform/class_identity.h"
#include "vuveza/HostDataSet.h"

namespace ORN_dicom {

using vuveza::platform::IsSameOrDerivedClass;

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
