// The plugin with DCMTK's JPEG and JPEG-LS decoders (ToolkitParts.h).
#include "ToolkitParts.h"

extern "C" __attribute__((visibility("default"))) int vuveza_overlay_register_part() {
    vuveza::overlay::RegisterToolkitCodecs();
    return 1;
}
