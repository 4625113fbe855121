// The display text of a data element: dates and times in the user's formats, text VRs decoded
// by Specific Character Set, person names with readable separators, everything else as the
// 8-bit text of its value. An empty result is normal; the caller then shows its default.
#pragma once

#include <string>

#include "dicom/TanDicomAnsiToUnicode.h"
#include "platform/win32.h"
#include "vuveza/HostDataSet.h"

namespace vuveza::dicom {

// `characterSetName` is the data set's trimmed Specific Character Set, or "ISO_IR 6".
std::u16string FormatElement(const ORN_dicom::TanDicomElement& element,
                             const std::string& characterSetName);

// The parsers take DICOM's text forms (2004.10.17 and 20041017 alike). `locale` is
// LOCALE_USER_DEFAULT for the overlay; tests name one explicitly.
std::u16string FormatDate(const std::string& text, LCID locale = LOCALE_USER_DEFAULT);
std::u16string FormatTime(const std::string& text, LCID locale = LOCALE_USER_DEFAULT);
// Date, one blank, time, then the UTC offset as written (17.10.2004 14:30:05+0100).
std::u16string FormatDateTime(const std::string& text, LCID locale = LOCALE_USER_DEFAULT);

std::u16string
DecodeText(const ORN_dicom::TanDicomElement& element, const std::string& characterSetName,
           ORN_string_utils::TextDelimiters delimiters = ORN_string_utils::TextDelimiters::Values);
std::u16string FormatPersonName(const ORN_dicom::TanDicomElement& element,
                                const std::string& characterSetName);

// 8-bit text in the ANSI code page as UTF-16.
std::u16string AnsiToUtf16(const std::string& text);

} // namespace vuveza::dicom
