// The head of every table of functions one of our libraries hands another at run time: the
// version of the table's declaration and the table's size in bytes. On Linux the DICOM reading
// and DCMTK's parts are plugins opened by the tool (Plugins.h), and a plugin whose head is not
// the tool's own is refused before anything in it is called: a stale plugin beside a newer tool
// costs the files that need it one clear line each, never a call into a table of another shape.
#pragma once

#include <cstdint>

namespace vuveza::host {

struct PluginTableHead {
    std::uint32_t version = 0; // of the table's declaration: changed with any of its entries
    std::uint32_t size = 0;    // sizeof the table
};

// The head of Table as this build declares it.
template <typename Table> constexpr PluginTableHead HeadOf(std::uint32_t version) {
    return {version, static_cast<std::uint32_t>(sizeof(Table))};
}

} // namespace vuveza::host

// A plugin's export: entry() returns table's head, the table's first member.
#define VUVEZA_PLUGIN_EXPORT(entry, table)                                                         \
    extern "C" __attribute__((visibility("default"))) const ::vuveza::host::PluginTableHead*       \
    entry() {                                                                                      \
        return &(table).head;                                                                      \
    }
// The name the tool looks the export up by.
#define VUVEZA_PLUGIN_ENTRY_NAME(entry) VUVEZA_PLUGIN_ENTRY_TEXT(entry)
#define VUVEZA_PLUGIN_ENTRY_TEXT(entry) #entry
