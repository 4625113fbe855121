// The Windows tool links DCMTK whole: its colour images are registered as the program starts
// (the header's static object), its JPEG and JPEG-LS decoders at the first frame that needs them.
#include "ToolkitParts.h"

#include <dcmtk/dcmimage/diregist.h>

namespace vuveza::overlay {

bool RequireToolkitPart(ToolkitPart part, std::string*) {
    if (part == ToolkitPart::Codecs) {
        static const bool registered = (RegisterToolkitCodecs(), true);
        return registered;
    }
    return true;
}

} // namespace vuveza::overlay
