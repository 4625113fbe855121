#include "host/dicom/DcmtkParts.h"

#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>

#include <cstdlib>

namespace vuveza::host {

// Called once a process. The exit handler, added after DCMTK's libraries loaded, runs before
// their own destructors.
void RegisterDcmtkCodecs() {
    DJDecoderRegistration::registerCodecs();
    DJLSDecoderRegistration::registerCodecs();
    std::atexit([] {
        DJLSDecoderRegistration::cleanup();
        DJDecoderRegistration::cleanup();
    });
}

} // namespace vuveza::host
