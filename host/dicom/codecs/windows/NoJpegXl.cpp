// The Windows build has no libjxl (its Debian source is not cross-built here), so a JPEG XL
// frame is named as undecodable, as any transfer syntax without a decoder is.
#include "host/dicom/codecs/FrameCodecs.h"

namespace vuveza::host {

std::optional<DecodedPixels> DecodeJpegXl(std::string_view, const FrameExpectation&,
                                          std::string* reason) {
    *reason = "has pixel data compressed as JPEG XL, which the Windows build has no decoder for";
    return std::nullopt;
}

} // namespace vuveza::host
