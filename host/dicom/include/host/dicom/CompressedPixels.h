// Compressed pixel data the tool decodes itself, where DCMTK here has no decoder, its decoder
// reads past malformed fragments (RLE) or refuses sound ones (JPEG-LS): which transfer syntaxes
// those are (and the names of those nothing here decodes), and one frame of such a file decoded
// into a data set of its own with native pixel data (FrameCopy.h).
#pragma once

#include <memory>
#include <string>

class DcmDataset;

namespace vuveza::host {

enum class OwnCodec { None, Jpeg2000, JpegLs, JpegXl, Rle, Deflate };

struct KnownSyntax {
    const char* uid;
    const char* name;
    OwnCodec codec; // None: nothing here decodes it
};

// The syntaxes DCMTK here does not decode (or, for HTJ2K and JPEG XL, does not know), RLE
// Lossless and JPEG-LS; null for any other UID.
const KnownSyntax* FindOwnSyntax(const std::string& uid);

// A copy of `dataset` (its top-level elements, the pixel data left out) with frame `frame`
// (from 1) decoded by codec as its only frame of native pixel data; null and the reason when
// the frame cannot be found or decoded.
std::unique_ptr<DcmDataset> DecodeFrameToNative(DcmDataset& dataset, OwnCodec codec, long frame,
                                                long frames, std::string* reason);

// The same for compressed pixel data DCMTK decodes (JPEG, JPEG-LS, RLE; its decoders
// registered), the image attributes kept as the file has them; null when DCMTK cannot decode
// the frame.
std::unique_ptr<DcmDataset> DecodeFrameWithDcmtk(DcmDataset& dataset, long frame);

} // namespace vuveza::host
