// One file of a batch, from the DICOM file to its notes and its PNG: read, render, build the host
// data set, drive an Info object as a viewer does, draw its display notes over the picture.
#pragma once

#include "Component.h"
#include "Options.h"
#include "OverlayDrawing.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vuveza::overlay {

struct FileReport {
    bool ok = true;
    bool written = false; // a PNG was written
    std::string notes;    // the JSON line of --notes, with its newline
    std::string message;  // the one line for standard error, with its newline
    std::string modality; // what --lint needs of the file
    bool fits = false;    // the overlay shows in the view
    std::string fit;      // for --lint --size: whether it fits, and at which font height
};

// Where the work on a file is; names what failed when the process dies with it.
enum class Stage : std::uint8_t { Reading, Decoding, Overlay, Writing };
const char* StageName(Stage stage); // "the DICOM reader", ...
using StageSink = std::function<void(Stage)>;

// The report of a file that could not be used: the line for standard error and, with notes
// (--notes), its JSON object with the status (the component's status text, or "error").
FileReport FailedFile(const std::string& file, const std::string& reason, bool notes,
                      const std::string& status = "error");

class OverlayJob {
public:
    // ini must name a readable file; component and options outlive the job. With warmUpBeside,
    // for a component nobody warmed up, the first file's reading and decoding run beside the
    // component's warm-up (Component::WarmUp) on a second thread, instead of after it.
    OverlayJob(const Options& options, const Component& component, std::string ini,
               bool warmUpBeside = false);

    // output: where the PNG goes, empty when none is asked for. enter hears of every stage
    // before it begins.
    FileReport Process(const std::string& file, const std::string& output, const StageSink& enter);

private:
    const Options& options_;
    const Component& component_;
    std::string ini_;
    bool warmUpBeside_;
    // What a worker keeps from file to file, as a viewer keeps its window: one Info object,
    // initialised again for every image, and the surface its pictures are drawn on. Each worker
    // is a process of its own, so neither is shared.
    ComRef<ORN_image_com::IVisualDicomInfoEx1> info_;
    ViewSurface surface_;
};

} // namespace vuveza::overlay
