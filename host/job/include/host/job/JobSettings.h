// What the job is asked to do with each file of a batch: the part of the command line that
// concerns one file.
#pragma once

#include "host/image/ImageScaler.h"
#include "host/output/ImageWriter.h"

#include <optional>
#include <string>

namespace vuveza::host {

struct JobSettings {
    bool notes = false;               // the file's JSON object for standard output (--notes)
    bool record = false;              // the file's JSON object for the report (--report)
    int frame = 1;                    // 1-based, as DICOM counts frames
    std::optional<int> width, height; // the view; nothing: one made for the image
    int margin = 4;                   // pixels between the view's edges and the overlay's rectangle
    std::optional<double> zoom;
    std::optional<double> windowCenter, windowWidth;
    std::optional<std::string> presentationState, voi;
    long maxImageMb = 1024;                     // memory one file's image may take
    FilterRequest filter = FilterRequest::Auto; // how the picture is resampled (--filter)
    ImageSettings image;                        // how the image is written, when one is asked for
};

} // namespace vuveza::host
