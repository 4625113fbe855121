// DICOM reading as the Linux tool has it: the DICOM plugin, opened at the first call that needs
// it, from whichever thread makes it.
#include "DicomReadingSource.h"

#include "host/plugins/Plugins.h"

namespace vuveza::host {

const DicomReading* AcquireDicomReading(std::string* failure) {
    return OpenPlugin<DicomReading>(VUVEZA_DICOM_PLUGIN,
                                    VUVEZA_PLUGIN_ENTRY_NAME(VUVEZA_DICOM_READING_ENTRY),
                                    kDicomReadingVersion, failure);
}

} // namespace vuveza::host
