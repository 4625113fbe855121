// While one lives, a file this process or a child it starts writes can grow to a given size
// only, and a write past it fails (EFBIG, "File too large") instead of ending the writer. One
// implementation per target in linux/ (RLIMIT_FSIZE with SIGXFSZ ignored, as a shell with
// "ulimit -f" and a trap leaves them) and windows/ (none: Windows has no such limit).
#pragma once

#include <cstdint>

namespace vuveza::test {

class FileSizeLimit {
public:
    static bool Supported();
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t previousLimit_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

} // namespace vuveza::test
