// The plugin with DCMTK's JPEG decoders (DcmtkParts.h).
#include "host/dicom/DcmtkPartPlugin.h"
#include "host/dicom/DcmtkParts.h"

namespace {

constexpr vuveza::host::DcmtkPartPlugin kCodecs{
    vuveza::host::HeadOf<vuveza::host::DcmtkPartPlugin>(vuveza::host::kDcmtkPartVersion), [] {
        vuveza::host::RegisterDcmtkCodecs();
        return true;
    }};

} // namespace

VUVEZA_PLUGIN_EXPORT(VUVEZA_DCMTK_PART_ENTRY, kCodecs)
