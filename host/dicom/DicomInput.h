// One input file as the tool reads it: the checks that turn a bad path into a clear reason, the
// host data set the component reads, and the few attributes the viewer notes and the view size
// need, taken from the DCMTK data set the host data set was built from.
#pragma once

#include "ImageMemory.h"
#include "host/dataset/HostDataSetBuilder.h"

#include <memory>
#include <optional>
#include <string>

class DcmDataset;

namespace vuveza::overlay {

struct DicomInput {
    std::string path;
    std::unique_ptr<vuveza::host::HostDataSet> hostData;
    DcmDataset* dataset = nullptr; // owned by hostData
    bool hasPixelData = false;
    int columns = 0, rows = 0; // 0 when the file has no image
    long frames = 0;
    ImageGeometry geometry; // what the pixel data declares and holds
    // The height of one pixel over its width, from Pixel Spacing (row spacing over column
    // spacing), else Pixel Aspect Ratio (vertical over horizontal); 1 when neither gives a
    // ratio between 1/100 and 100.
    double pixelAspect = 1.0;
    std::optional<double> windowCenter, windowWidth; // the frame's first window
    std::string windowExplanation;
    // The frame's rescale when only its functional groups give one, which DCMTK's image
    // reader does not look for there.
    struct Rescale {
        double slope = 1, intercept = 0;
    };
    std::optional<Rescale> frameRescale;
    std::string modality;
};

// Reads the file with the values of `frame` (from 1); nothing and the reason ("no such file",
// "not a DICOM file (...)", ...) when it cannot.
std::optional<DicomInput> ReadDicom(const std::string& path, std::string* reason, long frame = 1);

// DCMTK's one-time set-up for a batch: its logger silenced (the tool reports one line per file),
// its RLE decoder registered and its data dictionary made, which would otherwise happen at the
// first file of every worker. Only while the process has one thread (SteerDataDictionary). With
// DicomToolkitReady::AtFirstUse DCMTK is made ready (on Linux also loaded: DicomToolkit.h) by
// LoadDicomToolkit or the first ReadDicom instead, on whichever thread runs it: a lone worker
// does it beside its warm-up, a supervisor beside its own before it forks. The JPEG and JPEG-LS
// decoders and the colour images come at the first frame that needs them (ToolkitParts.h).
enum class DicomToolkitReady { Now, AtFirstUse };
void PrepareDicomToolkit(DicomToolkitReady ready = DicomToolkitReady::Now);

// Makes DCMTK ready now, after PrepareDicomToolkit(DicomToolkitReady::AtFirstUse); from any
// thread. Later calls, and ReadDicom after it, cost nothing more.
void LoadDicomToolkit();

} // namespace vuveza::overlay
