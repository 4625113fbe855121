/*
 * Fills one constant table with the addresses of the DICOM reading functions, headed by their
 * version, and returns it by reference.
 */
#include "host/dicom/DicomReadingFunctions.h"

namespace vuveza::host {

const DicomReading& DicomReadingTable() {
#define VUVEZA_DICOM_READING_ADDRESS(result, name, parameters) &name,
    static constexpr DicomReading table{HeadOf<DicomReading>(kDicomReadingVersion),
                                        VUVEZA_DICOM_READING(VUVEZA_DICOM_READING_ADDRESS)};
#undef VUVEZA_DICOM_READING_ADDRESS
    return table;
}

} // namespace vuveza::host
