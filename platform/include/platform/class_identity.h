// The class of a host's object, told by the type records the host's compiler wrote for it.
// The host and the component each carry their own records of the classes they share, so two
// records name the same class when both are class records with the same fully qualified name;
// the address of a record is never compared.
#pragma once

#include "platform/win32.h"

namespace vuveza::platform {

// A class as each C++ ABI names it in its records: the Itanium ABI's mangled name (what
// std::type_info::name() gives under GCC, clang and mingw-w64, "N9ORN_dicom12TanCharArrayE")
// and Visual C++'s decorated name (a type descriptor's, ".?AVTanCharArray@ORN_dicom@@"; ".?AV"
// for a class, ".?AU" for a struct). Null where the form is never met.
struct ClassNames {
    const char* itanium = nullptr;
    const char* visualCpp = nullptr;
};

// What the records of a host's polymorphic object say: its own class's name and its bases. The
// records are found through the word before the object's table of virtual functions: an
// Itanium type_info (Linux; Windows hosts built by mingw-w64 or clang) or a Visual C++ Complete
// Object Locator (Windows hosts built by Visual C++). A host built without type information has
// no record there, or none at all before its table; such an object is of no known class, and
// no read made to find that out faults.
class VUVEZA_PLATFORM_API HostObjectClass {
public:
    // `object` points at a live polymorphic object (its first word is its table's address).
    explicit HostObjectClass(const void* object) noexcept;

    // The object's own class as its record names it, in the record's form; null without one.
    const char* Name() const noexcept { return name_; }
    // True when the class is `wanted` or derives from it.
    bool IsSameOrDerived(const ClassNames& wanted) const noexcept;

private:
    enum class Record : unsigned char { None, Itanium, VisualCpp };
    Record record_ = Record::None;
    const void* address_ = nullptr; // the type_info, or the complete object locator
    const char* name_ = nullptr;
};

} // namespace vuveza::platform
