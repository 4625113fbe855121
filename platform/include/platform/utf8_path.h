// File names are UTF-8 throughout the hosts. These turn one into what the standard library's file
// functions take, and back: Linux opens the bytes as they are, Windows wants wide names (its
// narrow functions read the ANSI code page and lose every other character).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vuveza::platform {

// The name as the standard library opens it, on either target.
inline std::filesystem::path PathFromUtf8(std::string_view path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace vuveza::platform
