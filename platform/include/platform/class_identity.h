// Class identity by name: two modules that each carry their own copy of a class's type
// information agree that it is the same class when both records are class types with the same
// fully qualified (mangled) name. The address of a type record is never compared.
#pragma once

#include "platform/win32.h"

#include <typeinfo>

namespace vuveza::platform {

// True when `type` is `wanted` or a class derived from it, walking `type`'s own base-class
// records.
VUVEZA_PLATFORM_API bool IsSameOrDerivedClass(const std::type_info& type,
                                              const std::type_info& wanted);

} // namespace vuveza::platform
