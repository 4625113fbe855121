// Specific Character Set decoding: the escape sequence and code page tables, the run splitter
// and the per-run re-coding into a form MultiByteToWideChar converts.
#include "dicom/TanDicomAnsiToUnicode.h"

#include "platform/text.h"

#include "dicom/ValueToText.h"

#include <cstring>

namespace ORN_string_utils {

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr UINT kEucJapanese = 20932;
constexpr UINT kGb18030 = 54936;
constexpr UINT kGbk = 936;
constexpr UINT kUtf8 = 65001;
constexpr UINT kLatin1 = 28591;

struct TermCodePage {
    const char* texts[2];
    UINT codePage;
};

// Tried in this order; the first row with a text found anywhere inside the term decides, so
// ISO_IR 138 (Hebrew) must come before ISO_IR 13 (Japanese).
constexpr TermCodePage kTermCodePages[] = {
    {{"ISO_IR 100", "ISO 2022 IR 100"}, kLatin1},
    {{"ISO_IR 101", "ISO 2022 IR 101"}, 28592},
    {{"ISO_IR 109", "ISO 2022 IR 109"}, 28593},
    {{"ISO_IR 110", "ISO 2022 IR 110"}, 28594},
    {{"ISO_IR 127", "ISO 2022 IR 127"}, 28596},
    {{"ISO_IR 126", "ISO 2022 IR 126"}, 28597},
    {{"ISO_IR 138", "ISO 2022 IR 138"}, 28598},
    {{"ISO_IR 144", "ISO 2022 IR 144"}, 28595},
    {{"ISO_IR 148", "ISO 2022 IR 148"}, 28599},
    {{"ISO 2022 IR 149", nullptr}, 949},          // KS X 1001 in GR is EUC-KR, within 949
    {{"ISO 2022 IR 159", nullptr}, kEucJapanese}, // JIS X 0212, re-coded as EUC-JP
    {{"ISO_IR 166", "ISO 2022 IR 166"}, 874},     // TIS 620, within Windows' Thai page
    {{"ISO_IR 192", nullptr}, kUtf8},
    {{"ISO_IR 13", "ISO 2022 IR 13"}, 932},      // Shift_JIS, which holds JIS X 0201
    {{"ISO 2022 IR 87", nullptr}, kEucJapanese}, // JIS X 0208, re-coded as EUC-JP
    {{"GB18030", nullptr}, kGb18030},
    {{"ISO 2022 IR 58", nullptr}, kGbk}, // GB 2312 in GR is EUC-CN, within GBK
    {{"GBK", nullptr}, kGbk},
};

struct ErrorName {
    DWORD error;
    const char16_t* name;
};

constexpr ErrorName kErrorNames[] = {
    {ERROR_INVALID_PARAMETER, u"INVALID_PARAMETER"},
    {ERROR_INSUFFICIENT_BUFFER, u"INSUFFICIENT_BUFFER"},
    {ERROR_INVALID_FLAGS, u"INVALID_FLAGS"},
    {ERROR_NO_UNICODE_TRANSLATION, u"NO_UNICODE_TRANSLATION"},
};

std::u16string ErrorText(DWORD error) {
    for (const ErrorName& entry : kErrorNames)
        if (entry.error == error)
            return entry.name;
    return u"UNKNOWN ERROR";
}

// Value 1 may be written in its single-valued spelling (ISO_IR 100) or left empty (the
// default repertoire); its escape sequences are those of the ISO 2022 spelling.
std::string CodeExtensionSpelling(const std::string& firstTerm) {
    if (firstTerm.empty() || firstTerm == "ISO_IR 6")
        return "ISO 2022 IR 6";
    if (firstTerm.rfind("ISO_IR ", 0) == 0)
        return "ISO 2022 IR " + firstTerm.substr(7);
    return firstTerm;
}

std::size_t EscapeLength(const T_escape_sequence& entry) {
    return entry.bytes[2] == 0 ? 2 : 3;
}

void Designate(T_code_state& state, const T_escape_sequence& entry) {
    (entry.designatesG1 ? state.g1 : state.g0) = &entry;
}

bool IsDoubleByteG0(const T_escape_sequence* set) {
    return set != nullptr &&
           (set->coding == T_coding::DoubleByte || set->coding == T_coding::DoubleByteSupplement);
}

bool InRange(std::uint8_t byte, std::uint8_t low, std::uint8_t high) {
    return byte >= low && byte <= high;
}

bool IsShiftJisPair(std::uint8_t lead, std::uint8_t trail) {
    return (InRange(lead, 0x81, 0x9F) || InRange(lead, 0xE0, 0xFC)) &&
           (InRange(trail, 0x40, 0x7E) || InRange(trail, 0x80, 0xFC));
}

// Bytes of the character at `at` (1 or 2) in `state`; a pair needs both bytes in the set's range.
// A Shift_JIS trail byte may be 0x5C, which inside the pair is no value separator.
std::size_t CharacterLength(const T_code_state& state, const std::uint8_t* at,
                            const std::uint8_t* end) {
    const std::uint8_t byte = *at;
    const bool hasNext = end - at >= 2;
    if (byte < 0x80)
        return IsDoubleByteG0(state.g0) && InRange(byte, 0x21, 0x7E) && hasNext &&
                       InRange(at[1], 0x21, 0x7E)
                   ? 2
                   : 1;
    if (state.g1 == nullptr || !hasNext)
        return 1;
    switch (state.g1->coding) {
    case T_coding::DoubleByteGR:
        return InRange(byte, 0xA1, 0xFE) && InRange(at[1], 0xA1, 0xFE) ? 2 : 1;
    case T_coding::ShiftJis:
        return IsShiftJisPair(byte, at[1]) ? 2 : 1;
    default:
        return 1;
    }
}

bool IsDelimiter(std::uint8_t byte, TextDelimiters delimiters) {
    switch (byte) {
    case 0x09:
    case 0x0A:
    case 0x0C:
    case 0x0D:
        return true;
    case '\\':
        return delimiters != TextDelimiters::Lines;
    case '^':
    case '=':
        return delimiters == TextDelimiters::PersonName;
    default:
        return false;
    }
}

// The escape sequence at `escape` (pointing at ESC) of one of the listed terms, or null.
const T_escape_sequence* MatchEscape(const std::uint8_t* escape, const std::uint8_t* end,
                                     const std::vector<std::string>& terms) {
    const std::size_t following = static_cast<std::size_t>(end - escape - 1);
    for (std::size_t t = 0; t < terms.size(); ++t) {
        const std::string term = t == 0 ? CodeExtensionSpelling(terms[0]) : terms[t];
        for (const T_escape_sequence& entry : TanDicomAnsiToUnicode::escapeSequences) {
            if (entry.term != term)
                continue;
            const std::size_t length = EscapeLength(entry);
            if (following >= length && std::memcmp(escape + 1, entry.bytes, length) == 0)
                return &entry;
        }
    }
    return nullptr;
}

// Re-coded bytes waiting for one MultiByteToWideChar call, in one code page.
class RunDecoder {
public:
    void Add(UINT codePage, const std::uint8_t* bytes, std::size_t count) {
        if (!pending_.empty() && codePage != codePage_)
            Flush();
        codePage_ = codePage;
        pending_.append(reinterpret_cast<const char*>(bytes), count);
    }
    void Replacement() {
        Flush();
        text_ += u'\uFFFD';
    }
    std::u16string Finish() {
        Flush();
        return std::move(text_);
    }

private:
    void Flush() {
        if (pending_.empty())
            return;
        text_ += TanDicomAnsiToUnicode::ConvertBytes(
            codePage_, reinterpret_cast<const std::uint8_t*>(pending_.data()),
            static_cast<int>(pending_.size()));
        pending_.clear();
    }

