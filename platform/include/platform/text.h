// The small text helpers every layer shares: ASCII letter case, trimming, UTF-8 / UTF-16 /
// UTF-32, the two-call MultiByteToWideChar conversion, and the user's decimal separator. Case
// folding is ASCII only, never the C library's locale: configuration names and face names compare
// the same whatever locale a host has set.
#pragma once

#include "platform/win32.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace vuveza::platform {

constexpr char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string FoldedAscii(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
    return folded;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

constexpr char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Orders names as the Windows registry does: by their bytes with the letters in upper case, so
// "_" sorts after every letter.
constexpr bool LessIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(UpperAscii(x)) <
               static_cast<unsigned char>(UpperAscii(y));
    });
}

// Without the bytes of code 32 or below (blanks and control characters) at both ends.
constexpr std::string_view TrimControlsAndBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

// Malformed input (a bad UTF-8 sequence, a lone surrogate) becomes U+FFFD rather than an
// error: a name is still shown.
VUVEZA_PLATFORM_API std::u16string Utf8ToUtf16(std::string_view text);
VUVEZA_PLATFORM_API std::string Utf16ToUtf8(std::u16string_view text);
VUVEZA_PLATFORM_API std::u32string Utf16ToUtf32(std::u16string_view text);
// Whether every byte belongs to a well-formed UTF-8 character, but for one the text ends inside
// (a value its writer cut at a byte count).
VUVEZA_PLATFORM_API bool IsUtf8Text(std::string_view text);

// MultiByteToWideChar's two calls (measure, convert) for a whole text. Nothing when the code
// page refuses it, with GetLastError() saying why; an empty text is an empty result.
VUVEZA_PLATFORM_API std::optional<std::u16string> MultiByteToUtf16(UINT codePage,
                                                                   std::string_view bytes);

// The decimal separator of the user's regional settings, read at each call (they may change
// while a viewer runs); "." when the settings give none.
VUVEZA_PLATFORM_API std::u16string UserDecimalSeparator();

} // namespace vuveza::platform
