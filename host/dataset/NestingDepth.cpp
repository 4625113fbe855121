/*
 * Walks the element headers of a data set, skipping over values, and reports when sequences nest
 * deeper than kDeepestNesting. CheckNesting places the file at the data set and chooses the byte
 * source, plain or inflated; Walk then reads headers from it and keeps its own stack of what is
 * open, so deep input grows a vector and not the call stack. An empty answer means that no excess
 * was met before the bytes ended or a header or value could not be passed.
 */
#include "NestingDepth.h"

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

// Real ends are an offset plus a 32-bit length, so the largest 64-bit value is free to mean "no
// known end".
constexpr std::uint64_t kUndefined = std::numeric_limits<std::uint64_t>::max();

#ifdef WITH_ZLIB
// The rest of a file as a raw deflate stream, inflated a block at a time.
class InflatedBytes final : public Bytes {
public:
    // Negative window bits tell zlib to expect raw deflate data without a zlib header. The file is
    // held by reference and read on from its current position, so it must outlive this object.
    explicit InflatedBytes(std::ifstream& file) : file_(file) {
        ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    }
    ~InflatedBytes() override {
        // inflateEnd is due only where inflateInit2 succeeded.
        if (ready_)
            inflateEnd(&stream_);
    }
    // Copies across as many blocks as the count needs. On false, part of the output may already be
    // written and counted in at_.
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
    // A deflate stream cannot be jumped through, so skipped bytes are still inflated, just not
    // copied; at_ counts them like read ones.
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
    // Called when block_ is used up, which includes the start, when it is empty and next_ is 0. It
    // loops because inflate can consume input without yielding a byte. On failure block_ is left
    // empty, so a later call comes back here and does not serve old bytes.
    bool Refill() {
        constexpr std::size_t kBlock = 1 << 16;
        block_.resize(kBlock);
        next_ = 0;
        while (ready_ && !ended_) {
            // next_in points into input_, so the buffer is overwritten only once zlib has consumed
            // all of it.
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
            // The stream's end and an error both stop further inflating, but bytes made by this
            // last call are still handed out below.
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

// A sequence, an item, or the fragments of encapsulated pixel data, each open until its end
// (kUndefined: until its delimiter).
struct Open {
    enum Kind { Sequence, Item, Fragments } kind;
    // An offset on the same scale as Bytes::At, not a length.
    std::uint64_t end;
    Encoding encoding; // of what it holds: a UN sequence holds implicit little endian
};

// Walks the data set's headers; "" or why it nests too deep.
std::string Walk(Bytes& in, Encoding file) {
    // `sequences` is the number of Sequence entries in `open`; items and fragment lists do not
    // count as depth. Entries are removed through pop so that the two stay in step.
    std::vector<Open> open;
    int sequences = 0;
    const auto pop = [&] {
        sequences -= open.back().kind == Open::Sequence;
        open.pop_back();
    };
    for (;;) {
        // Several can end at one byte, innermost first: a 100-byte sequence starting at 200 and
        // its single item, 92 bytes after an 8-byte header, both close at 300.
        while (!open.empty() && open.back().end != kUndefined && in.At() >= open.back().end)
            pop();
        const Encoding encoding = open.empty() ? file : open.back().encoding;
        ElementHeader header;
        if (!ReadHeader(in, encoding, header))
            return {};
        const std::uint32_t group = header.group, element = header.element;
        const std::string& vr = header.vr;
        const std::uint32_t length = header.length;
        // Group FFFE holds the structure marks: E000 starts an item, E00D ends one, E0DD ends a
        // sequence or fragment list. An end mark that does not match the innermost entry closes
        // nothing. Inside fragments, E000 is a piece of data and is skipped by its length.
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
        // Without a usable VR, the DICOM dictionary decides below whether the tag is a sequence.
        const bool unknown = vr.empty() || vr == "UN";
        const DcmTagKey tag(static_cast<Uint16>(group), static_cast<Uint16>(element));
        Encoding inside = encoding;
        if (vr == "UN")
            inside = {true, false};
        if (length == kUndefinedLength) {
            // Undefined length means fragments for pixel data, OB and OW, and a sequence for
            // everything else, UN included. Fragments skip the depth count through `continue`.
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
        // Only a newly opened sequence gets here. Exactly kDeepestNesting open sequences pass; one
        // more stops the walk.
        if (++sequences > kDeepestNesting)
            return "its sequences nest more than " + std::to_string(kDeepestNesting) +
                   " deep (at byte " + std::to_string(in.At()) + " of the data set)";
    }
}

} // namespace

std::string CheckNesting(FileBytes& file, const DataSetStart& start) {
    // The seek must come first, since inflating starts wherever the stream stands.
    file.SeekTo(start.offset);
    // Deflated Explicit VR Little Endian: everything from here on is compressed, so the walk's
    // offsets count inflated bytes.
    if (start.syntax == "1.2.840.10008.1.2.1.99") {
#ifdef WITH_ZLIB
        InflatedBytes inflated(file.StreamHere());
        return Walk(inflated, start.encoding);
#else
        return {}; // DCMTK cannot read it either
#endif
    }
    return Walk(file, start.encoding);
}

} // namespace vuveza::host
