// The plugin with DCMTK's colour images (ToolkitParts.h): the header's static object registers
// them with DicomImage as the plugin loads.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmimage/diregist.h>

extern "C" __attribute__((visibility("default"))) int vuveza_overlay_register_part() {
    return DiRegisterBase::Pointer != nullptr;
}
