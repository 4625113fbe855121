// ValueToText: the dispatch table by value class, and the three renderings (decimal list, byte
// text, hex list). Only what is shown is read: 46 numbers, 70 bytes of a byte array, hex lists
// up to about 255 characters, character values in pieces of at most 255 bytes.
#include "dicom/ValueToText.h"

#include "platform/text.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "dicom/DataSetView.h"
#include "dicom/ValueClassIdentity.h"
#include "platform/win32.h"

namespace vuveza::dicom {

using namespace ORN_dicom;

namespace {

constexpr std::size_t kMostDecimalValues = 46;
constexpr std::uint32_t kMostByteArrayBytes = 70;
constexpr std::size_t kHexListStop = 255;
constexpr std::uint32_t kCharacterPiece = 255;

// The user's decimal separator when it is one 7-bit character (the text is 8-bit); a full
// stop otherwise.
char UserDecimalSeparator() {
    const std::u16string separator = vuveza::platform::UserDecimalSeparator();
    if (separator.size() == 1 && separator[0] > 0 && separator[0] < 0x80)
        return static_cast<char>(separator[0]);
    return '.';
}

template <typename T> std::string FormatNumber(T value, char decimalSeparator) {
    if constexpr (std::is_floating_point_v<T>) {
        return FormatFloatingValue(static_cast<double>(value), decimalSeparator);
    } else if constexpr (std::is_signed_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else {
        return std::to_string(static_cast<unsigned long long>(value));
    }
}

template <typename T, template <typename> class E> std::string DecimalList(TanValueBasis* value) {
    const auto& set = *static_cast<const TanValueSet<T, E>*>(value);
    const std::size_t count = set.Count();
    const std::size_t shown = count < kMostDecimalValues ? count : kMostDecimalValues;
    const char separator = std::is_floating_point_v<T> ? UserDecimalSeparator() : '.';
    std::string text;
    for (std::size_t i = 0; i < shown; ++i) {
        text += FormatNumber(set.Value(i), separator);
        text += '\\';
    }
    if (count >= kMostDecimalValues)
        text += "...";
    else if (!text.empty())
        text.pop_back();
    return text;
}

std::string CharacterText(TanValueBasis* value) {
    auto* buffer = static_cast<TanValueBuffer*>(value);
    const std::uint32_t length = buffer->GetLength();
    std::string text;
    for (std::uint32_t offset = 0; offset < length;) {
        const std::uint32_t rest = length - offset;
        const std::uint32_t piece = rest < kCharacterPiece ? rest : kCharacterPiece;
        const std::uint8_t* bytes = buffer->GetRange(offset, piece);
        if (bytes == nullptr)
            return {};
        text.append(reinterpret_cast<const char*>(bytes), piece);
        offset += piece;
    }
    return std::string(vuveza::platform::TrimControlsAndBlanks(text));
}

// Asks for no more than is shown, so a pooled pixel array maps 70 bytes, not megabytes.
std::string ByteText(TanValueBuffer* buffer, std::uint32_t most) {
    std::uint32_t length = buffer->GetLength();
    // A length of kWholeValue would ask GetRange for "the rest of the value", however little
    // that is; no value is that long, so a GetLength claiming it shows nothing.
    if (length == 0 || length == kWholeValue)
        return {};
    if (length > most)
        length = most;
    // Exactly the bytes to be shown: null when GetLength claims more than the buffer holds.
    const std::uint8_t* bytes = buffer->GetRange(0, length);
    if (bytes == nullptr)
        return {};
    return std::string(vuveza::platform::TrimControlsAndBlanks(
        std::string_view(reinterpret_cast<const char*>(bytes), length)));
}

std::string UnsignedByteText(TanValueBasis* value) {
    return ByteText(static_cast<TanValueBuffer*>(value), kMostByteArrayBytes);
}

std::string SignedByteText(TanValueBasis* value) {
    return ByteText(static_cast<TanValueBuffer*>(value), 0xFFFFFFFFu);
}

std::string Hex(std::uint64_t bits, int minimumDigits) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%0*" PRIX64, minimumDigits, bits);
    return digits;
}

template <typename T> std::string HexList(TanValueBasis* value) {
    auto* buffer = static_cast<TanValueBuffer*>(value);
    const std::uint32_t count = buffer->GetLength() / sizeof(T);
    constexpr int kDigits = sizeof(T) * 2;
    std::string text;
    for (std::uint32_t i = 0; i < count && text.size() < kHexListStop; ++i) {
        const std::uint8_t* bytes = buffer->GetRange(i * sizeof(T), sizeof(T));
        if (bytes == nullptr)
            return {};
        const T element = TanLEV<T>::Decode(bytes);
        // Signed elements widen with their sign: a negative one shows all 16 digits.
        const std::uint64_t bits =
            std::is_signed_v<T> ? static_cast<std::uint64_t>(static_cast<std::int64_t>(element))
                                : static_cast<std::uint64_t>(element);
        text += Hex(bits, kDigits);
        text += '|';
    }
    if (!text.empty() && text.back() == '|')
        text.pop_back();
    return std::string(vuveza::platform::TrimControlsAndBlanks(text));
}

using Conversion = std::string (*)(TanValueBasis*);

struct ClassConversion {
    vuveza::platform::ClassNames valueClass;
    Conversion convert;
};

template <class Value> ClassConversion Entry(Conversion convert) {
    return {NamesOf<Value>(), convert};
}

// Tried in this order; the first class the value is (or derives from) decides.
const ClassConversion kConversions[] = {
    Entry<TanCVSingle<std::uint16_t, TanLEV>>(&DecimalList<std::uint16_t, TanLEV>),
    Entry<TanCVSingle<std::uint16_t, TanBEV>>(&DecimalList<std::uint16_t, TanBEV>),
    Entry<TanCVSingle<std::int16_t, TanLEV>>(&DecimalList<std::int16_t, TanLEV>),
    Entry<TanCVSingle<std::int16_t, TanBEV>>(&DecimalList<std::int16_t, TanBEV>),
    Entry<TanCVSingle<DicomULong, TanLEV>>(&DecimalList<DicomULong, TanLEV>),
    Entry<TanCVSingle<DicomULong, TanBEV>>(&DecimalList<DicomULong, TanBEV>),
    Entry<TanCVSingle<DicomLong, TanLEV>>(&DecimalList<DicomLong, TanLEV>),
    Entry<TanCVSingle<DicomLong, TanBEV>>(&DecimalList<DicomLong, TanBEV>),
    Entry<TanCVSingle<float, TanLEV>>(&DecimalList<float, TanLEV>),
    Entry<TanCVSingle<float, TanBEV>>(&DecimalList<float, TanBEV>),
    Entry<TanCVSingle<double, TanLEV>>(&DecimalList<double, TanLEV>),
    Entry<TanCVSingle<double, TanBEV>>(&DecimalList<double, TanBEV>),
    Entry<TanCharArray>(&CharacterText),
    Entry<TanCVArray<std::uint8_t, TanLEV>>(&UnsignedByteText),
    Entry<TanCVArray<char, TanLEV>>(&SignedByteText),
    Entry<TanCVArray<std::uint16_t, TanLEV>>(&HexList<std::uint16_t>),
    Entry<TanCVArray<std::int16_t, TanLEV>>(&HexList<std::int16_t>),
    Entry<TanCVArray<DicomULong, TanLEV>>(&HexList<DicomULong>),
    Entry<TanCVArray<DicomLong, TanLEV>>(&HexList<DicomLong>),
};

} // namespace

std::string FormatFloatingValue(double value, char decimalSeparator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    // 15 significant digits, rounded by the C library: d.dddddddddddddde[+-]x
    char scientific[40];
    std::snprintf(scientific, sizeof scientific, "%.14e", value);
    std::string digits;
    const char* at = scientific;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    for (; *at != 'e' && *at != 'E' && *at != '\0'; ++at)
        if (*at >= '0' && *at <= '9')
            digits += *at;
    const int exponent = *at != '\0' ? std::atoi(at + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text = negative ? "-" : "";
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= integerDigits) {
                text += digits + std::string(integerDigits - digits.size(), '0');
            } else {
                text += digits.substr(0, integerDigits);
                text += decimalSeparator;
                text += digits.substr(integerDigits);
            }
        } else {
            text += '0';
            text += decimalSeparator;
            text += std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
        return text;
    }
    text += digits[0];
    if (digits.size() > 1) {
        text += decimalSeparator;
        text += digits.substr(1);
    }
    text += 'E';
    text += std::to_string(exponent);
    return text;
}

