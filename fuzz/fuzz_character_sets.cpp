// The Specific Character Set decoder and the date and time parsers of the display formatting:
// a character set value (known terms, or arbitrary text), a delimiter rule, then the value's
// bytes, copied to a block of exactly their size so any read past them is a sanitizer report.
#include "CharacterSets.h"
#include "dicom/TanDicomAnsiToUnicode.h"
#include "dicom/ValueDisplayFormatting.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ORN_string_utils;
    vuveza::fuzz::FuzzBytes bytes(data, size);
    const std::string characterSet = vuveza::fuzz::CharacterSetValue(bytes);
    const auto delimiters = static_cast<TextDelimiters>(bytes.Pick(3));
    const std::string rest = bytes.Rest();
    const std::vector<std::uint8_t> value(rest.begin(), rest.end());
    (void)TanDicomAnsiToUnicode().Decode(characterSet, value.data(), static_cast<int>(value.size()),
                                         delimiters);
    const auto terms = TanDicomAnsiToUnicode::SplitTerms(characterSet);
    if (!value.empty())
        for (const auto& run : TanDicomAnsiToUnicode::SplitRuns(
                 value.data(), value.data() + value.size() - 1, terms, delimiters))
            (void)TanDicomAnsiToUnicode::DecodeRun(run);
    (void)vuveza::dicom::FormatDate(rest);
    (void)vuveza::dicom::FormatTime(rest);
    (void)vuveza::dicom::FormatDateTime(rest);
    return 0;
}
