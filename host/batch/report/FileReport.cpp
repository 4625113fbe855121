/*
 * Turns a stage into the phrase that names what failed; the two writing stages take theirs from
 * WriterName, by image format.
 */
#include "host/batch/report/FileReport.h"

#include "host/output/ImageWriter.h"

namespace vuveza::host {

const char* StageName(Stage stage) {
    switch (stage) {
    case Stage::Reading:
        return "the DICOM reader";
    case Stage::Decoding:
        return "the image decoder";
    case Stage::Overlay:
        return "the component";
    case Stage::WritingPng:
        return WriterName(ImageFormat::Png);
    case Stage::WritingJpeg:
        return WriterName(ImageFormat::Jpeg);
    }
    // Reached only by a value outside the enumeration.
    return "the worker";
}

} // namespace vuveza::host
