// GUID <-> registry text, written once for both targets.
#include "platform/win32.h"

#include "platform/hex_digit.h"

#include <cstdio>

namespace vuveza::platform {

// Turns a GUID into braced registry text and back. GuidToText prints the first three fields as
// numbers and the last eight bytes in order. TextToGuid checks the length, braces and dash
// positions, gathers the digit pairs as bytes and rebuilds the fields by shifting, so the result
// does not depend on the machine's byte order.
std::string GuidToText(const GUID& guid) {
    // 38 characters plus the terminator.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

std::optional<GUID> TextToGuid(const std::string& text) {
    // Positions of the dashes and braces in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return std::nullopt;
    std::uint8_t bytes[16];
    int byte = 0;
    for (std::size_t i = 1; i < 37;) {
        if (text[i] == '-') {
            ++i;
            continue;
        }
        // i + 1 is at most 37, the closing brace, so this read stays inside the text.
        const int high = HexDigitValue(text[i]), low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    GUID guid;
    // "{12345678-" yields the bytes 0x12, 0x34, 0x56, 0x78 and so Data1 = 0x12345678.
    guid.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                 (std::uint32_t{bytes[2]} << 8) | bytes[3];
    guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = bytes[8 + i];
    return guid;
}

} // namespace vuveza::platform
