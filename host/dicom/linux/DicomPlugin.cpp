// The DICOM plugin: DICOM reading as the Linux tool opens it (host/seam/DicomReading.h), its one
// export handing out the table. Everything else in it stays its own.
#include "host/dicom/DicomReadingFunctions.h"

VUVEZA_PLUGIN_EXPORT(VUVEZA_DICOM_READING_ENTRY, vuveza::host::DicomReadingTable())
