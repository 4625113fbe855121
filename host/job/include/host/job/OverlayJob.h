// One file of a batch, from the DICOM file to its notes and its image: read, render, build the host
// data set, drive an Info object as a viewer does, draw its display notes over the picture.
#pragma once

#include "host/batch/report/FileReport.h"
#include "host/job/Component.h"
#include "host/job/JobSettings.h"
#include "host/job/ViewSurface.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vuveza::host {

// The report of a file that could not be used: the line for standard error and, with notes
// (for --notes or --report), its JSON object with the status (the component's status text, or
// "error").
FileReport FailedFile(const std::string& file, const std::string& reason, bool notes,
                      const std::string& status = "error");

class OverlayJob {
public:
    // ini must name a readable file; component and settings outlive the job. With warmUpBeside,
    // for a component nobody warmed up, the first file's reading and decoding run beside the
    // component's warm-up (Component::WarmUp) on a second thread, instead of after it.
    OverlayJob(const JobSettings& settings, const Component& component, std::string ini,
               bool warmUpBeside = false);

    // output: where the image goes, empty when none is asked for. enter hears of every stage
    // before it begins. source: where the file is read from, when not from file (its name in
    // the report and the notes).
    FileReport Process(const std::string& file, const std::string& output, const StageSink& enter,
                       const std::string& source = {});

private:
    const JobSettings& settings_;
    const Component& component_;
    std::string ini_;
    // The configuration's digits for the WC and WW texts of --notes (read only for notes).
    std::optional<std::int32_t> windowDigits_;
    bool warmUpBeside_;
    // What a worker keeps from file to file, as a viewer keeps its window: one Info object,
    // initialised again for every image, and the surface its pictures are drawn on. Each worker
    // is a process of its own, so neither is shared.
    ComRef<ORN_image_com::IVisualDicomInfoEx1> info_;
    ViewSurface surface_;
};

} // namespace vuveza::host