namespace {

// Which conversion a value's class takes. Walking the class's records compares names level by
// level against every entry of the table, and a data set holds values of only a handful of
// classes, so each answer is kept, under the class's name in its record (never the record's
// address: a host module may go and another take its place; the two ABIs' forms of a name never
// meet). The entries are plain bytes, so the cache needs no destruction whenever the library
// goes; names too long for an entry are walked every time.
class ConversionCache {
public:
    const ClassConversion* Find(const vuveza::platform::HostObjectClass& type) {
        const char* name = type.Name();
        if (name == nullptr)
            return nullptr;
        {
            const std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < count_; ++i)
                if (std::strcmp(known_[i].name, name) == 0)
                    return known_[i].conversion;
        }
        const ClassConversion* found = nullptr;
        for (const ClassConversion& entry : kConversions)
            if (type.IsSameOrDerived(entry.valueClass)) {
                found = &entry;
                break;
            }
        const std::lock_guard lock(mutex_);
        if (count_ < kEntries && std::strlen(name) < sizeof known_[0].name) {
            std::strcpy(known_[count_].name, name);
            known_[count_++].conversion = found;
        }
        return found;
    }

private:
    static constexpr std::size_t kEntries = 32;
    struct Known {
        char name[120];
        const ClassConversion* conversion;
    };
    std::mutex mutex_;
    Known known_[kEntries];
    std::size_t count_ = 0;
};

ConversionCache conversions;

} // namespace

std::string ValueToText(const TanDicomValueSlot* slot) {
    TanValueBasis* value = ValueOf(slot);
    if (value == nullptr)
        return {};
    const ClassConversion* conversion = conversions.Find(vuveza::platform::HostObjectClass(value));
    return conversion != nullptr ? conversion->convert(value) : std::string();
}

std::string ValueToText(const TanDicomElement& element) {
    return ValueToText(element.slot);
}

} // namespace vuveza::dicom
