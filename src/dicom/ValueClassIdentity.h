// Recognising the class of a host's value object. The host and the component each carry their
// own records of the value classes, so classes are compared by the names in the host's records
// (platform/class_identity.h), in either ABI's form, never by the address of a record.
#pragma once

#include "platform/class_identity.h"
#include "vuveza/HostDataSet.h"

#include <array>
#include <string_view>
#include <typeinfo>

namespace vuveza::dicom {

namespace visual_cpp_names {

using ORN_dicom::TanBEV;
using ORN_dicom::TanCharArray;
using ORN_dicom::TanCVArray;
using ORN_dicom::TanCVSingle;
using ORN_dicom::TanLEV;
using ORN_dicom::TanValueBuffer;

// Visual C++'s codes of the value types in a decorated template name.
template <typename T> constexpr char kTypeCode = '\0';
template <> inline constexpr char kTypeCode<char> = 'D';
template <> inline constexpr char kTypeCode<unsigned char> = 'E';
template <> inline constexpr char kTypeCode<short> = 'F';
template <> inline constexpr char kTypeCode<unsigned short> = 'G';
template <> inline constexpr char kTypeCode<int> = 'H';
template <> inline constexpr char kTypeCode<unsigned int> = 'I';
template <> inline constexpr char kTypeCode<long> = 'J';
template <> inline constexpr char kTypeCode<unsigned long> = 'K';
template <> inline constexpr char kTypeCode<float> = 'M';
template <> inline constexpr char kTypeCode<double> = 'N';

// The byte-order codecs are structs: 'U', then the name and its namespace.
template <template <typename> class E> constexpr std::string_view kCodec = "";
template <> inline constexpr std::string_view kCodec<TanLEV> = "UTanLEV@ORN_dicom@@";
template <> inline constexpr std::string_view kCodec<TanBEV> = "UTanBEV@ORN_dicom@@";

using Name = std::array<char, 64>;

constexpr Name Join(std::initializer_list<std::string_view> parts) {
    Name name{};
    std::size_t at = 0;
    for (std::string_view part : parts)
        for (char c : part)
            name[at++] = c;
    return name;
}

// ".?AVTanCharArray@ORN_dicom@@" for a class of ORN_dicom.
constexpr Name OfClass(std::string_view name) {
    return Join({".?AV", name, "@ORN_dicom@@"});
}

// ".?AV?$TanCVSingle@GUTanLEV@ORN_dicom@@@ORN_dicom@@" for TanCVSingle<unsigned short, TanLEV>.
template <typename T, template <typename> class E>
constexpr Name OfTemplate(std::string_view name) {
    static_assert(kTypeCode<T> != '\0' && !kCodec<E>.empty());
    const char type[] = {kTypeCode<T>, '\0'};
    return Join({".?AV?$", name, "@", type, kCodec<E>, "@ORN_dicom@@"});
}

template <class Value> struct Of;
template <> struct Of<TanValueBuffer> { static constexpr Name name = OfClass("TanValueBuffer"); };
template <> struct Of<TanCharArray> { static constexpr Name name = OfClass("TanCharArray"); };
template <typename T, template <typename> class E> struct Of<TanCVSingle<T, E>> {
    static constexpr Name name = OfTemplate<T, E>("TanCVSingle");
};
template <typename T, template <typename> class E> struct Of<TanCVArray<T, E>> {
    static constexpr Name name = OfTemplate<T, E>("TanCVArray");
};

} // namespace visual_cpp_names

// The names a host's record gives `Value` under either ABI.
template <class Value> vuveza::platform::ClassNames NamesOf() {
    return {typeid(Value).name(), visual_cpp_names::Of<Value>::name.data()};
}

template <class Wanted> bool IsValueOfClass(const ORN_dicom::TanValueBasis* value) {
    return value != nullptr &&
           vuveza::platform::HostObjectClass(value).IsSameOrDerived(NamesOf<Wanted>());
}

// The value as `Wanted`, or null when its class is neither that nor derived from it.
template <class Wanted> Wanted* ValueAs(ORN_dicom::TanValueBasis* value) {
    return IsValueOfClass<Wanted>(value) ? static_cast<Wanted*>(value) : nullptr;
}

inline ORN_dicom::TanValueBuffer* AsValueBuffer(ORN_dicom::TanValueBasis* value) {
    return ValueAs<ORN_dicom::TanValueBuffer>(value);
}

} // namespace vuveza::dicom
