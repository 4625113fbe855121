// DICOM reading linked into the program: the tests, the benchmarks and the Windows tool.
#include "DicomReadingSource.h"

#include "host/dicom/DicomReadingFunctions.h"

namespace vuveza::host {

const DicomReading* AcquireDicomReading(std::string*) {
    return &DicomReadingTable();
}

} // namespace vuveza::host
