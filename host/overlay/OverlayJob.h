// One file of a batch, from the DICOM file to its notes and its PNG: read, render, build the host
// data set, drive an Info object as a viewer does, draw its display notes over the picture.
#pragma once

#include "Component.h"
#include "Options.h"

#include <string>

namespace vuveza::overlay {

struct FileReport {
    bool ok = true;
    bool written = false; // a PNG was written
    std::string notes;    // the JSON line of --notes, with its newline
    std::string message;  // the one line for standard error, with its newline
};

class OverlayJob {
public:
    // ini must name a readable file; component and options outlive the job.
    OverlayJob(const Options& options, const Component& component, std::string ini);

    // output: where the PNG goes, empty when none is asked for.
    FileReport Process(const std::string& file, const std::string& output) const;

private:
    const Options& options_;
    const Component& component_;
    std::string ini_;
};

} // namespace vuveza::overlay
