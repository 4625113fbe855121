/*
 * Picks the output path for each input, by index: the one named file, a distinct PNG name in the
 * output directory, or an empty string when neither is set.
 */
#include "OutputNames.h"

#include <filesystem>
#include <set>

namespace vuveza::overlay {

std::vector<std::string> OutputNames(const Options& options) {
    std::vector<std::string> names(options.files.size());
    if (!options.outputFile.empty()) {
        names.assign(options.files.size(), options.outputFile);
        return names;
    }
    if (options.outputDirectory.empty())
        return names;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < options.files.size(); ++i) {
        const std::filesystem::path input(options.files[i]);
        // Only the last extension goes: 1.2.3 becomes 1.2.
        std::string stem = input.stem().string();
        if (stem.empty() || stem == "." || stem == "..")
            stem = "image";
        std::string name = stem + ".png";
        // insert fails on a taken name, so three inputs called scan.dcm give scan.png, scan_2.png
        // and scan_3.png.
        for (int n = 2; !taken.insert(name).second; ++n)
            name = stem + "_" + std::to_string(n) + ".png";
        names[i] = (std::filesystem::path(options.outputDirectory) / name).string();
    }
    return names;
}

} // namespace vuveza::overlay
