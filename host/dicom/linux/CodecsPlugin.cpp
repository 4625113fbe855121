// The plugin with DCMTK's JPEG and JPEG-LS decoders (DcmtkParts.h).
#include "host/dicom/DcmtkPartPlugin.h"
#include "host/dicom/DcmtkParts.h"

namespace {

constexpr vuveza::overlay::DcmtkPartPlugin kCodecs{
    vuveza::overlay::HeadOf<vuveza::overlay::DcmtkPartPlugin>(vuveza::overlay::kDcmtkPartVersion),
    [] {
        vuveza::overlay::RegisterDcmtkCodecs();
        return true;
    }};

} // namespace

VUVEZA_PLUGIN_EXPORT(VUVEZA_DCMTK_PART_ENTRY, kCodecs)
