// The lines of --report, one JSON object a line for each input of a batch, and their reading
// back for --resume. docs/report.md lists the fields.
#pragma once

#include "host/batch/report/FileReport.h"

#include <optional>
#include <string>
#include <string_view>

namespace vuveza::host {

// The line of a file the batch is done with, with its newline: its JSON object (the notes, or
// the error) joined by where its image went after renaming ("output", null for none, "-" for
// standard output), the frame asked for, the modality and how long it took. lost: why its
// output was lost after the file was done (its notes could not be written); the line then
// says "error" with that reason.
std::string ReportLine(const FileReport& report, const std::string& output, int frame,
                       const std::string& lost = {});
// The line of an input not done again because its image exists complete (--skip-existing).
std::string SkippedLine(const std::string& file, const std::string& output);

// What a line says of its input, the names as their bytes were; nothing for a line that is no
// report line.
struct ReportedFile {
    std::string file, output, status;
};
std::optional<ReportedFile> ReadReportLine(std::string_view line);

} // namespace vuveza::host
