// stat(2): a path that cannot be looked up at all counts as missing.
#include "platform/path_kind.h"

#include <sys/stat.h>

namespace vuveza::platform {

PathKind KindOfPath(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return PathKind::Missing;
    return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::Other;
}

} // namespace vuveza::platform
