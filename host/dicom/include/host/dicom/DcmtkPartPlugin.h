// The table each plugin with a part of DCMTK hands the tool (DcmtkParts.h): the colour plugin
// and the codecs plugin export the same entry.
#pragma once

#include "host/plugins/PluginTable.h"

#include <cstdint>

#define VUVEZA_DCMTK_PART_ENTRY vuveza_overlay_dcmtk_part

namespace vuveza::host {

// Changed with the table below.
inline constexpr std::uint32_t kDcmtkPartVersion = 1;

struct DcmtkPartPlugin {
    PluginTableHead head;
    // Registers what the plugin holds with DCMTK, which keeps it; false when there was nothing.
    bool (*registerPart)();
};

} // namespace vuveza::host
