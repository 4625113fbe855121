// Any value of the host data set as 8-bit text, chosen by the value's dynamic class (never by
// the element's VR): numbers as backslash lists, byte arrays as hex lists, characters as their
// stored bytes, trimmed. Never fails: an empty slot or an unknown class gives empty text.
#pragma once

#include <string>

#include "vuveza/HostDataSet.h"

namespace vuveza::dicom {

std::string ValueToText(const ORN_dicom::TanDicomValueSlot* slot);
std::string ValueToText(const ORN_dicom::TanDicomElement& element);

// A floating value as the decimal lists show it: 15 significant digits, plain or with "E",
// `decimalSeparator` between the integer and fraction digits.
std::string FormatFloatingValue(double value, char decimalSeparator);

} // namespace vuveza::dicom
