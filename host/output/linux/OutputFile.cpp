#include "host/output/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vuveza::host {
namespace {

// Unique within the folder: workers are processes, and a process may write from threads.
std::string TemporaryName(const std::string& path) {
    static std::atomic<unsigned> next{0};
    const std::filesystem::path final(path);
    const std::string name = "." + final.filename().string() + "." + std::to_string(getpid()) +
                             "." + std::to_string(next++) + ".part";
    return (final.parent_path() / name).string();
}

// Every byte to fd; false with errno set when a write fails.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    return true;
}

} // namespace

bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* reason) {
    const std::string temporary = TemporaryName(path);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool written = fd >= 0 && WriteAll(fd, bytes);
    int error = errno;
    // Some file systems report a failed write only when the file is closed.
    if (fd >= 0 && close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        if (fd >= 0)
            unlink(temporary.c_str());
        *reason = "cannot write " + path + " (" + std::strerror(error) + ")";
    }
    return written;
}

} // namespace vuveza::host
