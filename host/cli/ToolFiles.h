// Where the tool finds what it ships with: the component library and the default configuration,
// beside itself as an installed prefix lays them out, or as the build tree does.
#pragma once

#include <string>

namespace vuveza::host {

// The installed default.ini.
std::string DefaultIni();
// The component library installed beside the tool.
std::string LibraryBesideTool();

} // namespace vuveza::host