    UINT codePage_ = 0;
    std::string pending_;
    std::u16string text_;
};

std::u16string DecodeInState(const T_code_state& state, const std::uint8_t* start,
                             const std::uint8_t* end) {
    RunDecoder decoder;
    const UINT g1Page = state.g1 != nullptr ? TanDicomAnsiToUnicode::CodePageOfTerm(state.g1->term)
                                            : state.plainCodePage;
    // 7-bit single bytes ride along in the code page of G1: every page used here keeps ASCII.
    const UINT sevenBitPage = g1Page;
    for (const std::uint8_t* at = start; at < end;) {
        const std::size_t length = CharacterLength(state, at, end);
        const std::uint8_t byte = *at;
        if (byte < 0x80) {
            if (length == 2) {
                std::uint8_t euc[3] = {0x8F, static_cast<std::uint8_t>(byte | 0x80),
                                       static_cast<std::uint8_t>(at[1] | 0x80)};
                const bool supplement = state.g0->coding == T_coding::DoubleByteSupplement;
                decoder.Add(kEucJapanese, supplement ? euc : euc + 1, supplement ? 3 : 2);
            } else if (IsDoubleByteG0(state.g0) && InRange(byte, 0x21, 0x7E)) {
                decoder.Replacement(); // half of a two-byte character
            } else {
                decoder.Add(sevenBitPage, at, 1);
            }
        } else if (state.g1 == nullptr || state.g1->coding == T_coding::SingleByte) {
            decoder.Add(g1Page, at, 1);
        } else if (state.g1->coding == T_coding::ShiftJis) {
            // The bytes outside katakana and pairs (0x80, 0xA0, 0xFD-0xFF, a lone lead byte)
            // are replaced here: platforms disagree on what code page 932 makes of them.
            if (length == 2 || InRange(byte, 0xA1, 0xDF))
                decoder.Add(g1Page, at, length);
            else
                decoder.Replacement();
        } else if (length == 2) {
            decoder.Add(g1Page, at, 2);
        } else {
            decoder.Replacement();
        }
        at += length;
    }
    return decoder.Finish();
}

} // namespace

