#include "NestingDepth.h"

#include "platform/utf8_path.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctag.h>

#ifdef WITH_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

namespace vuveza::host {
namespace {

constexpr std::uint64_t kUndefined = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t kUndefinedLength = 0xFFFFFFFFu;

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
    explicit FileBytes(const std::string& path)
        : file_(platform::PathFromUtf8(path), std::ios::binary) {
        file_.seekg(0, std::ios::end);
        size_ = file_ ? static_cast<std::uint64_t>(file_.tellg()) : 0;
    }
    bool Read(void* into, std::size_t count) override {
        if (count > size_ - at_)
            return false;
        if (at_ < windowStart_ || at_ + count > windowStart_ + window_.size()) {
            window_.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(std::max<std::size_t>(kWindow, count), size_ - at_)));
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
    bool Skip(std::uint64_t count) override {
        if (count > size_ - at_)
            return false;
        at_ += count;
        return true;
    }
    std::uint64_t At() const override { return at_; }
    void SeekTo(std::uint64_t at) { at_ = std::min(at, size_); }
    // The file itself, from where the walk is.
    std::ifstream& StreamHere() {
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(at_));
        return file_;
    }

private:
    static constexpr std::size_t kWindow = 1 << 16;
    std::ifstream file_;
    std::uint64_t size_ = 0, at_ = 0;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
};

#ifdef WITH_ZLIB
// The rest of a file as a raw deflate stream, inflated a block at a time.
class InflatedBytes final : public Bytes {
public:
    explicit InflatedBytes(std::ifstream& file) : file_(file) {
        ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    }
    ~InflatedBytes() override {
        if (ready_)
            inflateEnd(&stream_);
    }
    bool Read(void* into, std::size_t count) override {
        auto* out = static_cast<std::uint8_t*>(into);
        while (count > 0) {
            if (next_ == block_.size() && !Refill())
                return false;
            const std::size_t taken = std::min(count, block_.size() - next_);
            std::copy_n(block_.data() + next_, taken, out);
            next_ += taken, out += taken, count -= taken, at_ += taken;
        }
        return true;
    }
    bool Skip(std::uint64_t count) override {
        while (count > 0) {
            if (next_ == block_.size() && !Refill())
                return false;
            const auto taken =
                static_cast<std::size_t>(std::min<std::uint64_t>(count, block_.size() - next_));
            next_ += taken, count -= taken, at_ += taken;
        }
        return true;
    }
    std::uint64_t At() const override { return at_; }

private:
    bool Refill() {
        constexpr std::size_t kBlock = 1 << 16;
        block_.resize(kBlock);
        next_ = 0;
        while (ready_ && !ended_) {
            if (stream_.avail_in == 0) {
                file_.read(reinterpret_cast<char*>(input_.data()), input_.size());
                if (file_.gcount() <= 0)
                    break;
                stream_.next_in = input_.data();
                stream_.avail_in = static_cast<uInt>(file_.gcount());
            }
            stream_.next_out = block_.data();
            stream_.avail_out = static_cast<uInt>(kBlock);
            const int result = inflate(&stream_, Z_NO_FLUSH);
            ended_ = result != Z_OK;
            const std::size_t made = kBlock - stream_.avail_out;
            if (made > 0) {
                block_.resize(made);
                return true;
            }
        }
        block_.clear();
        return false;
    }

    std::ifstream& file_;
    z_stream stream_{};
    bool ready_ = false, ended_ = false;
    std::vector<std::uint8_t> input_ = std::vector<std::uint8_t>(1 << 16);
    std::vector<std::uint8_t> block_;
    std::size_t next_ = 0;
    std::uint64_t at_ = 0;
};
#endif

struct Encoding {
    bool implicit = false, bigEndian = false;
};

std::uint32_t Number(const std::uint8_t* bytes, int count, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= std::uint32_t(bytes[bigEndian ? count - 1 - i : i]) << (8 * i);
    return value;
}

bool IsVr(const std::uint8_t* bytes) {
    return bytes[0] >= 'A' && bytes[0] <= 'Z' && bytes[1] >= 'A' && bytes[1] <= 'Z';
}

