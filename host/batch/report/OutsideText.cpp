/*
 * Makes text of unknown encoding fit for a terminal and for JSON. SequenceLength decides what
 * counts as UTF-8 for both: TerminalText and IsUtf8 walk the text with it, one sequence at a time.
 * PutName adds a base64 copy when IsUtf8 says no, and NameIn prefers that copy, so such a name
 * comes back byte for byte.
 */
#include "host/batch/report/OutsideText.h"

#include <array>
#include <cstdio>

namespace vuveza::host {
namespace {

// The length of the well-formed UTF-8 sequence at the start of text, 0 when there is none.
std::size_t SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms, and
    // leads above 0xF4 would pass U+10FFFF. The text must not be empty.
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // A sequence cut off by the end of the text is malformed too; checking this first keeps
    // byte(i) below within the text.
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    // No overlong forms, surrogates or code points past U+10FFFF.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))
        return 0;
    return length;
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = 0;
        const std::size_t taken = std::min<std::size_t>(3, bytes.size() - i);
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < taken ? static_cast<unsigned char>(bytes[i + k]) : 0);
        // The bytes taken give one character more than their number, and padding fills the rest:
        // the single byte 0xFF makes the group 0xFF0000 and so "/w==".
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= taken ? kBase64[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

std::optional<std::string> FromBase64(std::string_view text) {
    std::array<int, 256> values;
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kBase64[i])] = i;
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        std::size_t padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only as the third or fourth character of the last group; an '='
            // elsewhere has the value -1 and is refused, as is a character after padding.
            const bool pad = c == '=' && i + 4 == text.size() && k >= 2;
            if (!pad && (padding > 0 || values[static_cast<unsigned char>(c)] < 0))
                return std::nullopt;
            padding += pad ? 1 : 0;
            group = group << 6 | (pad ? 0 : values[static_cast<unsigned char>(c)]);
        }
        for (std::size_t k = 0; k < 3 - padding; ++k)
            out += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
    }
    return out;
}

} // namespace

std::string TerminalText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text[0]);
        const std::size_t length = SequenceLength(text);
        if (length == 0) {
            AppendEscape(shown, "\\x%02x", lead);
            // Only one byte is dropped, so a good sequence right after a bad byte still shows as
            // text.
            text.remove_prefix(1);
            continue;
        }
        // The C1 controls are 0xC2 followed by 0x80 to 0x9F, and that second byte equals the code
        // point: 0xC2 0x9B is U+009B.
        if (lead == '\n')
            shown += "\\n";
        else if (lead == '\r')
            shown += "\\r";
        else if (lead == '\t')
            shown += "\\t";
        else if (lead < 0x20 || lead == 0x7F)
            AppendEscape(shown, "\\x%02x", lead);
        else if (lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0)
            AppendEscape(shown, "\\u%04x", static_cast<unsigned char>(text[1]));
        else
            shown.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return shown;
}

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

void PutName(nlohmann::ordered_json& object, const std::string& key, const std::string& name) {
    // The text is dumped with U+FFFD for what is not UTF-8 (the dumps' error handler).
    object[key] = name;
    if (!IsUtf8(name))
        object[key + "Bytes"] = Base64(name);
}

std::optional<std::string> NameIn(const nlohmann::json& object, const std::string& key) {
    // The bytes come first because the readable form may have lost some; if they are not valid
    // base64 the result is nothing, not the readable form.
    if (const auto bytes = object.find(key + "Bytes"); bytes != object.end() && bytes->is_string())
        return FromBase64(bytes->get_ref<const std::string&>());
    if (const auto text = object.find(key); text != object.end() && text->is_string())
        return text->get<std::string>();
    return std::nullopt;
}

} // namespace vuveza::host
