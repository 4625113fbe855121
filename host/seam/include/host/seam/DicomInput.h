// One input file as DICOM reading hands it to the core: the host data set the component reads,
// and the few attributes the viewer notes and the view size need, taken from the DCMTK data set
// the host data set was built from (which only DICOM reading looks into). And the window a
// picture is drawn with.
#pragma once

#include "host/dataset/HostDataSetBuilder.h"
#include "host/image/ImageMemory.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DcmDataset;

namespace vuveza::host {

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
    // Whether the pixels are labels rather than intensities: a segmentation (by its SOP class,
    // the label maps with a palette among them, or by Modality SEG), or one bit a pixel.
    bool labelMap = false;
    // What reading assumed where the file leaves something out, as a reader that tolerates it
    // does, a line each ("has no Samples per Pixel: 1 assumed, as MONOCHROME2 has").
    std::vector<std::string> assumed;
};

struct Window {
    double center = 0, width = 0;
};

struct WindowRequest {
    std::optional<double> center, width; // from the command line; each overrides the file's
};

} // namespace vuveza::host
