#include "ToolFiles.h"

#include "HostSystem.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <system_error>

#ifndef VUVEZA_BIN_TO_LIB
#define VUVEZA_BIN_TO_LIB "../lib"
#endif
#ifndef VUVEZA_BUILT_BIN_TO_LIB
#define VUVEZA_BUILT_BIN_TO_LIB "../lib"
#endif
#ifndef VUVEZA_BIN_TO_DATA
#define VUVEZA_BIN_TO_DATA "../share/vuveza"
#endif
#ifndef VUVEZA_COMPONENT_FILE
#define VUVEZA_COMPONENT_FILE "libvuveza_info.so"
#endif

namespace vuveza::host {
namespace {

// A file beside the running tool: TOOL_DIR/installed/name if that exists, else
// TOOL_DIR/built/name (the build tree's layout).
std::string BesideTool(const std::string& installed, const std::string& built,
                       const std::string& name) {
    const std::string tool = host_system::ExecutableDirectory();
    if (tool.empty())
        return name; // left to the loader's or the reader's own search
    const std::filesystem::path directory = platform::PathFromUtf8(tool);
    const auto first = (directory / installed / name).lexically_normal();
    std::error_code error;
    if (std::filesystem::exists(first, error))
        return platform::Utf8FromPath(first);
    return platform::Utf8FromPath((directory / built / name).lexically_normal());
}

} // namespace

std::string DefaultIni() {
    return BesideTool(VUVEZA_BIN_TO_DATA, "../share/vuveza", "default.ini");
}

std::string LibraryBesideTool() {
    return BesideTool(VUVEZA_BIN_TO_LIB, VUVEZA_BUILT_BIN_TO_LIB, VUVEZA_COMPONENT_FILE);
}

} // namespace vuveza::host
