/*
 * Turns requests, stages and reports into frames and back. A frame is a 4-byte length and a body
 * of that many bytes: one byte of kind, then the fields. Encode builds a whole frame in one
 * string, while FrameReader cuts frames out of whatever pieces have been appended and passes each
 * body to Decode. The order of the fields is written down twice, in Encoder and in Decode, and the
 * two must change together.
 */
#include "host/batch/WorkerProtocol.h"

#include <cstring>

namespace vuveza::host {
namespace {

enum class Kind : std::uint8_t { Request = 1, Stage = 2, Report = 3 };

// A frame larger than this is taken for damage (a report is a JSON line and a few messages).
constexpr std::uint32_t kLargestFrame = 64u << 20;

// Lowest byte first, whatever the machine's own order: 258 in 4 bytes becomes 02 01 00 00. Bits
// beyond the given width are dropped.
void PutNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, const std::string& text) {
    PutNumber(out, text.size(), 4);
    out.append(text);
}

// Reads the fields of one frame's body; any read past its end makes it fail.
class FieldReader {
public:
    explicit FieldReader(std::string_view body) : body_(body) {}
    // A short read yields 0 and sets a flag that stays set, so Decode can read its fields in a row
    // and check once at the end.
    std::uint64_t Number(int bytes) {
        if (body_.size() < static_cast<std::size_t>(bytes)) {
            failed_ = true;
            return 0;
        }
        std::uint64_t value = 0;
        // Going through unsigned char keeps a byte such as 0xFF from being sign-extended over the
        // higher ones.
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(body_[i])) << (8 * i);
        body_.remove_prefix(bytes);
        return value;
    }
    std::string Text() {
        const std::uint64_t length = Number(4);
        if (failed_ || body_.size() < length) {
            failed_ = true;
            return {};
        }
        std::string text(body_.substr(0, length));
        body_.remove_prefix(length);
        return text;
    }
    bool Failed() const { return failed_; }
    bool Complete() const { return !failed_ && body_.empty(); }

private:
    std::string_view body_;
    bool failed_ = false;
};

struct Encoder {
    std::string& out;
    void operator()(const FileRequest& request) const {
        out.push_back(static_cast<char>(Kind::Request));
        PutNumber(out, request.index, 8);
        PutText(out, request.file);
        PutText(out, request.output);
        PutText(out, request.readFrom);
    }
    void operator()(Stage stage) const {
        out.push_back(static_cast<char>(Kind::Stage));
        out.push_back(static_cast<char>(stage));
    }
    void operator()(const IndexedReport& indexed) const {
        const FileReport& report = indexed.report;
        out.push_back(static_cast<char>(Kind::Report));
        PutNumber(out, indexed.index, 8);
        // Three flags share one byte: a report that is ok and fits but was not written gives 1 | 4
        // = 5.
        PutNumber(out, (report.ok ? 1 : 0) | (report.written ? 2 : 0) | (report.fits ? 4 : 0), 1);
        PutText(out, report.notes);
        PutNumber(out, report.messages.size(), 4);
        for (const auto& message : report.messages)
            PutText(out, message);
        PutText(out, report.modality);
        PutText(out, report.fit);
    }
};

std::optional<Frame> Decode(std::string_view body) {
    if (body.empty())
        return std::nullopt;
    const auto kind = static_cast<Kind>(body[0]);
    FieldReader fields(body.substr(1));
    Frame frame;
    switch (kind) {
    case Kind::Request: {
        FileRequest request;
        request.index = fields.Number(8);
        request.file = fields.Text();
        request.output = fields.Text();
        request.readFrom = fields.Text();
        frame = std::move(request);
        break;
    }
    case Kind::Stage: {
        // Checked before the cast, which relies on WritingJpeg having the highest value: a stage
        // numbered above it would be refused as damage.
        const auto stage = fields.Number(1);
        if (stage > static_cast<std::uint8_t>(Stage::WritingJpeg))
            return std::nullopt;
        frame = static_cast<Stage>(stage);
        break;
    }
    case Kind::Report: {
        IndexedReport indexed;
        indexed.index = fields.Number(8);
        const auto flags = fields.Number(1);
        indexed.report.ok = (flags & 1) != 0;
        indexed.report.written = (flags & 2) != 0;
        indexed.report.fits = (flags & 4) != 0;
        indexed.report.notes = fields.Text();
        // Each message takes at least its 4 bytes of length, so a damaged count ends the frame.
        for (auto count = fields.Number(4); count > 0 && !fields.Failed(); --count)
            indexed.report.messages.push_back(fields.Text());
        indexed.report.modality = fields.Text();
        indexed.report.fit = fields.Text();
        frame = std::move(indexed);
        break;
    }
    default:
        return std::nullopt;
    }
    // Bytes left over count against the frame as much as a field cut short.
    if (!fields.Complete())
        return std::nullopt;
    return frame;
}

} // namespace

std::string Encode(const Frame& frame) {
    // Holds the place of the length, which is known only once the body is written and does not
    // count itself: a stage frame has a length of 2 and takes 6 bytes.
    std::string out(4, '\0');
    std::visit(Encoder{out}, frame);
    const auto length = static_cast<std::uint32_t>(out.size() - 4);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return out;
}

// Returns nothing both when more bytes are needed and when the data is damaged; Damaged() tells
// these apart. Damage is final, and later calls read no further.
std::optional<Frame> FrameReader::Next() {
    if (damaged_ || buffer_.size() - start_ < 4)
        return std::nullopt;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer_[start_ + i]))
                  << (8 * i);
    if (length == 0 || length > kLargestFrame) {
        damaged_ = true;
        return std::nullopt;
    }
    // start_ has not moved, so the next call begins again at this frame's length.
    if (buffer_.size() - start_ - 4 < length)
        return std::nullopt;
    auto frame = Decode(std::string_view(buffer_).substr(start_ + 4, length));
    // The frame holds copies of its texts, so its bytes in the buffer may now go.
    start_ += 4 + length;
    // Keep the buffer from growing with every frame read.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 4096) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    if (!frame)
        damaged_ = true;
    return frame;
}

} // namespace vuveza::host
