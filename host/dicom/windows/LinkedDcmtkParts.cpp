// The Windows tool links DCMTK whole: its colour images are registered as the program starts
// (the header's static object), its JPEG decoders at the first frame that needs them.
#include "host/dicom/DcmtkParts.h"

#include <dcmtk/dcmimage/diregist.h>

namespace vuveza::host {

bool RequireDcmtkPart(DcmtkPart part, std::string*) {
    if (part == DcmtkPart::Codecs) {
        static const bool registered = (RegisterDcmtkCodecs(), true);
        return registered;
    }
    return true;
}

} // namespace vuveza::host
