// The plugin with DCMTK's colour images (DcmtkParts.h): the header's static object registers
// them with DicomImage as the plugin loads.
#include "host/dicom/DcmtkPartPlugin.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmimage/diregist.h>

namespace {

constexpr vuveza::host::DcmtkPartPlugin kColour{
    vuveza::host::HeadOf<vuveza::host::DcmtkPartPlugin>(vuveza::host::kDcmtkPartVersion),
    [] { return DiRegisterBase::Pointer != nullptr; }};

} // namespace

VUVEZA_PLUGIN_EXPORT(VUVEZA_DCMTK_PART_ENTRY, kColour)
