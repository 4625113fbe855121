#include "host/dicom/DcmtkParts.h"

#include <dcmtk/dcmjpeg/djdecode.h>

#include <cstdlib>

namespace vuveza::host {

// Called once a process. The exit handler, added after DCMTK's libraries loaded, runs before
// their own destructors.
void RegisterDcmtkCodecs() {
    DJDecoderRegistration::registerCodecs();
    std::atexit([] { DJDecoderRegistration::cleanup(); });
}

} // namespace vuveza::host
