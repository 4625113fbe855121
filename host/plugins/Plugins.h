// The tool's plugins: shared objects of ours beside its own libraries, each opened for one
// function it exports.
#pragma once

#include <filesystem>
#include <string>

namespace vuveza::overlay {

// Where plugin `file` is: in the folder the tool's own libraries were loaded from (installed, or
// in the build tree: the folder of libvuveza_platform.so, which every program of ours links).
std::filesystem::path PluginPath(const char* file);

// Opens the plugin at PluginPath(file) and returns the address of its export `entry`. Null, and
// in *failure why ("<path>: cannot open shared object file: ...", "<path> is not a plugin of this
// tool"), when it cannot. A plugin stays open for the rest of the process.
void* OpenPlugin(const char* file, const char* entry, std::string* failure);

} // namespace vuveza::overlay
