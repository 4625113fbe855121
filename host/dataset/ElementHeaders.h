// DICOM element headers read straight from a file's bytes, before DCMTK reads it: where the data
// set starts, how it is encoded and how deep its sequences nest are told from them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vuveza::host {

// Bytes read forward, values skipped.
class Bytes {
public:
    virtual ~Bytes() = default;
    virtual bool Read(void* into, std::size_t count) = 0;
    virtual bool Skip(std::uint64_t count) = 0;
    virtual std::uint64_t At() const = 0;
};

// The file through a window of its own: a walk that skips most of what it passes reads each
// stretch once, without a seek for every value.
class FileBytes final : public Bytes {
public:
    explicit FileBytes(const std::string& path);
    bool Read(void* into, std::size_t count) override;
    bool Skip(std::uint64_t count) override;
    std::uint64_t At() const override { return at_; }
    void SeekTo(std::uint64_t at) { at_ = std::min(at, size_); }
    // The file itself, from where the walk is.
    std::ifstream& StreamHere();

private:
    static constexpr std::size_t kWindow = 1 << 16;
    std::ifstream file_;
    std::uint64_t size_ = 0, at_ = 0;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
};

struct Encoding {
    bool implicit = false, bigEndian = false;
};

inline constexpr std::uint32_t kUndefinedLength = 0xFFFFFFFFu;

struct ElementHeader {
    std::uint16_t group = 0, element = 0;
    std::string vr; // empty where the header has none (implicit VR, items and delimiters)
    std::uint32_t length = 0;
};

// Reads the next element header in the encoding; an explicit file's header without a VR is read
// as an implicit one, as some writers store them. False where the bytes end.
bool ReadHeader(Bytes& in, const Encoding& encoding, ElementHeader& header);

// Whether `vr` is one DICOM defines.
bool IsStandardVr(const std::string& vr);

} // namespace vuveza::host
