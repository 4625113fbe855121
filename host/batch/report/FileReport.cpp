#include "host/batch/report/FileReport.h"

namespace vuveza::overlay {

const char* StageName(Stage stage) {
    switch (stage) {
    case Stage::Reading:
        return "the DICOM reader";
    case Stage::Decoding:
        return "the image decoder";
    case Stage::Overlay:
        return "the component";
    case Stage::Writing:
        return "the PNG writer";
    }
    return "the worker";
}

} // namespace vuveza::overlay
