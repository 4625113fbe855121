// A tmpfs of a few kilobytes mounted on a folder for a scope, where a test fills a file system
// on purpose. Mounting needs root on Linux; on Windows, or without the right, nothing is
// mounted and Mounted() says so (the tests then fall back to a file size limit, FileSizeLimit.h).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vuveza::test {

class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, const std::string& size) : folder_(folder) {
        std::filesystem::create_directories(folder);
#if !defined(_WIN32)
        mounted_ = std::system(("mount -t tmpfs -o size=" + size + " vuveza-full '" + folder +
                                "' 2>/dev/null")
                                   .c_str()) == 0;
#else
        (void)size; // no tmpfs to mount
#endif
    }
    ~SmallFileSystem() {
        if (mounted_)
            std::system(("umount '" + folder_ + "'").c_str());
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool Mounted() const {
        return mounted_;
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

} // namespace vuveza::test
