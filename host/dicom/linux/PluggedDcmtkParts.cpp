#include "host/dicom/DcmtkParts.h"

#include "host/dicom/DcmtkPartPlugin.h"
#include "host/plugins/Plugins.h"

namespace vuveza::host {
namespace {

// Opens a plugin and lets it register what it holds; empty, or why it cannot be used. DCMTK
// keeps what it registered.
std::string OpenPart(const char* file) {
    std::string failure;
    const auto* part = OpenPlugin<DcmtkPartPlugin>(
        file, VUVEZA_PLUGIN_ENTRY_NAME(VUVEZA_DCMTK_PART_ENTRY), kDcmtkPartVersion, &failure);
    if (part == nullptr)
        return failure;
    if (!part->registerPart())
        return PluginPath(file).string() + " registered nothing";
    return {};
}

} // namespace

bool RequireDcmtkPart(DcmtkPart part, std::string* reason) {
    // Each is opened at most once a process; a worker forked after its supervisor opened one
    // has it too.
    const std::string& failure = [&]() -> const std::string& {
        if (part == DcmtkPart::Colour) {
            static const std::string colour = OpenPart(VUVEZA_COLOUR_PLUGIN);
            return colour;
        }
        static const std::string codecs = OpenPart(VUVEZA_CODECS_PLUGIN);
        return codecs;
    }();
    if (failure.empty())
        return true;
    *reason = (part == DcmtkPart::Colour ? "DCMTK's colour images cannot be loaded ("
                                         : "DCMTK's JPEG decoders cannot be loaded (") +
              failure + ")";
    return false;
}

} // namespace vuveza::host
