// What the supervisor and a worker process say to each other over their byte stream: the
// supervisor sends a file to process, the worker tells which stage it has entered (so that a
// crash can be blamed on the DICOM reader, a decoder, the component or the image writer) and
// then sends the file's report. Every frame is a 32-bit length, a kind byte and its fields;
// nothing in it depends on how the worker was started.
#pragma once

#include "host/batch/report/FileReport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vuveza::host {

struct FileRequest {
    std::uint64_t index = 0;
    std::string file, output;
    // Where the file is read from when it is not its name (a copy of standard input for "-").
    std::string readFrom;
    const std::string& Source() const { return readFrom.empty() ? file : readFrom; }
};

struct IndexedReport {
    std::uint64_t index = 0;
    FileReport report;
};

using Frame = std::variant<FileRequest, Stage, IndexedReport>;

std::string Encode(const Frame& frame);

// Collects the bytes of a stream and cuts them into frames.
class FrameReader {
public:
    void Append(std::string_view bytes) { buffer_.append(bytes); }
    // The next complete frame, or nothing while it is incomplete. After a frame that cannot be
    // decoded, Damaged() is true and nothing more comes out.
    std::optional<Frame> Next();
    bool Damaged() const { return damaged_; }

private:
    std::string buffer_;
    std::size_t start_ = 0;
    bool damaged_ = false;
};

} // namespace vuveza::host
