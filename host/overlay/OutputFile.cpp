/*
 * Writes a block of bytes to a file in binary mode, and on failure gives a reason that names the
 * path.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vuveza::overlay {

bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* reason) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written =
        file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and the result counts because buffered bytes
    // may reach the disk only here.
    written = file != nullptr && std::fclose(file) == 0 && written;
    if (!written) {
        *reason = "cannot write " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

} // namespace vuveza::overlay
