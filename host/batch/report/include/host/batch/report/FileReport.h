// What the work on one file hands the batch: the file's report, and the stages it goes through
// on its way, which name what failed when a worker dies with the file. The job makes both; the
// workers carry them to the supervisor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vuveza::host {

struct FileReport {
    bool ok = true;
    bool written = false; // an image was written
    std::string notes;    // the file's JSON object as a line (--notes, --report), with its newline
    // The lines for standard error, each without its newline: names in them are as they came,
    // so a newline in one is escaped where the line is written, with everything else outside.
    std::vector<std::string> messages;
    std::string modality;    // for --lint and --report
    bool fits = false;       // the overlay shows in the view
    std::string fit;         // for --lint --size: whether it fits, and at which font height
    double milliseconds = 0; // how long the file took, measured by the supervisor
};

// Where the work on a file is; names what failed when the process dies with it. Writing names
// the writer of the image's format.
enum class Stage : std::uint8_t { Reading, Decoding, Overlay, WritingPng, WritingJpeg };
const char* StageName(Stage stage); // "the DICOM reader", ..., "the JPEG writer"
using StageSink = std::function<void(Stage)>;

} // namespace vuveza::host
