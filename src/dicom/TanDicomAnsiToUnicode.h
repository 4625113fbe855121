// Text bytes of a DICOM value, in the character sets its Specific Character Set (0008,0005)
// names, to UTF-16. Single-valued terms (ISO_IR nnn, GB18030, GBK) convert the whole value in one
// code page; with two or more terms the value is split into runs at ISO 2022 escape sequences
// and at the delimiters before which DICOM makes value 1's character set active again, and each
// run is decoded in the state (G0 and G1 sets) its escape sequence selected.
//
// The conversion itself is the platform's MultiByteToWideChar with Windows code pages. The
// two-byte ISO 2022 sets reach it re-coded as their EUC form (JIS X 0208/0212 as EUC-JP 20932,
// KS X 1001 as 949, GB 2312 as 936), the form every platform converts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace ORN_string_utils {

// How the bytes of one graphic character set are coded.
enum class T_coding : std::uint8_t {
    SingleByte,           // one byte a character (7-bit in G0, 8-bit in G1)
    ShiftJis,             // JIS X 0201 katakana in GR (0xA1-0xDF) and the two-byte
                          // Shift_JIS characters Japanese equipment writes under IR 13
    DoubleByte,           // 94x94 set in G0: byte pairs 0x21-0x7E (JIS X 0208)
    DoubleByteSupplement, // the same for JIS X 0212, which EUC-JP prefixes with 0x8F
    DoubleByteGR,         // 94x94 set in G1: byte pairs 0xA1-0xFE (KS X 1001, GB 2312)
};

// One escape sequence: the bytes after ESC (third 0 for a two-byte sequence), the defined term,
// and what it designates.
struct T_escape_sequence {
    std::uint8_t bytes[3];
    std::string term;
    bool designatesG1; // G1 (bytes of 128 and above) rather than G0 (7-bit bytes)
    T_coding coding;
};

// The character sets in force: G0 for 7-bit bytes, G1 (or none) for bytes of 128 and above.
struct T_code_state {
    const T_escape_sequence* g0 = nullptr;
    const T_escape_sequence* g1 = nullptr;
    // While G1 is none: the code page of a value 1 without escape sequences (ISO_IR 192, GBK),
    // else 0, the default code page.
    UINT plainCodePage = 0;
    bool operator==(const T_code_state&) const = default;
};

// One run of the value's bytes in one state: [start, end), the term that began it.
struct T_language_block {
    const std::uint8_t* start;
    const std::uint8_t* end;
    std::string term;
    T_code_state state;
    bool Empty() const { return end <= start; }
};

// Which single-byte characters are delimiters that make value 1's character set active again.
enum class TextDelimiters {
    Lines,      // CR, LF, FF and TAB: single-valued text (LT, ST, UT)
    Values,     // those and the value separator "\": SH, LO, UC and the rest
    PersonName, // those and the name separators "^" and "="
};

class TanDicomAnsiToUnicode {
public:
    struct ESC_SEQUENCE {
        using type = T_escape_sequence;
    };
    static const std::vector<ESC_SEQUENCE::type> escapeSequences;

    // Never fails: a conversion error shows as its error name at the place of the failed run.
    std::u16string Decode(const std::string& specificCharacterSet, const std::uint8_t* bytes,
                          int count, TextDelimiters delimiters = TextDelimiters::Values) const;

    static std::vector<std::string> SplitTerms(const std::string& specificCharacterSet);
    // [first, last]: last is the value's last byte, not one past it.
    static std::vector<T_language_block> SplitRuns(const std::uint8_t* first,
                                                   const std::uint8_t* last,
                                                   const std::vector<std::string>& terms,
                                                   TextDelimiters delimiters);
    // The first entry for exactly this term, or null.
    static const ESC_SEQUENCE::type* FindEscapeSequence(const std::string& term);
    // The Windows code page a term's bytes are converted in (substring test, in table order).
    static UINT CodePageOfTerm(const std::string& term);
    // One term for the whole of the bytes: its initial state, no escape sequences.
    static std::u16string DecodeRun(const std::string& term, const std::uint8_t* bytes, int count);
    static std::u16string DecodeRun(const T_language_block& run);
    static std::u16string ConvertBytes(UINT codePage, const std::uint8_t* bytes, int count);

    // The state value 1 of Specific Character Set puts in force at the start of a value and
    // after each delimiter.
    static T_code_state InitialState(const std::string& firstTerm);
};

} // namespace ORN_string_utils
