#include "ToolkitParts.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>

namespace vuveza::overlay {
namespace {

// The folder the tool's own libraries were loaded from (installed, or in the build tree): the
// folder of libvuveza_platform.so, which every program of ours links.
std::filesystem::path LibraryFolder() {
    void* platform = dlopen(VUVEZA_PLATFORM_LIBRARY, RTLD_LAZY | RTLD_NOLOAD);
    if (platform == nullptr)
        return {};
    link_map* map = nullptr;
    const bool found = dlinfo(platform, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr;
    std::filesystem::path folder = found ? std::filesystem::path(map->l_name).parent_path() : "";
    dlclose(platform);
    return folder;
}

// Opens a plugin and lets it register what it holds; empty, or why it cannot be used. A plugin
// stays open for the rest of the process: DCMTK keeps what it registered.
std::string OpenPlugin(const char* file) {
    const std::filesystem::path path = LibraryFolder() / file;
    void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr)
        return dlerror();
    const auto registerPart =
        reinterpret_cast<int (*)()>(dlsym(plugin, "vuveza_overlay_register_part"));
    if (registerPart == nullptr) {
        dlclose(plugin);
        return path.string() + " is not a plugin of this tool";
    }
    if (registerPart() == 0)
        return path.string() + " registered nothing";
    return {};
}

} // namespace

bool RequireToolkitPart(ToolkitPart part, std::string* reason) {
    // Each is opened at most once a process; a worker forked after its supervisor opened one
    // has it too.
    const std::string& failure = [&]() -> const std::string& {
        if (part == ToolkitPart::Colour) {
            static const std::string colour = OpenPlugin(VUVEZA_COLOUR_PLUGIN);
            return colour;
        }
        static const std::string codecs = OpenPlugin(VUVEZA_CODECS_PLUGIN);
        return codecs;
    }();
    if (failure.empty())
        return true;
    *reason =
        (part == ToolkitPart::Colour ? "DCMTK's colour images cannot be loaded ("
                                     : "DCMTK's JPEG and JPEG-LS decoders cannot be loaded (") +
        failure + ")";
    return false;
}

} // namespace vuveza::overlay
