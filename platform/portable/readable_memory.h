// Reads through addresses found in a host's type records. On Windows the word before a Visual C++
// host's table is whatever the linker put there when the host was built without type
// information, so every address taken from it is checked before it is read. On Linux every
// host record is the Itanium ABI's: that word is null without type information and a record
// otherwise, so the checks there only refuse null.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vuveza::platform::backend {

class ReadableMemory {
public:
    // True when the `bytes` bytes at `at` can be read.
    bool Covers(const void* at, std::size_t bytes);
    // True when a NUL ends the text at `at` within `most` readable characters.
    bool HoldsText(const char* at, std::size_t most);

private:
    // The readable region found last (Windows): type records of one module lie side by side.
    [[maybe_unused]] std::uintptr_t begin_ = 0;
    [[maybe_unused]] std::uintptr_t end_ = 0;
};

} // namespace vuveza::platform::backend
