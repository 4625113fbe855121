// Whether the coding of a file's pixel data lost information, from what the host can see: its
// transfer syntax, and for two syntaxes that allow lossless coding too, the codestream's own
// header. JPEG baseline and extended, JPEG 2000 and HTJ2K outside their lossless-only
// syntaxes, MPEG-2, H.264 and HEVC lose. JPEG-LS near-lossless loses unless its first scan's
// NEAR is 0, which is exact; JPEG XL (other than its lossless syntax) unless its image header
// keeps the original colours instead of XYB, as its lossless coding must. A header that cannot
// be read counts as lossy.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vuveza::host {

// The Lossy Image Compression Method (0028,2114) of the coding: ISO_10918_1, ISO_14495_1,
// ISO_15444_1, ISO_15444_15, ISO_18181_1, ISO_13818_2, ISO_14496_10 or ISO_23008_2; nothing
// for a lossless coding. firstFragment gives the first bytes of the pixel data's first
// fragment, asked for only where the syntax allows both codings.
std::optional<std::string_view> LossyMethod(const std::string& transferSyntaxUid,
                                            const std::function<std::string()>& firstFragment);

} // namespace vuveza::host
