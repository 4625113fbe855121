/*
 * Turns the command line's names, then those of a --files-from list, into one ordered list of
 * input files. With --recursive a folder is replaced by the files below it. The vectors files and
 * below grow together: below holds a walked file's path relative to its folder and is empty for a
 * file named directly. Trouble during a walk is collected as problems or notices and the rest goes
 * on, while an unreadable list makes the whole call fail.
 */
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

// Forward slashes on both platforms, so the sort in Walk and the relative names do not depend on
// the system's separator.
std::string GenericUtf8(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// A link the walk found: its file, or the line that says why it is skipped.
void AddLink(const fs::path& link, std::vector<std::string>& found, const fs::path& root,
             InputFiles& inputs) {
    std::error_code error;
    const fs::file_status target = fs::status(link, error);
    const std::string name = Utf8FromPath(link);
    if (error == std::errc::too_many_symbolic_link_levels)
        inputs.problems.push_back(name + ": a link that loops, skipped");
    else if (!fs::exists(target))
        inputs.problems.push_back(name + ": a link to nothing, skipped");
    else if (fs::is_directory(target))
        inputs.notices.push_back(name + ": a link to a folder, not followed");
    else if (fs::is_regular_file(target))
        found.push_back(GenericUtf8(link.lexically_relative(root)));
}

void Walk(const std::string& folder, InputFiles& inputs) {
    std::vector<std::string> found;
    std::error_code error;
    const fs::path root = PathFromUtf8(folder);
    fs::recursive_directory_iterator entry(root, error), end;
    // The iterator does not descend into linked folders by default, so a link cannot lead the walk
    // in circles. A failed increment ends the loop through error; kind is separate, so an entry
    // whose type cannot be told is passed over without ending the walk.
    for (; !error && entry != end; entry.increment(error)) {
        std::error_code kind;
        if (entry->is_symlink(kind))
            AddLink(entry->path(), found, root, inputs);
        else if (entry->is_regular_file(kind))
            found.push_back(GenericUtf8(entry->path().lexically_relative(root)));
    }
    // Files found before the failure are still added below.
    if (error)
        inputs.problems.push_back(folder + ": cannot be walked (" + error.message() + ")");
    // Directory order is up to the file system, so the names are sorted by their bytes: "a-b"
    // comes before "a/b", as '-' is the smaller character.
    std::sort(found.begin(), found.end());
    for (auto& relative : found) {
        inputs.files.push_back(Utf8FromPath((root / PathFromUtf8(relative)).make_preferred()));
        inputs.below.push_back(std::move(relative));
    }
}

void Add(const std::string& path, bool recursive, InputFiles& inputs) {
    std::error_code error;
    // "-" means standard input even where a folder has that name.
    if (recursive && path != "-" && fs::is_directory(PathFromUtf8(path), error)) {
        Walk(path, inputs);
        return;
    }
    inputs.files.push_back(path);
    inputs.below.emplace_back();
}

// Why a list cannot be read, in the words of the tool's other lines.
std::string Unreadable(const std::string& list) {
    std::error_code error;
    const fs::file_status status = fs::status(PathFromUtf8(list), error);
    return "--files-from " + list +
           (!fs::exists(status)        ? ": no such file"
            : fs::is_directory(status) ? ": is a directory, not a list of files"
                                       : ": cannot be read");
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
        // Opening a directory can succeed on Linux, so a good stream alone does not prove that
        // there is a list to read.
        if (!named || fs::is_directory(PathFromUtf8(options.filesFrom))) {
            *error = Unreadable(options.filesFrom);
            return false;
        }
    }
    std::istream& list = options.filesFrom == "-" ? standardInput : named;
    const char separator = options.nullSeparated ? '\0' : '\n';
    for (std::string entry; std::getline(list, entry, separator);) {
        // The list is read in binary, so a line ending in CR LF still carries its CR here. In a
        // NUL-separated list a CR belongs to the name and stays.
        if (!options.nullSeparated && !entry.empty() && entry.back() == '\r')
            entry.pop_back();
        if (!entry.empty())
            Add(entry, options.recursive, *inputs);
    }
    // Reaching the end sets eofbit and failbit; badbit means that reading itself broke off, and a
    // shortened list must not pass for the whole one.
    if (list.bad()) {
        *error = "--files-from " + options.filesFrom + ": cannot be read to its end";
        return false;
    }
    return true;
}

} // namespace vuveza::host
