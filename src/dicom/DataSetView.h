// Reading the host's data set in place: the lookup by tag and the length, bytes and VR of an
// element. Nothing here changes or keeps anything of the host's.
#pragma once

#include <cstdint>

#include "vuveza/HostDataSet.h"

namespace vuveza::dicom {

inline constexpr std::uint32_t kTagSpecificCharacterSet = 0x00080005;
inline constexpr std::uint32_t kTagModality = 0x00080060;
inline constexpr std::uint32_t kTagBurnedInAnnotation = 0x00280301;

// The element with `tag` in a list sorted by ascending tag, or null: the first element whose
// tag is not below the wanted one, when its tag is the wanted one. The list is halved, so an
// unsorted list gives wrong answers (the host keeps it sorted).
const ORN_dicom::TanDicomElement* FindElement(const ORN_dicom::TanDicomElementList& elements,
                                              std::uint32_t tag);

// The element's value object, or null (no slot, or an empty one).
ORN_dicom::TanValueBasis* ValueOf(const ORN_dicom::TanDicomElement& element);
ORN_dicom::TanValueBasis* ValueOf(const ORN_dicom::TanDicomValueSlot* slot);

// GetLength of the element's value; 0 for an element without one.
std::uint32_t ValueLength(const ORN_dicom::TanDicomElement& element);

// All bytes of the value when it is a value buffer (one GetRange over the whole value), else
// null. Valid until the next GetRange on that value. With `count`, exactly that many bytes
// from the start, or null when the buffer does not hold them (a GetLength that claims more
// than the buffer has never leads past its bytes).
const std::uint8_t* ValueBytes(const ORN_dicom::TanDicomElement& element);
const std::uint8_t* ValueBytes(const ORN_dicom::TanDicomElement& element, std::uint32_t count);

// The element's VR code (first character in the low byte); 0 without a header or VR object.
std::uint16_t VrOf(const ORN_dicom::TanDicomElement& element);

} // namespace vuveza::dicom
