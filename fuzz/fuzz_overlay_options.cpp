// The reference host's command line and --lint: the input is arguments separated by NUL bytes,
// then, after two NULs, the text of an INI file that --lint explains for a choice of modalities.
#include "host/cli/Options.h"
#include "host/dicom/DicomReadingFunctions.h"
#include "vuveza/IniFile.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(std::string(2, '\0'));
    const std::string line = input.substr(0, split);
    const std::string ini = split == std::string::npos ? std::string() : input.substr(split + 2);

    std::vector<std::string> arguments;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t end = std::min(line.find('\0', start), line.size());
        arguments.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    const auto parsed = vuveza::host::ParseOptions(arguments);
    if (parsed.error.empty() && parsed.options.help)
        (void)vuveza::host::HelpText();

    // The modalities: none (every one the file names), or the file arguments as Modality values.
    std::vector<std::string> modalities;
    if (!parsed.options.files.empty() && parsed.options.files.front() != "*")
        modalities = parsed.options.files;
    const auto report = vuveza::host::LintConfiguration(vuveza::config::IniFile::Parse(ini),
                                                        "fuzz.ini", modalities);
    (void)report;
    return 0;
}
