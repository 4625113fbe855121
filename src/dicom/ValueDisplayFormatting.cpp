// Display formatting by VR. The date and time parsers are forgiving about separators and
// strict about ranges; the platform has the last word on what a valid date is.
#include "dicom/ValueDisplayFormatting.h"

#include "platform/text.h"

#include "dicom/DataSetView.h"
#include "dicom/ValueToText.h"

#include <algorithm>

namespace vuveza::dicom {

namespace {

using ORN_dicom::TanDicomElement;
using ORN_dicom::TanDicomVR;
using ORN_string_utils::TextDelimiters;

constexpr int kFormatBuffer = 128;

enum class Treatment { Date, Time, DateTime, Text, PersonName };

struct VrTreatment {
    char vr[3];
    Treatment treatment;
    TextDelimiters delimiters;
};

// UC holds text in the data set's character set like LO. LT, ST and UT are single-valued, so
// a backslash in them is text, not a value separator.
constexpr VrTreatment kTreatments[] = {
    {"DA", Treatment::Date, TextDelimiters::Values},
    {"TM", Treatment::Time, TextDelimiters::Values},
    {"DT", Treatment::DateTime, TextDelimiters::Values},
    {"SH", Treatment::Text, TextDelimiters::Values},
    {"LO", Treatment::Text, TextDelimiters::Values},
    {"UC", Treatment::Text, TextDelimiters::Values},
    {"LT", Treatment::Text, TextDelimiters::Lines},
    {"ST", Treatment::Text, TextDelimiters::Lines},
    {"UT", Treatment::Text, TextDelimiters::Lines},
    {"PN", Treatment::PersonName, TextDelimiters::PersonName},
};

bool IsDigit(char character) {
    return character >= '0' && character <= '9';
}

// A field: an optional sign, then digits; anything else is 0. The low 16 bits, unsigned.
WORD FieldValue(const std::string& text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at == text.size())
        return 0;
    std::uint32_t value = 0;
    for (; at < text.size(); ++at) {
        if (!IsDigit(text[at]))
            return 0;
        value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
    }
    return static_cast<WORD>(negative ? 0u - value : value);
}

// Takes `count` characters as a field off the front of `text`, then every non-digit after it.
WORD TakeField(std::string& text, std::size_t count) {
    const WORD value = FieldValue(text.substr(0, count));
    text.erase(0, count);
    std::size_t skip = 0;
    while (skip < text.size() && !IsDigit(text[skip]))
        ++skip;
    text.erase(0, skip);
    return value;
}

// The date's fields; `rest` gets what follows the two digits of the day.
bool ParseDate(const std::string& text, SYSTEMTIME& date, std::string* rest) {
    std::string remaining = std::string(vuveza::platform::TrimControlsAndBlanks(text));
    date = SYSTEMTIME{};
    if (remaining.size() < 4)
        return false;
    date.wYear = TakeField(remaining, 4);
    if (date.wYear == 0 || remaining.size() < 2)
        return false;
    date.wMonth = TakeField(remaining, 2);
    if (date.wMonth == 0 || date.wMonth > 12 || remaining.size() < 2)
        return false;
    date.wDay = FieldValue(remaining.substr(0, 2));
    if (date.wDay == 0)
        return false;
    if (rest != nullptr)
        *rest = remaining.substr(2);
    return true;
}

std::u16string CallFormatter(int (*format)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int),
                             LCID locale, DWORD flags, const SYSTEMTIME& fields) {
    WCHAR buffer[kFormatBuffer] = {};
    const int written = format(locale, flags, &fields, nullptr, buffer, kFormatBuffer);
    if (written <= 0)
        return {};
    return std::u16string(AsU16(buffer));
}

int DateFormatter(LCID locale, DWORD flags, const SYSTEMTIME* fields, LPCWSTR picture,
                  LPWSTR buffer, int capacity) {
    return GetDateFormatW(locale, flags, fields, picture, buffer, capacity);
}

int TimeFormatter(LCID locale, DWORD flags, const SYSTEMTIME* fields, LPCWSTR picture,
                  LPWSTR buffer, int capacity) {
    return GetTimeFormatW(locale, flags, fields, picture, buffer, capacity);
}

// The text up to the first "-", or else the first "+": a UTC offset or a range's second half.
std::size_t OffsetStart(const std::string& text) {
    const std::size_t minus = text.find('-');
    return minus != std::string::npos ? minus : text.find('+');
}

} // namespace

