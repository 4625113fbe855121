// What the work on one file hands the batch: the file's report, and the stages it goes through
// on its way, which name what failed when a worker dies with the file. The job makes both; the
// workers carry them to the supervisor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vuveza::host {

struct FileReport {
    bool ok = true;
    bool written = false; // an image was written
    std::string notes;    // the JSON line of --notes, with its newline
    std::string message;  // the one line for standard error, with its newline
    std::string modality; // what --lint needs of the file
    bool fits = false;    // the overlay shows in the view
    std::string fit;      // for --lint --size: whether it fits, and at which font height
};

// Where the work on a file is; names what failed when the process dies with it. Writing names
// the writer of the image's format.
enum class Stage : std::uint8_t { Reading, Decoding, Overlay, WritingPng, WritingJpeg };
const char* StageName(Stage stage); // "the DICOM reader", ..., "the JPEG writer"
using StageSink = std::function<void(Stage)>;

} // namespace vuveza::host
