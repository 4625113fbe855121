// The shared text helpers; see platform/text.h.
#include "platform/text.h"

#include <algorithm>

namespace vuveza::platform {
namespace {

// Converts text between UTF-8, UTF-16, UTF-32 and Windows code pages, and fetches the user's
// decimal separator. The UTF-8 and UTF-16 readers decode one code point at a time and pass it to
// an append step for the target form. Malformed input does not stop these conversions: it becomes
// U+FFFD. Code page conversion instead reports failure as an empty optional. No state is kept
// between calls.
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        // A surrogate pair carries 20 bits above 0x10000: U+1F600 leaves 0xF600, which splits into
        // D83D and DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// Does not check for surrogates or values beyond U+10FFFF; ForEachCodePoint has already replaced
// lone surrogates.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The well-formed UTF-8 character at `at`: its code point and byte count; a count of 0 for a
// malformed one (a stray byte, an overlong form, a surrogate, beyond U+10FFFF), which is
// cutShort when the text ends inside a character that was well-formed so far.
struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 0;
    bool cutShort = false;
};

Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    if (length == 0)
        return {};
    // The mask strips the length marker from the lead byte: E2 82 AC keeps 2, then gathers six
    // bits per byte to reach 0x20AC.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    const std::size_t present = std::min(length, text.size() - at);
    for (std::size_t k = 1; k < present; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next >> 6) != 2)
            return {};
        c = (c << 6) | (next & 0x3F);
    }
    // Reached only when every byte present was a continuation byte. The range excludes leads that
    // can never start a valid character, such as C0 or F5.
    if (present < length)
        return {0, 0, lead >= 0xC2 && lead <= 0xF4};
    // Indexed by length: the smallest code point needing that many bytes. C0 80 decodes to 0,
    // below 0x80, so it is refused as overlong.
    static constexpr char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLowest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return {};
    return {c, length};
}

// Walks UTF-16 code points; a lone surrogate is U+FFFD.
template <class Sink> void ForEachCodePoint(std::u16string_view text, Sink sink) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            // The low surrogate is already consumed, so the loop must not visit it again.
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = kReplacement;
        }
        sink(c);
    }
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character character = Utf8CharacterAt(text, i);
        AppendUtf16(out, character.length != 0 ? character.code : kReplacement);
        // Skipping one byte after an error resynchronises quickly: E2 82 41 gives two U+FFFD and
        // then "A".
        i += character.length != 0 ? character.length : 1;
    }
    return out;
}

// A character cut off at the end still counts as UTF-8, so a block split mid-character passes.
bool IsUtf8Text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character character = Utf8CharacterAt(text, i);
        if (character.length == 0)
            return character.cutShort;
        i += character.length;
    }
    return true;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::u32string Utf16ToUtf32(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) { out.push_back(c); });
    return out;
}

std::optional<std::u16string> MultiByteToUtf16(UINT codePage, std::string_view bytes) {
    // MultiByteToWideChar treats a zero length as an error, so empty input is answered here.
    if (bytes.empty())
        return std::u16string();
    const int size = static_cast<int>(bytes.size());
    // The first call only measures. With an explicit byte count, no terminating NUL is added to
    // the result.
    const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (needed <= 0)
        return std::nullopt;
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    if (MultiByteToWideChar(codePage, 0, bytes.data(), size, AsWide(wide.data()), needed) != needed)
        return std::nullopt;
    return wide;
}

std::u16string UserDecimalSeparator() {
    WCHAR buffer[8] = {};
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
    // The length includes the NUL: "," returns 2. Zero means failure and 1 an empty separator;
    // both fall back to a point.
    if (length <= 1)
        return u".";
    return std::u16string(AsU16(buffer), static_cast<std::size_t>(length - 1));
}

} // namespace vuveza::platform
