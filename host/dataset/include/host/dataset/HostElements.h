// What the reference host's data set holds beyond the file's own elements: what a viewer knows
// about the image it shows, each element here with what it says. A configuration names them by
// these tags; vuveza-overlay --lint names them when it explains an entry that uses them.
//
// - The frame shown, in a private block of the host's own, group kHostBlockGroup under the
//   private creator kHostPrivateCreator at (0B01,0010): the frame drawn (0B01,1001) and the
//   image's number of frames (0B01,1002), both IS, for an image of more than one frame (a
//   single frame is no choice). The block's tags are the host's alone: the file's elements at
//   (0B01,0010) and (0B01,1000) to (0B01,10FF), whatever their creator, are left out.
// - The lossy mark a transfer syntax implies: where the pixel data's coding lost information
//   (LossyCoding.h), Lossy Image Compression (0028,2110) "01" where the file has none, and
//   the coding's Lossy Image Compression Method (0028,2114) where the file names none and does
//   not say "00". The file's own elements win where present.
// - Corrections of vendor slips: Magnetic Field Strength (0018,0087) above 100 is in gauss,
//   which old MR scanners wrote (no magnet reaches 100 T), and is given in tesla
//   ("15000" becomes "1.5").
//
// Beside these, the data set of a frame holds the values of its functional groups
// (HostDataSetBuilder.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vuveza::host {

inline constexpr std::uint16_t kHostBlockGroup = 0x0B01;
inline constexpr std::string_view kHostPrivateCreator = "VUVEZA HOST";
inline constexpr std::uint32_t kTagHostPrivateCreator = 0x0B010010;
inline constexpr std::uint32_t kTagFrameShown = 0x0B011001;
inline constexpr std::uint32_t kTagFramesInImage = 0x0B011002;

inline constexpr std::uint32_t kTagLossyImageCompression = 0x00282110;
inline constexpr std::uint32_t kTagLossyImageCompressionMethod = 0x00282114;
inline constexpr std::uint32_t kTagMagneticFieldStrength = 0x00180087;

struct HostElement {
    std::uint32_t tag;
    bool hostsOwn;         // in the host's private block; else a standard element it adds to
    std::string_view name; // the host's own: its name; standard ones have the dictionary's
    std::string_view says; // what the host's data set holds there, and when
};

inline constexpr std::array<HostElement, 6> kHostElements = {{
    {kTagHostPrivateCreator, true, "the block's private creator",
     "present for an image of more than one frame"},
    {kTagFrameShown, true, "the frame shown",
     "which frame is drawn, from 1, for an image of more than one frame"},
    {kTagFramesInImage, true, "the image's frames",
     "how many frames the image has, where it has more than one"},
    {kTagLossyImageCompression, false, "",
     "\"01\" where the pixel data's coding lost information and the file does not say"},
    {kTagLossyImageCompressionMethod, false, "",
     "the lossy coding's method where the file names none"},
    {kTagMagneticFieldStrength, false, "", "in tesla: a stored value above 100 is gauss"},
}};

// The host's element of that tag, or null.
constexpr const HostElement* FindHostElement(std::uint32_t tag) {
    for (const HostElement& element : kHostElements)
        if (element.tag == tag)
            return &element;
    return nullptr;
}

// Whether a tag is in the host's private block: its creator or one of its elements.
constexpr bool InHostBlock(std::uint32_t tag) {
    return tag >> 16 == kHostBlockGroup &&
           ((tag & 0xFFFF) == 0x0010 || ((tag & 0xFFFF) >> 8) == 0x10);
}

} // namespace vuveza::host
