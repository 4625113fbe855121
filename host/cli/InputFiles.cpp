#include "host/cli/InputFiles.h"

#include "platform/utf8_path.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vuveza::host {
namespace {

namespace fs = std::filesystem;
using platform::PathFromUtf8;
using platform::Utf8FromPath;

std::string GenericUtf8(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

void Walk(const std::string& folder, InputFiles& inputs) {
    std::vector<std::string> found;
    std::error_code error;
    const fs::path root = PathFromUtf8(folder);
    fs::recursive_directory_iterator entry(root, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        std::error_code kind;
        if (entry->is_regular_file(kind))
            found.push_back(GenericUtf8(entry->path().lexically_relative(root)));
    }
    if (error)
        inputs.problems.push_back(folder + ": cannot be walked (" + error.message() + ")");
    std::sort(found.begin(), found.end());
    for (auto& relative : found) {
        inputs.files.push_back(Utf8FromPath((root / PathFromUtf8(relative)).make_preferred()));
        inputs.below.push_back(std::move(relative));
    }
}

void Add(const std::string& path, bool recursive, InputFiles& inputs) {
    std::error_code error;
    if (recursive && fs::is_directory(PathFromUtf8(path), error)) {
        Walk(path, inputs);
        return;
    }
    inputs.files.push_back(path);
    inputs.below.emplace_back();
}

} // namespace

bool CollectInputFiles(const Options& options, std::istream& standardInput, InputFiles* inputs,
                       std::string* error) {
    *inputs = {};
    for (const auto& file : options.files)
        Add(file, options.recursive, *inputs);
    if (options.filesFrom.empty())
        return true;
    std::ifstream named;
    if (options.filesFrom != "-") {
        named.open(PathFromUtf8(options.filesFrom), std::ios::binary);
        if (!named || fs::is_directory(PathFromUtf8(options.filesFrom))) {
            *error = "--files-from " + options.filesFrom + ": cannot be read";
            return false;
        }
    }
    std::istream& list = options.filesFrom == "-" ? standardInput : named;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            Add(line, options.recursive, *inputs);
    }
    return true;
}

} // namespace vuveza::host
