// UTF-8 (the command line, JSON, file names) to and from UTF-16 (the component's text).
// Malformed input becomes U+FFFD rather than an error: a name is still shown.
#pragma once

#include <string>
#include <string_view>

namespace vuveza::overlay {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace vuveza::overlay
