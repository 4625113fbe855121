#include "host/cli/OutputNames.h"

#include "platform/text.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>

namespace vuveza::host {
namespace {

namespace fs = std::filesystem;
using platform::PathFromUtf8;
using platform::Utf8FromPath;

// NAME.dcm gives NAME; any other name is kept whole, since DICOM files are often named by
// UIDs full of dots (1.2.840.113619.2.55.3.390) and the last part must not be lost.
std::string BaseName(const fs::path& input) {
    std::string name = Utf8FromPath(input.filename());
    const std::string extension = vuveza::platform::FoldedAscii(Utf8FromPath(input.extension()));
    if (extension == ".dcm" || extension == ".dicom" || extension == ".dic")
        name.resize(name.size() - extension.size());
    if (name.empty() || name == "." || name == "..")
        name = "image";
    return name;
}

} // namespace

std::vector<std::string> OutputNames(const Options& options,
                                     const std::vector<std::string>& below) {
    std::vector<std::string> names(options.files.size());
    if (!options.outputFile.empty()) {
        names.assign(options.files.size(), options.outputFile);
        return names;
    }
    if (options.outputDirectory.empty())
        return names;
    const std::string extension = Extension(options.job.image.format);
    // Names are given in the byte order of the inputs' names, not the list's, so any order of
    // one list gives every file the same name: machines that each do a shard of the list never
    // write one name for two files.
    std::vector<std::size_t> order(options.files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return options.files[a] < options.files[b];
    });
    std::set<std::string> taken;
    // Per name, the number its next repeat tries first: a batch of one name a thousand times
    // costs a thousand tries, not half a million.
    std::map<std::string, int> nextNumber;
    for (const std::size_t i : order) {
        const bool mirrored = i < below.size() && !below[i].empty();
        const fs::path input = PathFromUtf8(mirrored ? below[i] : options.files[i]);
        const fs::path folder = mirrored ? input.parent_path() : fs::path();
        const std::string base = options.files[i] == "-" ? "stdin" : BaseName(input);
        const auto named = [&](const std::string& file) {
            const std::u8string text = (folder / PathFromUtf8(file)).generic_u8string();
            return std::string(text.begin(), text.end());
        };
        std::string name = named(base + extension);
        int& n = nextNumber.try_emplace(name, 2).first->second;
        for (; !taken.insert(name).second; ++n)
            name = named(base + "_" + std::to_string(n) + extension);
        names[i] = Utf8FromPath(PathFromUtf8(options.outputDirectory) / PathFromUtf8(name));
    }
    return names;
}

} // namespace vuveza::host
