/*
 * Decides which entries of a batch need no work, from the images already on disk and from an
 * earlier report. The answers run parallel to options.files, so outputs must hold one entry per
 * file too. Images found for --skip-existing are marked first; the report then fills in entries
 * still at Done::No and hands back their old lines. A report that does not exist is no error, one
 * that cannot be read is.
 */
#include "host/cli/DoneFiles.h"

#include "host/batch/report/ReportLine.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <fstream>
#include <unordered_map>

namespace vuveza::host {
namespace {

// An entry without an output name has no image to lose, so its report line alone decides.
bool ImageIsThere(const Options& options, const std::string& output) {
    return output.empty() || IsCompleteImage(output, options.job.image.format);
}

} // namespace

bool FindDoneFiles(const Options& options, const std::vector<std::string>& outputs,
                   std::vector<Done>* done, std::vector<std::string>* lines, std::string* error) {
    // Both vectors get their full size before the first return, so a caller can index them by file
    // even when nothing is resumed.
    done->assign(options.files.size(), Done::No);
    lines->assign(options.files.size(), std::string());
    if (options.skipExisting)
        for (std::size_t i = 0; i < options.files.size(); ++i)
            if (!outputs[i].empty() && IsCompleteImage(outputs[i], options.job.image.format))
                (*done)[i] = Done::ImageExists;
    if (options.resume.empty())
        return true;
    const auto path = platform::PathFromUtf8(options.resume);
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return true;
    std::ifstream report(path, std::ios::binary);
    // A directory may open as a stream on Linux and fail at the first read, so it is asked for
    // separately.
    if (!report || std::filesystem::is_directory(path, missing)) {
        *error = "--resume " + options.resume + ": cannot be read";
        return false;
    }
    // Only the lines of this batch's entries are kept, each found by its file and its output
    // (a list may name one file twice, with two outputs); an entry's last line holds.
    const auto key = [](const std::string& file, const std::string& output) {
        return file + '\0' + output; // NUL is in no name
    };
    std::unordered_map<std::string, std::size_t> entries;
    for (std::size_t i = 0; i < options.files.size(); ++i)
        entries.emplace(key(options.files[i], outputs[i]), i);
    std::unordered_map<std::size_t, std::pair<std::string, std::string>> latest; // status, line
    for (std::string line; std::getline(report, line);)
        if (auto reported = ReadReportLine(line))
            if (const auto entry = entries.find(key(reported->file, reported->output));
                entry != entries.end())
                latest.insert_or_assign(entry->second,
                                        std::pair(std::move(reported->status), line + "\n"));
    // Judged after the whole report is read: an "ok" followed by a later failure for the same
    // entry leaves it to be done again.
    for (auto& [index, reported] : latest)
        if ((*done)[index] == Done::No && (reported.first == "ok" || reported.first == "skipped") &&
            ImageIsThere(options, outputs[index])) {
            (*done)[index] = Done::Reported;
            (*lines)[index] = std::move(reported.second);
        }
    return true;
}

} // namespace vuveza::host