// The VRs whose length is a reserved 16 bits and then 32 bits.
bool HasLongLength(const std::string& vr) {
    for (const char* name :
         {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"})
        if (vr == name)
            return true;
    return false;
}

// A sequence, an item, or the fragments of encapsulated pixel data, each open until its end
// (kUndefined: until its delimiter).
struct Open {
    enum Kind { Sequence, Item, Fragments } kind;
    std::uint64_t end;
    Encoding encoding; // of what it holds: a UN sequence holds implicit little endian
};

// Walks the data set's headers; "" or why it nests too deep.
std::string Walk(Bytes& in, Encoding file) {
    std::vector<Open> open;
    int sequences = 0;
    const auto pop = [&] {
        sequences -= open.back().kind == Open::Sequence;
        open.pop_back();
    };
    for (;;) {
        while (!open.empty() && open.back().end != kUndefined && in.At() >= open.back().end)
            pop();
        const Encoding encoding = open.empty() ? file : open.back().encoding;
        std::uint8_t head[8];
        if (!in.Read(head, 4))
            return {};
        const std::uint32_t group = Number(head, 2, encoding.bigEndian);
        const std::uint32_t element = Number(head + 2, 2, encoding.bigEndian);
        std::string vr;
        std::uint32_t length = 0;
        if (group == 0xFFFE || encoding.implicit) {
            if (!in.Read(head + 4, 4))
                return {};
            length = Number(head + 4, 4, encoding.bigEndian);
        } else {
            if (!in.Read(head + 4, 4))
                return {};
            if (!IsVr(head + 4)) {
                length = Number(head + 4, 4, encoding.bigEndian); // implicit in an explicit file
            } else {
                vr.assign(reinterpret_cast<const char*>(head + 4), 2);
                if (HasLongLength(vr)) {
                    if (!in.Read(head, 4))
                        return {};
                    length = Number(head, 4, encoding.bigEndian);
                } else {
                    length = Number(head + 6, 2, encoding.bigEndian);
                }
            }
        }
        if (group == 0xFFFE) {
            const bool inFragments = !open.empty() && open.back().kind == Open::Fragments;
            if (element == 0xE000 && !inFragments) {
                open.push_back({Open::Item,
                                length == kUndefinedLength ? kUndefined : in.At() + length,
                                encoding});
            } else if (element == 0xE00D) {
                if (!open.empty() && open.back().kind == Open::Item)
                    pop();
            } else if (element == 0xE0DD) {
                if (!open.empty() && open.back().kind != Open::Item)
                    pop();
            } else if (length == kUndefinedLength || !in.Skip(length)) {
                return {};
            }
            continue;
        }
        const bool unknown = vr.empty() || vr == "UN";
        const DcmTagKey tag(static_cast<Uint16>(group), static_cast<Uint16>(element));
        Encoding inside = encoding;
        if (vr == "UN")
            inside = {true, false};
        if (length == kUndefinedLength) {
            if (tag == DcmTagKey(0x7FE0, 0x0010) || vr == "OB" || vr == "OW") {
                open.push_back({Open::Fragments, kUndefined, encoding});
                continue;
            }
            open.push_back({Open::Sequence, kUndefined, inside});
        } else if (vr == "SQ" || (unknown && DcmTag(tag).getEVR() == EVR_SQ)) {
            open.push_back({Open::Sequence, in.At() + length, inside});
        } else {
            if (!in.Skip(length))
                return {};
            continue;
        }
        if (++sequences > kDeepestNesting)
            return "its sequences nest more than " + std::to_string(kDeepestNesting) +
                   " deep (at byte " + std::to_string(in.At()) + " of the data set)";
    }
}

// The encoding of the data set, with `file` at its start: after the meta information (explicit
// little endian, group 2, no sequences) when the file has one, else at the file's start, encoded
// as DCMTK guesses (explicit when a VR follows the first tag, big endian when only that order
// gives a low group).
bool FindDataSet(FileBytes& file, Encoding& encoding, std::string& syntax) {
    char marker[4] = {};
    if (!(file.Skip(128) && file.Read(marker, 4) && std::string_view(marker, 4) == "DICM")) {
        file.SeekTo(0);
        std::uint8_t head[6] = {};
        if (!file.Read(head, 6))
            return false;
        encoding.implicit = !IsVr(head + 4);
        encoding.bigEndian = Number(head, 2, false) > 0x00FF && Number(head, 2, true) <= 0x00FF;
        file.SeekTo(0);
        return true;
    }
    for (;;) {
        std::uint8_t head[8];
        if (!file.Read(head, 8))
            return false;
        if (Number(head, 2, false) != 0x0002)
            break;
        std::uint32_t length = Number(head + 6, 2, false);
        if (IsVr(head + 4) && HasLongLength(std::string(reinterpret_cast<char*>(head + 4), 2))) {
            std::uint8_t longer[4];
            if (!file.Read(longer, 4))
                return false;
            length = Number(longer, 4, false);
        }
        if (Number(head + 2, 2, false) == 0x0010 && length < 256) {
            syntax.resize(length);
            if (!file.Read(syntax.data(), length))
                return false;
            while (!syntax.empty() && (syntax.back() == '\0' || syntax.back() == ' '))
                syntax.pop_back();
        } else if (!file.Skip(length)) {
            return false;
        }
    }
    file.SeekTo(file.At() - 8);
    encoding.implicit = syntax == "1.2.840.10008.1.2";
    encoding.bigEndian = syntax == "1.2.840.10008.1.2.2";
    return true;
}

} // namespace

std::string CheckNesting(const std::string& path) {
    FileBytes file(path);
    Encoding encoding;
    std::string syntax;
    if (!FindDataSet(file, encoding, syntax))
        return {};
    if (syntax == "1.2.840.10008.1.2.1.99") {
#ifdef WITH_ZLIB
        InflatedBytes inflated(file.StreamHere());
        return Walk(inflated, encoding);
#else
        return {}; // DCMTK cannot read it either
#endif
    }
    return Walk(file, encoding);
}

} // namespace vuveza::host
