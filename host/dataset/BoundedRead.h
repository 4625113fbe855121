// Reading a DICOM file so that no value takes more memory than the bytes its file holds.
//
// DCMTK leaves a value longer than the read limit in the file, behind a factory that reads it
// when it is accessed, but once it loads a value it allocates the length the element claims.
// Two reads would load claims the file cannot back:
// - a deflated data set: DCMTK's inflating stream cannot seek, so every value is loaded while
//   reading, whatever it claims. HostInputStream inflates the data set into memory first and
//   serves it with random access, so long values stay deferred there as in a plain file and a
//   claim past the inflated end fails the read like one past the end of a file;
// - a tolerant read (dcmIgnoreParsingErrors): a deferred value whose claim runs past the end
//   of its source is kept with that claim. Its source refuses to open it (DCMTK loads private
//   creators while still reading), and CutValuesToTheirSource then shortens it to what is there.
#pragma once

#include <dcmtk/dcmdata/dcistrma.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DcmFileFormat;

namespace vuveza::host {

// At most this much of a deflated data set is inflated; what lies beyond is not read.
inline constexpr std::size_t kMostInflatedBytes = std::size_t(1) << 30;

// A DICOM file as DCMTK's input stream. When DCMTK installs the deflate filter (after the
// meta information), the rest of the file is inflated into memory and read from there.
class HostInputStream final : public DcmInputStream {
public:
    explicit HostInputStream(const OFFilename& file);
    ~HostInputStream() override;

    OFCondition installCompressionFilter(E_StreamCompression filterType) override;
    DcmInputStreamFactory* newFactory() const override;
    offile_off_t skip(offile_off_t skiplen) override;

    // Empty, or why the inflated data set ends before its deflate stream does (damaged, larger
    // than kMostInflatedBytes, or more than the process can allocate).
    const std::string& InflateError() const { return inflateError_; }
    // How many bytes reads asked for past the end of the data (they read as zeros).
    std::uint64_t MissingBytes() const;

    class Source;

private:
    explicit HostInputStream(Source* source);

    std::unique_ptr<Source> source_;
    OFFilename file_;
    std::uint64_t fileSize_ = 0;
    std::string inflateError_;
    mutable std::weak_ptr<std::uint64_t> lastClaim_; // of the value newFactory() made last
};

// Shortens every deferred value of `file`, read from a HostInputStream, whose claimed length
// runs past the bytes its source holds (the file, or the inflated data set) to the bytes that
// are there, rounded down to an even count as DCMTK requires. Returns "" or one line naming the
// first value cut and how many others were.
std::string CutValuesToTheirSource(DcmFileFormat& file);

} // namespace vuveza::host