// The escape sequences of the code extension terms. IR 13 has two: romaji into G0 and
// katakana into G1; Japanese equipment writes Shift_JIS under it, so G1 reads that too.
const std::vector<T_escape_sequence> TanDicomAnsiToUnicode::escapeSequences = {
    {{0x28, 0x42, 0}, "ISO 2022 IR 6", false, T_coding::SingleByte},
    {{0x2D, 0x41, 0}, "ISO 2022 IR 100", true, T_coding::SingleByte},
    {{0x2D, 0x42, 0}, "ISO 2022 IR 101", true, T_coding::SingleByte},
    {{0x2D, 0x43, 0}, "ISO 2022 IR 109", true, T_coding::SingleByte},
    {{0x2D, 0x44, 0}, "ISO 2022 IR 110", true, T_coding::SingleByte},
    {{0x2D, 0x4C, 0}, "ISO 2022 IR 144", true, T_coding::SingleByte},
    {{0x2D, 0x47, 0}, "ISO 2022 IR 127", true, T_coding::SingleByte},
    {{0x2D, 0x46, 0}, "ISO 2022 IR 126", true, T_coding::SingleByte},
    {{0x2D, 0x48, 0}, "ISO 2022 IR 138", true, T_coding::SingleByte},
    {{0x2D, 0x4D, 0}, "ISO 2022 IR 148", true, T_coding::SingleByte},
    {{0x29, 0x49, 0}, "ISO 2022 IR 13", true, T_coding::ShiftJis},
    {{0x2D, 0x54, 0}, "ISO 2022 IR 166", true, T_coding::SingleByte},
    {{0x24, 0x42, 0}, "ISO 2022 IR 87", false, T_coding::DoubleByte},
    {{0x24, 0x28, 0x44}, "ISO 2022 IR 159", false, T_coding::DoubleByteSupplement},
    {{0x24, 0x29, 0x43}, "ISO 2022 IR 149", true, T_coding::DoubleByteGR},
    {{0x28, 0x4A, 0}, "ISO 2022 IR 13", false, T_coding::SingleByte},
    {{0x24, 0x29, 0x41}, "ISO 2022 IR 58", true, T_coding::DoubleByteGR},
};

std::vector<std::string> TanDicomAnsiToUnicode::SplitTerms(const std::string& value) {
    std::string rest = std::string(vuveza::platform::TrimControlsAndBlanks(value));
    std::vector<std::string> terms;
    if (rest.empty()) {
        terms.emplace_back("ISO_IR 6");
    } else if (rest.front() == '\\') {
        terms.emplace_back("ISO_IR 6");
        rest.erase(0, 1);
    }
    for (std::size_t at = rest.find('\\'); at != std::string::npos; at = rest.find('\\')) {
        terms.push_back(std::string(vuveza::platform::TrimControlsAndBlanks(rest.substr(0, at))));
        rest.erase(0, at + 1);
    }
    terms.push_back(std::string(vuveza::platform::TrimControlsAndBlanks(rest)));
    return terms;
}

const T_escape_sequence* TanDicomAnsiToUnicode::FindEscapeSequence(const std::string& term) {
    for (const T_escape_sequence& entry : escapeSequences)
        if (entry.term == term)
            return &entry;
    return nullptr;
}

UINT TanDicomAnsiToUnicode::CodePageOfTerm(const std::string& term) {
    const std::string trimmed = std::string(vuveza::platform::TrimControlsAndBlanks(term));
    if (trimmed.empty())
        return 0;
    for (const TermCodePage& row : kTermCodePages)
        for (const char* text : row.texts)
            if (text != nullptr && trimmed.find(text) != std::string::npos)
                return row.codePage;
    return 0;
}

