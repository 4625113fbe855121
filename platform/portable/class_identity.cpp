// Reading a host's type records by their layout, not through the C++ runtime: the host's
// records may come from another compiler's runtime than ours (a Visual C++ host of the Windows
// component), or from none (a host built without type information), and dynamic_cast on a
// foreign type_info would trust the very records being examined.
#include "platform/class_identity.h"

#include "readable_memory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vuveza::platform {
namespace {

using backend::ReadableMemory;

// Bounds on what a record may claim, so that bytes that only look like records end the walk.
constexpr int kDeepestBase = 32;
constexpr std::uint32_t kMostBases = 256;
constexpr std::size_t kLongestName = 4096;

template <class T> bool Read(ReadableMemory& memory, const void* at, T& out) {
    if (!memory.Covers(at, sizeof(T)))
        return false;
    std::memcpy(&out, at, sizeof(T));
    return true;
}

const char* Text(ReadableMemory& memory, const char* at) {
    return memory.HoldsText(at, kLongestName) ? at : nullptr;
}

// ---- The Itanium C++ ABI's records (GCC, clang, mingw-w64; libstdc++ and libc++ alike).

struct ItaniumTypeInfo {
    const void* table;
    const char* name;
};
struct ItaniumSingleBase {
    ItaniumTypeInfo head;
    const void* base;
};
struct ItaniumBaseEntry {
    const void* base;
    long offsetFlags; // the ABI's `long`: as wide as a pointer on every target we build
};
struct ItaniumManyBases {
    ItaniumTypeInfo head;
    unsigned flags;
    unsigned baseCount;
    ItaniumBaseEntry first;
};

enum class ItaniumKind { NotAClass, NoBase, SingleBase, ManyBases };

// GCC marks the names of classes local to one module with a leading '*'; the rest is the name.
const char* WithoutLocalMark(const char* name) {
    return name[0] == '*' ? name + 1 : name;
}

// The kind of a type_info is the class of the type_info object itself, which its own record
// (the word before its table) names.
ItaniumKind KindOf(ReadableMemory& memory, const void* typeInfo) {
    ItaniumTypeInfo head;
    const void* kindRecord = nullptr;
    ItaniumTypeInfo kind;
    if (!Read(memory, typeInfo, head) || head.table == nullptr ||
        !Read(memory, static_cast<const void* const*>(head.table) - 1, kindRecord) ||
        !Read(memory, kindRecord, kind))
        return ItaniumKind::NotAClass;
    const char* name = Text(memory, kind.name);
    if (name == nullptr)
        return ItaniumKind::NotAClass;
    name = WithoutLocalMark(name);
    if (std::strcmp(name, "N10__cxxabiv117__class_type_infoE") == 0)
        return ItaniumKind::NoBase;
    if (std::strcmp(name, "N10__cxxabiv120__si_class_type_infoE") == 0)
        return ItaniumKind::SingleBase;
    if (std::strcmp(name, "N10__cxxabiv121__vmi_class_type_infoE") == 0)
        return ItaniumKind::ManyBases;
    return ItaniumKind::NotAClass;
}

const char* ItaniumName(ReadableMemory& memory, const void* typeInfo) {
    ItaniumTypeInfo head;
    if (!Read(memory, typeInfo, head))
        return nullptr;
    const char* name = Text(memory, head.name);
    return name != nullptr ? WithoutLocalMark(name) : nullptr;
}

bool ItaniumIsSameOrDerived(ReadableMemory& memory, const void* typeInfo, const char* wanted,
                            int depth) {
    if (depth > kDeepestBase)
        return false;
    const ItaniumKind kind = KindOf(memory, typeInfo);
    if (kind == ItaniumKind::NotAClass)
        return false;
    const char* name = ItaniumName(memory, typeInfo);
    if (name == nullptr)
        return false;
    if (std::strcmp(name, wanted) == 0)
        return true;
    if (kind == ItaniumKind::SingleBase) {
        ItaniumSingleBase single;
        return Read(memory, typeInfo, single) &&
               ItaniumIsSameOrDerived(memory, single.base, wanted, depth + 1);
    }
    if (kind == ItaniumKind::ManyBases) {
        ItaniumManyBases many;
        if (!Read(memory, typeInfo, many) || many.baseCount > kMostBases)
            return false;
        const auto* entries = reinterpret_cast<const ItaniumBaseEntry*>(
            static_cast<const char*>(typeInfo) + offsetof(ItaniumManyBases, first));
        for (unsigned i = 0; i < many.baseCount; ++i) {
            ItaniumBaseEntry entry;
            if (!Read(memory, entries + i, entry))
                return false;
            if (ItaniumIsSameOrDerived(memory, entry.base, wanted, depth + 1))
                return true;
        }
    }
    return false;
}

#if defined(_WIN32)
// ---- Visual C++'s records of a 32-bit image: pointers, not image offsets.

struct VisualCppLocator {
    std::uint32_t signature; // 0 in a 32-bit image
    std::uint32_t offset;
    std::uint32_t constructorOffset;
    const void* typeDescriptor;
    const void* hierarchy;
};
struct VisualCppTypeDescriptor {
    const void* table;
    const void* spare;
    char name[4]; // the decorated name runs on to its NUL
};
struct VisualCppHierarchy {
    std::uint32_t signature;
    std::uint32_t attributes;
    std::uint32_t baseCount; // the class itself first, then every base
    const void* const* bases;
};

// The decorated name a type descriptor holds, when it is a class's or a struct's.
const char* VisualCppName(ReadableMemory& memory, const void* typeDescriptor) {
    if (!memory.Covers(typeDescriptor, offsetof(VisualCppTypeDescriptor, name)))
        return nullptr;
    const char* name =
        static_cast<const char*>(typeDescriptor) + offsetof(VisualCppTypeDescriptor, name);
    if (Text(memory, name) == nullptr)
        return nullptr;
    return std::strncmp(name, ".?AV", 4) == 0 || std::strncmp(name, ".?AU", 4) == 0 ? name
                                                                                    : nullptr;
}

bool VisualCppIsSameOrDerived(ReadableMemory& memory, const void* locatorAddress,
                              const char* wanted) {
    VisualCppLocator locator;
    VisualCppHierarchy hierarchy;
    if (!Read(memory, locatorAddress, locator) || !Read(memory, locator.hierarchy, hierarchy) ||
        hierarchy.baseCount > kMostBases)
        return false;
    for (std::uint32_t i = 0; i < hierarchy.baseCount; ++i) {
        const void* base = nullptr;
        const void* typeDescriptor = nullptr;
        if (!Read(memory, hierarchy.bases + i, base) || !Read(memory, base, typeDescriptor))
            return false;
        const char* name = VisualCppName(memory, typeDescriptor);
        if (name != nullptr && std::strcmp(name, wanted) == 0)
            return true;
    }
    return false;
}
#endif

const void* RecordBeforeTable(ReadableMemory& memory, const void* object) {
    const void* table = nullptr;
    const void* record = nullptr;
    if (!Read(memory, object, table) ||
        !Read(memory, static_cast<const void* const*>(table) - 1, record))
        return nullptr;
    return record;
}

} // namespace