std::u16string AnsiToUtf16(const std::string& text) {
    // Every ANSI code page keeps ASCII as it is, and a configuration's descriptors, suffixes and
    // defaults nearly always are ASCII: converting them was most of the text work of Initialize.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::u16string(text.begin(), text.end());
    return vuveza::platform::MultiByteToUtf16(CP_ACP, text).value_or(std::u16string());
}

std::u16string FormatDate(const std::string& text, LCID locale) {
    SYSTEMTIME date;
    if (!ParseDate(text, date, nullptr))
        return {};
    return CallFormatter(&DateFormatter, locale, DATE_SHORTDATE, date);
}

std::u16string FormatTime(const std::string& text, LCID locale) {
    std::string remaining = text.substr(0, OffsetStart(text));
    remaining = std::string(vuveza::platform::TrimControlsAndBlanks(remaining));
    if (remaining.size() < 2)
        return {};
    SYSTEMTIME time{};
    time.wHour = TakeField(remaining, 2);
    if (time.wHour > 24 || remaining.size() < 2)
        return {};
    time.wMinute = TakeField(remaining, 2);
    if (time.wMinute > 59)
        return {};
    if (remaining.size() >= 2) {
        time.wSecond = TakeField(remaining, 2);
        if (time.wSecond > 59)
            return {};
        if (remaining.size() >= 3)
            time.wMilliseconds = FieldValue(remaining.substr(0, 3));
    }
    // An hour of 24 passes here; the platform rejects it. A 24-hour clock keeps the user's AM/PM
    // marker unless told otherwise ("18:30:05 PM" for an American user), so drop it too.
    return CallFormatter(&TimeFormatter, locale, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, time);
}

std::u16string FormatDateTime(const std::string& text, LCID locale) {
    const std::size_t offsetAt = OffsetStart(text);
    const std::string offset =
        offsetAt != std::string::npos
            ? std::string(vuveza::platform::TrimControlsAndBlanks(text.substr(offsetAt)))
            : "";
    SYSTEMTIME date;
    std::string timePart;
    if (!ParseDate(text, date, &timePart))
        return {};
    std::u16string result = CallFormatter(&DateFormatter, locale, DATE_SHORTDATE, date);
    if (result.empty())
        return {};
    const std::u16string following = FormatTime(timePart, locale) + AnsiToUtf16(offset);
    if (!following.empty())
        result += u' ' + following;
    return result;
}

std::u16string DecodeText(const TanDicomElement& element, const std::string& characterSetName,
                          TextDelimiters delimiters) {
    std::uint32_t count = ValueLength(element);
    if (count < 2)
        return {};
    const std::uint8_t* bytes = ValueBytes(element, count);
    if (bytes == nullptr)
        return {};
    // DICOM pads text to an even length with one blank; only that one goes.
    if (bytes[count - 1] == 0x20)
        --count;
    const std::uint32_t most = 0x7FFFFFFF;
    std::u16string text = ORN_string_utils::TanDicomAnsiToUnicode().Decode(
        characterSetName, bytes, static_cast<int>(count < most ? count : most), delimiters);
    const std::size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    return text;
}

std::u16string FormatPersonName(const TanDicomElement& element,
                                const std::string& characterSetName) {
    const std::u16string decoded =
        DecodeText(element, characterSetName, TextDelimiters::PersonName);
    std::u16string text;
    text.reserve(decoded.size() + 8);
    for (char16_t c : decoded) {
        if (c == u'^')
            text += u' ';
        else if (c == u'=')
            text += u" \\ ";
        else
            text += c;
    }
    return text;
}

std::u16string FormatElement(const TanDicomElement& element, const std::string& characterSetName) {
    const std::uint16_t vr = VrOf(element);
    for (const VrTreatment& entry : kTreatments) {
        if (TanDicomVR::Code(entry.vr[0], entry.vr[1]) != vr)
            continue;
        switch (entry.treatment) {
        case Treatment::Date:
            return FormatDate(ValueToText(element));
        case Treatment::Time:
            return FormatTime(ValueToText(element));
        case Treatment::DateTime:
            return FormatDateTime(ValueToText(element));
        case Treatment::Text:
            return DecodeText(element, characterSetName, entry.delimiters);
        case Treatment::PersonName:
            return FormatPersonName(element, characterSetName);
        }
    }
    return AnsiToUtf16(std::string(vuveza::platform::TrimControlsAndBlanks(ValueToText(element))));
}

} // namespace vuveza::dicom
