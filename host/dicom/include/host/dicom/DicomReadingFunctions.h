// DICOM reading's side of the seam (host/seam/DicomReading.h): each operation of the table as a
// function of its own, which the tests and the benchmarks also call directly, and the table of
// them that the seam hands the core.
#pragma once

#include "host/seam/DicomReading.h"

namespace vuveza::host {

#define VUVEZA_DICOM_READING_FUNCTION(result, name, parameters) result name parameters;
VUVEZA_DICOM_READING(VUVEZA_DICOM_READING_FUNCTION)
#undef VUVEZA_DICOM_READING_FUNCTION

// The functions above with this build's head.
const DicomReading& DicomReadingTable();

} // namespace vuveza::host
