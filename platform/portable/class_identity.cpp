// Class identity by name over the Itanium C++ ABI type records, which both targets' compilers
// use (GCC on Linux and mingw-w64 on Windows).
#include "platform/class_identity.h"

#include <cxxabi.h>

#include <cstring>

namespace vuveza::platform {

namespace {

// GCC marks the names of classes local to one module with a leading '*'; the rest is the name.
const char* ComparableName(const std::type_info& type) {
    const char* name = type.name();
    return name[0] == '*' ? name + 1 : name;
}

bool IsClassType(const std::type_info& type) {
    return dynamic_cast<const abi::__class_type_info*>(&type) != nullptr;
}

bool SameClass(const std::type_info& a, const std::type_info& b) {
    return IsClassType(a) && IsClassType(b) &&
           std::strcmp(ComparableName(a), ComparableName(b)) == 0;
}

} // namespace

bool IsSameOrDerivedClass(const std::type_info& type, const std::type_info& wanted) {
    if (SameClass(type, wanted))
        return true;
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type))
        return single->__base_type != nullptr && IsSameOrDerivedClass(*single->__base_type, wanted);
    if (const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
        for (unsigned i = 0; i < multiple->__base_count; ++i) {
            const abi::__class_type_info* base = multiple->__base_info[i].__base_type;
            if (base != nullptr && IsSameOrDerivedClass(*base, wanted))
                return true;
        }
    }
    return false;
}

} // namespace vuveza::platform
