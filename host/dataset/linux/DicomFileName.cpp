/*
 * Builds DCMTK's file name from the path's bytes, with no conversion.
 */
#include "DicomFileName.h"

namespace vuveza::host {

OFFilename DicomFileName(const std::string& path) {
    return OFFilename(path.c_str());
}

} // namespace vuveza::host
