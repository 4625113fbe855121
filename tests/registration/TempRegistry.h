// Gives a test its own registry. On Linux: a fresh folder holding the registry file, named by
// VUVEZA_REGISTRY while the test runs (never the user's registry). On Windows the real
// registry of the build tree's wine prefix serves, and this does nothing.
#pragma once

#include "platform/win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#if !defined(_WIN32)
#include <unistd.h>

#include <cstdlib>
#endif

namespace vuveza::test {

// On Linux the registry is a file a test can read and damage; on Windows it is the system's.
#if defined(_WIN32)
inline constexpr bool kRegistryIsAFile = false;
#else
inline constexpr bool kRegistryIsAFile = true;
#endif

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class TempRegistry {
public:
    TempRegistry() {
#if !defined(_WIN32)
        // In memory where there is a tmpfs: every registry change is flushed to its disk, and
        // a test makes hundreds of them.
        std::error_code error;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path(error);
        std::string pattern = (base / "vuveza-registry-XXXXXX").string();
        if (const char* made = mkdtemp(pattern.data()))
            folder_ = made;
        else
            ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
        if (const char* previous = std::getenv("VUVEZA_REGISTRY")) {
            hadPrevious_ = true;
            previous_ = previous;
        }
        Use(File());
#endif
    }
    ~TempRegistry() {
#if !defined(_WIN32)
        if (hadPrevious_)
            setenv("VUVEZA_REGISTRY", previous_.c_str(), 1);
        else
            unsetenv("VUVEZA_REGISTRY");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
#endif
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::string& Folder() const {
        return folder_;
    }
    std::string File() const {
        return folder_ + "/registry";
    }
    // Points the registry at another file (inside Folder(), so it is cleaned up too).
    void Use([[maybe_unused]] const std::string& file) const {
#if !defined(_WIN32)
        setenv("VUVEZA_REGISTRY", file.c_str(), 1);
#endif
    }

private:
    std::string folder_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// The default value (or the named one) of a key below HKEY_CLASSES_ROOT; nothing when the key
// or the value is missing.
inline std::optional<std::string> ReadValue(const std::string& keyPath,
                                            const char* valueName = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    char data[1024];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    const LONG status =
        RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return std::nullopt;
    return std::string(data, size - 1);
}

inline bool KeyExists(const std::string& keyPath) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace vuveza::test
