// libFuzzer target for the Specific Character Set decoder and the display formatting parsers:
// the first input byte picks a character set value, the rest is the value's bytes. Built by
// hand with clang (not part of the presets):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Isrc -Iinclude \
//     fuzz/fuzz_character_sets.cpp src/dicom/TanDicomAnsiToUnicode.cpp src/dicom/ValueToText.cpp \
//     src/dicom/DataSetView.cpp src/dicom/ValueClassIdentity.cpp \
//     src/screen/ValueDisplayFormatting.cpp platform/linux/nls_*.cpp platform/linux/base.cpp \
//     -ldl -o build/fuzz_character_sets && build/fuzz_character_sets -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dicom/TanDicomAnsiToUnicode.h"
#include "dicom/ValueDisplayFormatting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kCharsets[] = {
        "",
        "ISO_IR 100",
        "ISO_IR 192",
        "GB18030",
        "ISO_IR 13",
        "\\ISO 2022 IR 87\\ISO 2022 IR 159",
        "ISO 2022 IR 13\\ISO 2022 IR 87",
        "\\ISO 2022 IR 149",
        "\\ISO 2022 IR 58",
        "ISO 2022 IR 6\\ISO 2022 IR 100\\ISO 2022 IR 126\\ISO 2022 IR 166",
    };
    if (size == 0)
        return 0;
    const std::string charset = kCharsets[data[0] % (sizeof kCharsets / sizeof *kCharsets)];
    // An exact-size copy: any read past the value is a sanitizer report.
    std::vector<std::uint8_t> value(data + 1, data + size);
    const auto delimiters = static_cast<ORN_string_utils::TextDelimiters>(data[0] % 3);
    (void)ORN_string_utils::TanDicomAnsiToUnicode().Decode(
        charset, value.data(), static_cast<int>(value.size()), delimiters);
    const std::string text(value.begin(), value.end());
    (void)ORN_image_impl::FormatDate(text);
    (void)ORN_image_impl::FormatTime(text);
    (void)ORN_image_impl::FormatDateTime(text);
    return 0;
}
