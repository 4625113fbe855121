/*
 * Finds plugins beside the platform library and opens them for their function tables.
 * OpenPluginTable builds the path, loads the library, calls its named export and compares the
 * returned head with the expected one. The table is handed out only if version and size both
 * match; otherwise the caller gets null and a reason.
 */
#include "host/plugins/Plugins.h"

#include <dlfcn.h>
#include <link.h>

namespace vuveza::host {

namespace {

std::filesystem::path LibraryFolder() {
    // RTLD_NOLOAD yields a handle only if the library is already loaded, so this finds the copy in
    // use.
    void* platform = dlopen(VUVEZA_PLATFORM_LIBRARY, RTLD_LAZY | RTLD_NOLOAD);
    if (platform == nullptr)
        return {};
    link_map* map = nullptr;
    const bool found = dlinfo(platform, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr;
    // The folder is copied out of the link map before dlclose gives up the handle.
    std::filesystem::path folder = found ? std::filesystem::path(map->l_name).parent_path() : "";
    dlclose(platform);
    return folder;
}

std::string Described(const PluginTableHead& head) {
    return "version " + std::to_string(head.version) + " (" + std::to_string(head.size) + " bytes)";
}

} // namespace

std::filesystem::path PluginPath(const char* file) {
    return LibraryFolder() / file;
}

const PluginTableHead* OpenPluginTable(const char* file, const char* entry,
                                       const PluginTableHead& expected, std::string* failure) {
    const std::filesystem::path path = PluginPath(file);
    // RTLD_NOW makes unresolved symbols fail here, with a dlerror text, instead of at a later
    // call.
    void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        *failure = dlerror();
        return nullptr;
    }
    void* address = dlsym(plugin, entry);
    if (address == nullptr) {
        dlclose(plugin);
        *failure = path.string() + " is not a plugin of this tool";
        return nullptr;
    }
    const PluginTableHead* head = reinterpret_cast<const PluginTableHead* (*)()>(address)();
    // A refused plugin of ours stays open too: its load may have registered something of its own
    // with DCMTK (the colour plugin does), which must not point into a closed library.
    if (head->version != expected.version || head->size != expected.size) {
        *failure = path.string() + " is " + Described(*head) + " of the plugin; this tool needs " +
                   Described(expected);
        return nullptr;
    }
    return head;
}

} // namespace vuveza::host
