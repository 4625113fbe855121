// Where this program's DICOM reading comes from: linked in (LinkedDicomReading.cpp) or opened as
// the plugin (linux/LoadedDicomReading.cpp). The build links one of the two.
#pragma once

#include "host/seam/DicomReading.h"

#include <string>

namespace vuveza::host {

// The table, not yet set up; null and *failure (why it cannot be had) when there is none.
const DicomReading* AcquireDicomReading(std::string* failure);

} // namespace vuveza::host
