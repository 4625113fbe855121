// What a path names, asked of the file system without opening it: the configuration reader
// treats a missing file as empty and refuses a directory before it reads.
#pragma once

#include "platform/win32.h"

#include <string>

namespace vuveza::platform {

enum class PathKind { Missing, Directory, Other };

VUVEZA_PLATFORM_API PathKind KindOfPath(const std::string& path);

} // namespace vuveza::platform
