/*
 * Decodes DICOM element headers one after another from a forward byte source and provides such a
 * source over a file. ReadHeader consumes 8 or 12 bytes and leaves the source at the value, so the
 * caller must read or skip the value before asking for the next header. FileBytes keeps its own
 * position apart from the stream's: skipping only moves a number, and the file is read when a
 * request leaves the buffered window.
 */
#include "ElementHeaders.h"

#include "platform/utf8_path.h"

#include <string_view>

namespace vuveza::host {
namespace {

// Little endian 10 00 and big endian 00 10 both give 0x0010; count may be at most 4.
std::uint32_t Number(const std::uint8_t* bytes, int count, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= std::uint32_t(bytes[bigEndian ? count - 1 - i : i]) << (8 * i);
    return value;
}

// Two capitals suffice, so an undefined pair such as "ZZ" passes here and only IsStandardVr
// rejects it.
bool IsVr(const std::uint8_t* bytes) {
    return bytes[0] >= 'A' && bytes[0] <= 'Z' && bytes[1] >= 'A' && bytes[1] <= 'Z';
}

// The VRs whose length is a reserved 16 bits and then 32 bits.
bool HasLongLength(std::string_view vr) {
    for (std::string_view name :
         {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"})
        if (vr == name)
            return true;
    return false;
}

} // namespace

FileBytes::FileBytes(const std::string& path)
    : file_(platform::PathFromUtf8(path), std::ios::binary) {
    file_.seekg(0, std::ios::end);
    size_ = file_ ? static_cast<std::uint64_t>(file_.tellg()) : 0;
}

bool FileBytes::Read(void* into, std::size_t count) {
    // at_ never exceeds size_, so this subtraction cannot wrap, whereas at_ + count could with a
    // huge claimed length.
    if (count > size_ - at_)
        return false;
    if (at_ < windowStart_ || at_ + count > windowStart_ + window_.size()) {
        window_.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max<std::size_t>(kWindow, count), size_ - at_)));
        // Users of StreamHere may leave the stream failed or elsewhere, so state and position are
        // set anew.
        file_.clear();
        if (!file_.seekg(static_cast<std::streamoff>(at_)) ||
            !file_.read(reinterpret_cast<char*>(window_.data()),
                        static_cast<std::streamsize>(window_.size())))
            return false;
        windowStart_ = at_;
    }
    std::copy_n(window_.data() + (at_ - windowStart_), count, static_cast<std::uint8_t*>(into));
    at_ += count;
    return true;
}

bool FileBytes::Skip(std::uint64_t count) {
    if (count > size_ - at_)
        return false;
    at_ += count;
    return true;
}

std::ifstream& FileBytes::StreamHere() {
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(at_));
    return file_;
}

bool ReadHeader(Bytes& in, const Encoding& encoding, ElementHeader& header) {
    std::uint8_t head[8];
    if (!in.Read(head, 8))
        return false;
    header.group = static_cast<std::uint16_t>(Number(head, 2, encoding.bigEndian));
    header.element = static_cast<std::uint16_t>(Number(head + 2, 2, encoding.bigEndian));
    header.vr.clear();
    // Without a VR, bytes 4 to 7 are all length.
    if (header.group == 0xFFFE || encoding.implicit || !IsVr(head + 4)) {
        header.length = Number(head + 4, 4, encoding.bigEndian);
        return true;
    }
    header.vr.assign(reinterpret_cast<const char*>(head + 4), 2);
    if (!HasLongLength(header.vr)) {
        header.length = Number(head + 6, 2, encoding.bigEndian);
        return true;
    }
    // Bytes 6 and 7 were reserved; the length is the next four.
    if (!in.Read(head, 4))
        return false;
    header.length = Number(head, 4, encoding.bigEndian);
    return true;
}

bool IsStandardVr(const std::string& vr) {
    for (std::string_view name :
         {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL", "IS", "LO", "LT",
          "OB", "OD", "OF", "OL", "OV", "OW", "PN", "SH", "SL", "SQ", "SS", "ST",
          "SV", "TM", "UC", "UI", "UL", "UN", "UR", "US", "UT", "UV"})
        if (vr == name)
            return true;
    return false;
}

} // namespace vuveza::host
