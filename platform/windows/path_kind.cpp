// GetFileAttributesA: a path whose attributes cannot be read counts as missing.
#include "platform/path_kind.h"

namespace vuveza::platform {

PathKind KindOfPath(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::Other;
}

} // namespace vuveza::platform
