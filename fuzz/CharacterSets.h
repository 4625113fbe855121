// Every Specific Character Set term the decoder knows, and values made of them, for the targets
// that decode text.
#pragma once

#include "FuzzBytes.h"

#include <string>

namespace vuveza::fuzz {

inline constexpr const char* kCharacterSetTerms[] = {
    "",
    "ISO_IR 6",
    "ISO_IR 100",
    "ISO_IR 101",
    "ISO_IR 109",
    "ISO_IR 110",
    "ISO_IR 126",
    "ISO_IR 127",
    "ISO_IR 138",
    "ISO_IR 144",
    "ISO_IR 148",
    "ISO_IR 13",
    "ISO_IR 166",
    "ISO_IR 192",
    "GB18030",
    "GBK",
    "ISO 2022 IR 6",
    "ISO 2022 IR 100",
    "ISO 2022 IR 101",
    "ISO 2022 IR 109",
    "ISO 2022 IR 110",
    "ISO 2022 IR 126",
    "ISO 2022 IR 127",
    "ISO 2022 IR 138",
    "ISO 2022 IR 144",
    "ISO 2022 IR 148",
    "ISO 2022 IR 13",
    "ISO 2022 IR 166",
    "ISO 2022 IR 87",
    "ISO 2022 IR 159",
    "ISO 2022 IR 149",
    "ISO 2022 IR 58",
    "ISO_IR 999",
};

// A Specific Character Set value: one to four known terms joined by "\" (the first may be
// empty), or, when the first choice says so, arbitrary text from the input.
inline std::string CharacterSetValue(FuzzBytes& bytes) {
    const std::uint8_t choice = bytes.Byte();
    if (choice >= 0xF0)
        return bytes.Text(64);
    std::string value = bytes.PickFrom(kCharacterSetTerms);
    for (int more = choice % 4; more > 0; --more) {
        value += '\\';
        value += bytes.PickFrom(kCharacterSetTerms);
    }
    return value;
}

} // namespace vuveza::fuzz