HostObjectClass::HostObjectClass(const void* object) noexcept {
    ReadableMemory memory;
    const void* record = RecordBeforeTable(memory, object);
    if (record == nullptr)
        return;
#if defined(_WIN32)
    // A locator starts with a zero signature; a type_info starts with its table's address.
    VisualCppLocator locator;
    if (Read(memory, record, locator) && locator.signature == 0) {
        name_ = VisualCppName(memory, locator.typeDescriptor);
        if (name_ != nullptr) {
            record_ = Record::VisualCpp;
            address_ = record;
        }
        return;
    }
#endif
    if (KindOf(memory, record) == ItaniumKind::NotAClass)
        return;
    name_ = ItaniumName(memory, record);
    if (name_ != nullptr) {
        record_ = Record::Itanium;
        address_ = record;
    }
}

bool HostObjectClass::IsSameOrDerived(const ClassNames& wanted) const noexcept {
    ReadableMemory memory;
    switch (record_) {
    case Record::Itanium:
        return wanted.itanium != nullptr &&
               ItaniumIsSameOrDerived(memory, address_, wanted.itanium, 0);
    case Record::VisualCpp:
#if defined(_WIN32)
        return wanted.visualCpp != nullptr &&
               VisualCppIsSameOrDerived(memory, address_, wanted.visualCpp);
#endif
    case Record::None:
        break;
    }
    return false;
}

} // namespace vuveza::platform