T_code_state TanDicomAnsiToUnicode::InitialState(const std::string& firstTerm) {
    T_code_state state;
    state.g0 = FindEscapeSequence("ISO 2022 IR 6");
    const std::string spelling = CodeExtensionSpelling(firstTerm);
    if (FindEscapeSequence(spelling) == nullptr)
        state.plainCodePage = CodePageOfTerm(firstTerm);
    for (const T_escape_sequence& entry : escapeSequences) {
        // A two-byte G0 set as value 1 would turn plain ASCII into pairs; DICOM never starts
        // a value in one, so it only takes effect through its escape sequence.
        if (entry.term == spelling && !IsDoubleByteG0(&entry))
            Designate(state, entry);
    }
    return state;
}

std::vector<T_language_block>
TanDicomAnsiToUnicode::SplitRuns(const std::uint8_t* first, const std::uint8_t* last,
                                 const std::vector<std::string>& terms, TextDelimiters delimiters) {
    std::vector<T_language_block> runs;
    if (first == nullptr || last == nullptr || last < first || terms.empty())
        return runs;
    auto isPadding = [](std::uint8_t byte) { return byte == 0x20 || byte == 0x00; };
    while (first < last && isPadding(*first))
        ++first;
    while (last > first && isPadding(*last))
        --last;
    const std::uint8_t* end = last + 1;
    const T_code_state initial = InitialState(terms[0]);
    T_code_state state = initial;
    auto startRun = [&](const std::uint8_t* at, const std::string& term) {
        if (runs.empty() || !runs.back().Empty())
            runs.push_back({at, at, term, state});
        else
            runs.back() = {at, at, term, state};
    };
    for (const std::uint8_t* at = first; at < end;) {
        if (runs.empty())
            startRun(at, terms[0]);
        if (*at == kEscape) {
            if (const T_escape_sequence* entry = MatchEscape(at, end, terms)) {
                at += 1 + EscapeLength(*entry);
                Designate(state, *entry);
                startRun(at, entry->term);
                continue;
            }
        }
        const std::size_t length = CharacterLength(state, at, end);
        if (length == 1 && IsDelimiter(*at, delimiters) && !(state == initial)) {
            state = initial;
            startRun(at, terms[0]);
        }
        at += length;
        runs.back().end = at;
    }
    return runs;
}

std::u16string TanDicomAnsiToUnicode::ConvertBytes(UINT codePage, const std::uint8_t* bytes,
                                                   int count) {
    const std::string_view text(reinterpret_cast<const char*>(bytes),
                                static_cast<std::size_t>(count));
    // Bytes that are no UTF-8 under a declared UTF-8 are Latin-1 text its writer labelled
    // wrongly (names typed on old equipment): "M\xFCller" reads as Müller, not M\uFFFDller.
    if (codePage == kUtf8 && !vuveza::platform::IsUtf8Text(text))
        codePage = kLatin1;
    auto converted = vuveza::platform::MultiByteToUtf16(codePage, text);
    if (!converted && codePage == kGb18030 && GetLastError() == ERROR_INVALID_PARAMETER)
        // A platform without the GB18030 code page still decodes its GBK part.
        converted = vuveza::platform::MultiByteToUtf16(kGbk, text);
    if (!converted)
        return ErrorText(GetLastError());
    return *std::move(converted);
}

std::u16string TanDicomAnsiToUnicode::DecodeRun(const std::string& term, const std::uint8_t* bytes,
                                                int count) {
    if (count <= 0 || bytes == nullptr)
        return {};
    const std::string spelling =
        CodeExtensionSpelling(std::string(vuveza::platform::TrimControlsAndBlanks(term)));
    if (FindEscapeSequence(spelling) == nullptr)
        return ConvertBytes(CodePageOfTerm(term), bytes, count);
    return DecodeInState(InitialState(term), bytes, bytes + count);
}

std::u16string TanDicomAnsiToUnicode::DecodeRun(const T_language_block& run) {
    if (run.Empty())
        return {};
    return DecodeInState(run.state, run.start, run.end);
}

std::u16string TanDicomAnsiToUnicode::Decode(const std::string& specificCharacterSet,
                                             const std::uint8_t* bytes, int count,
                                             TextDelimiters delimiters) const {
    if (count <= 0 || bytes == nullptr)
        return {};
    const std::vector<std::string> terms = SplitTerms(specificCharacterSet);
    if (terms.size() == 1)
        return DecodeRun(terms[0], bytes, count);
    std::u16string text;
    for (const T_language_block& run : SplitRuns(bytes, bytes + count - 1, terms, delimiters))
        text += DecodeRun(run);
    return text;
}

} // namespace ORN_string_utils
