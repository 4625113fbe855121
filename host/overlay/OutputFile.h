// Writes an encoded image to its file, for every output format.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vuveza::overlay {

// False and a reason naming the file when it cannot be written.
bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* reason);

} // namespace vuveza::overlay
