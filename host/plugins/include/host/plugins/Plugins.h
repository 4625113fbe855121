// The tool's plugins: shared objects of ours beside its own libraries, each opened for the table
// of functions it exports (PluginTable.h).
#pragma once

#include "host/plugins/PluginTable.h"

#include <filesystem>
#include <string>

namespace vuveza::host {

// Where plugin `file` is: in the folder the tool's own libraries were loaded from (installed, or
// in the build tree: the folder of libvuveza_platform.so, which every program of ours links).
std::filesystem::path PluginPath(const char* file);

// Opens the plugin at PluginPath(file) and returns the table its export `entry` hands out when
// the table's head is `expected`. Null, and in *failure why ("<path>: cannot open shared object
// file: ...", "<path> is not a plugin of this tool", "<path> is version 2 of the plugin (80
// bytes); this tool needs version 1 (72 bytes)"), when it cannot. A plugin stays open for the
// rest of the process.
const PluginTableHead* OpenPluginTable(const char* file, const char* entry,
                                       const PluginTableHead& expected, std::string* failure);

// The same for a Table that begins with its head.
template <typename Table>
const Table* OpenPlugin(const char* file, const char* entry, std::uint32_t version,
                        std::string* failure) {
    return reinterpret_cast<const Table*>(
        OpenPluginTable(file, entry, HeadOf<Table>(version), failure));
}

} // namespace vuveza::host
