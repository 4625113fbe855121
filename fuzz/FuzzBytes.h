// Reading a fuzz input as a sequence of choices. Every read succeeds: an exhausted input gives
// zeros and empty texts, so a target never needs to check what is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vuveza::fuzz {

class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

    bool Empty() const { return at_ == end_; }
    std::size_t Left() const { return static_cast<std::size_t>(end_ - at_); }

    std::uint8_t Byte() { return at_ == end_ ? 0 : *at_++; }
    bool Bool() { return (Byte() & 1) != 0; }

    // A number made of sizeof(T) bytes (fewer when the input ends), little-endian.
    template <typename T> T Number() {
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t count = Left() < sizeof(T) ? Left() : sizeof(T);
        std::memcpy(bytes, at_, count);
        at_ += count;
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // One of `count` choices (count > 0).
    std::size_t Pick(std::size_t count) { return Byte() % count; }
    template <typename T, std::size_t N> const T& PickFrom(const T (&table)[N]) {
        return table[Pick(N)];
    }

    // A length byte (at most `most`), then that many bytes.
    std::string Text(std::size_t most = 255) {
        std::size_t length = Byte();
        if (length > most)
            length = most;
        if (length > Left())
            length = Left();
        std::string text(reinterpret_cast<const char*>(at_), length);
        at_ += length;
        return text;
    }

    // Everything not read yet.
    std::string Rest() {
        std::string text(reinterpret_cast<const char*>(at_), Left());
        at_ = end_;
        return text;
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

} // namespace vuveza::fuzz
