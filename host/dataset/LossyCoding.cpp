#include "LossyCoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vuveza::host {
namespace {

enum class Loss {
    Always,
    NearAboveZero, // JPEG-LS: the scan's NEAR parameter
    XybColours,    // JPEG XL: the image header's XYB encoding
};

struct LossySyntax {
    std::string_view uid;
    std::string_view method;
    Loss loss;
};

// The syntaxes that allow a lossy coding; every other one (native, deflated, RLE, JPEG lossless,
// JPEG-LS lossless, the lossless-only JPEG 2000, HTJ2K and JPEG XL) keeps every value.
constexpr LossySyntax kLossySyntaxes[] = {
    {"1.2.840.10008.1.2.4.50", "ISO_10918_1", Loss::Always},
    {"1.2.840.10008.1.2.4.51", "ISO_10918_1", Loss::Always},
    {"1.2.840.10008.1.2.4.81", "ISO_14495_1", Loss::NearAboveZero},
    // A reversible wavelet proves nothing: writers cut its codestream short by a rate limit
    // (pydicom's 693_J2KI.dcm holds 1548 bytes of a 512 x 512 CT so).
    {"1.2.840.10008.1.2.4.91", "ISO_15444_1", Loss::Always},
    {"1.2.840.10008.1.2.4.93", "ISO_15444_1", Loss::Always},
    {"1.2.840.10008.1.2.4.203", "ISO_15444_15", Loss::Always},
    // A JPEG recompressed without loss keeps the loss of that JPEG.
    {"1.2.840.10008.1.2.4.111", "ISO_10918_1", Loss::Always},
    {"1.2.840.10008.1.2.4.112", "ISO_18181_1", Loss::XybColours},
    {"1.2.840.10008.1.2.4.100", "ISO_13818_2", Loss::Always},
    {"1.2.840.10008.1.2.4.100.1", "ISO_13818_2", Loss::Always},
    {"1.2.840.10008.1.2.4.101", "ISO_13818_2", Loss::Always},
    {"1.2.840.10008.1.2.4.101.1", "ISO_13818_2", Loss::Always},
    {"1.2.840.10008.1.2.4.102", "ISO_14496_10", Loss::Always},
    {"1.2.840.10008.1.2.4.102.1", "ISO_14496_10", Loss::Always},
    {"1.2.840.10008.1.2.4.103", "ISO_14496_10", Loss::Always},
    {"1.2.840.10008.1.2.4.103.1", "ISO_14496_10", Loss::Always},
    {"1.2.840.10008.1.2.4.104", "ISO_14496_10", Loss::Always},
    {"1.2.840.10008.1.2.4.104.1", "ISO_14496_10", Loss::Always},
    {"1.2.840.10008.1.2.4.105", "ISO_14496_10", Loss::Always},
    {"1.2.840.10008.1.2.4.105.1", "ISO_14496_10", Loss::Always},
    {"1.2.840.10008.1.2.4.106", "ISO_14496_10", Loss::Always},
    {"1.2.840.10008.1.2.4.106.1", "ISO_14496_10", Loss::Always},
    {"1.2.840.10008.1.2.4.107", "ISO_23008_2", Loss::Always},
    {"1.2.840.10008.1.2.4.108", "ISO_23008_2", Loss::Always},
};

std::uint8_t Byte(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]);
}

std::size_t BigEndian16(std::string_view bytes, std::size_t at) {
    return static_cast<std::size_t>(Byte(bytes, at)) << 8 | Byte(bytes, at + 1);
}

// The JPEG-LS NEAR parameter of the first scan, or nothing when the stream cannot be read. The
// marker segments before it (SOF55, LSE, APPn, COM) are skipped by their lengths.
std::optional<int> JpegLsNear(std::string_view stream) {
    if (stream.size() < 4 || Byte(stream, 0) != 0xFF || Byte(stream, 1) != 0xD8)
        return std::nullopt;
    for (std::size_t at = 2; at + 4 <= stream.size();) {
        if (Byte(stream, at) != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = Byte(stream, at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const std::size_t length = BigEndian16(stream, at + 2);
        if (marker == 0xDA) {
            // Ls, Ns, Ns times (component, mapping table), then NEAR.
            if (at + 5 > stream.size())
                return std::nullopt;
            const std::size_t near = at + 5 + 2 * static_cast<std::size_t>(Byte(stream, at + 4));
            if (near >= stream.size() || near >= at + 2 + length)
                return std::nullopt;
            return Byte(stream, near);
        }
        if (length < 2)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

// JPEG XL's bits: least significant first within each byte; reading past the end fails.
class BitReader {
public:
    explicit BitReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::uint32_t> Bits(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++position_) {
            if (position_ / 8 >= bytes_.size())
                return std::nullopt;
            value |=
                static_cast<std::uint32_t>((Byte(bytes_, position_ / 8) >> (position_ % 8)) & 1)
                << i;
        }
        return value;
    }
    std::optional<bool> Bool() {
        const auto bit = Bits(1);
        return bit ? std::optional<bool>(*bit != 0) : std::nullopt;
    }
    // U32: a two-bit selector, then that choice's constant, or its bits plus an offset.
    struct Choice {
        int bits;
        std::uint32_t offset; // the constant itself where bits is 0
    };
    std::optional<std::uint32_t> U32(Choice c0, Choice c1, Choice c2, Choice c3) {
        const auto selector = Bits(2);
        if (!selector)
            return std::nullopt;
        const Choice choice = std::array<Choice, 4>{c0, c1, c2, c3}[*selector];
        const auto bits = Bits(choice.bits);
        return bits ? std::optional<std::uint32_t>(*bits + choice.offset) : std::nullopt;
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

// Two dimensions as the headers write them: one, a ratio, and the other where the ratio is 0.
// Only their bits are read.
template <typename Dimension> bool SkipDimensions(BitReader& bits, Dimension dimension) {
    if (!dimension())
        return false;
    const auto ratio = bits.Bits(3);
    return ratio && (*ratio != 0 || dimension());
}

bool SkipSizeHeader(BitReader& bits) {
    const auto small = bits.Bool();
    return small && SkipDimensions(bits, [&] {
               return (*small ? bits.Bits(5) : bits.U32({9, 0}, {13, 0}, {18, 0}, {30, 0}))
                   .has_value();
           });
}

bool SkipPreviewHeader(BitReader& bits) {
    const auto inEighths = bits.Bool();
    return inEighths && SkipDimensions(bits, [&] {
               return (*inEighths ? bits.U32({0, 16}, {0, 32}, {5, 1}, {9, 33})
                                  : bits.U32({6, 1}, {8, 65}, {10, 321}, {12, 1345}))
                   .has_value();
           });
}

bool SkipAnimationHeader(BitReader& bits) {
    return bits.U32({0, 100}, {0, 1000}, {10, 1}, {30, 1}) &&
           bits.U32({0, 1}, {0, 1001}, {8, 1}, {10, 1}) &&
           bits.U32({0, 0}, {3, 0}, {16, 0}, {32, 0}) && bits.Bool();
}

// The codestream of a JPEG XL fragment: as it is, or the first codestream box of its container.
std::string_view JpegXlCodestream(std::string_view bytes) {
    if (!bytes.starts_with(std::string_view("\0\0\0\x0CJXL ", 8)))
        return bytes;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        const std::size_t length = (static_cast<std::size_t>(Byte(bytes, at)) << 24) |
                                   (static_cast<std::size_t>(Byte(bytes, at + 1)) << 16) |
                                   BigEndian16(bytes, at + 2);
        const std::string_view type = bytes.substr(at + 4, 4);
        if (type == "jxlc")
            return bytes.substr(at + 8);
        if (type == "jxlp") // a part's index comes first
            return bytes.substr(std::min(bytes.size(), at + 12));
        if (length < 8)
            return {};
        at += length;
    }
    return {};
}

// Whether the image header says XYB (JPEG XL's perceptual colours, which its lossy coding
// uses; lossless coding keeps the original colours); nothing when it cannot be read, as for an
// image with extra channels described in full.
std::optional<bool> JpegXlXyb(std::string_view fragment) {
    const std::string_view stream = JpegXlCodestream(fragment);
    if (!stream.starts_with("\xFF\x0A"))
        return std::nullopt;
    BitReader bits(stream.substr(2));
    if (!SkipSizeHeader(bits))
        return std::nullopt;
    const auto allDefault = bits.Bool();
    if (!allDefault)
        return std::nullopt;
    if (*allDefault)
        return true;
    const auto extraFields = bits.Bool();
    if (!extraFields)
        return std::nullopt;
    if (*extraFields) {
        if (!bits.Bits(3)) // orientation
            return std::nullopt;
        for (bool (*skip)(BitReader&) :
             {&SkipSizeHeader, &SkipPreviewHeader, &SkipAnimationHeader}) {
            const auto present = bits.Bool(); // intrinsic size, preview, animation
            if (!present || (*present && !skip(bits)))
                return std::nullopt;
        }
    }
    const auto floating = bits.Bool();
    if (!floating)
        return std::nullopt;
    if (*floating ? !(bits.U32({0, 32}, {0, 16}, {0, 24}, {6, 1}) && bits.Bits(4))
                  : !bits.U32({0, 8}, {0, 10}, {0, 12}, {6, 1}))
        return std::nullopt;
    if (!bits.Bool()) // the 16-bit buffer flag
        return std::nullopt;
    const auto extraChannels = bits.U32({0, 0}, {0, 1}, {4, 2}, {12, 1});
    if (!extraChannels)
        return std::nullopt;
    for (std::uint32_t i = 0; i < *extraChannels; ++i)
        if (bits.Bool() != std::optional<bool>(true)) // an extra channel described in full
            return std::nullopt;
    return bits.Bool();
}

} // namespace

std::optional<std::string_view> LossyMethod(const std::string& transferSyntaxUid,
                                            const std::function<std::string()>& firstFragment) {
    for (const LossySyntax& syntax : kLossySyntaxes) {
        if (syntax.uid != transferSyntaxUid)
            continue;
        bool lossy = true;
        if (syntax.loss == Loss::NearAboveZero)
            lossy = JpegLsNear(firstFragment()).value_or(1) != 0;
        else if (syntax.loss == Loss::XybColours)
            lossy = JpegXlXyb(firstFragment()).value_or(true);
        if (!lossy)
            return std::nullopt;
        return syntax.method;
    }
    return std::nullopt;
}

} // namespace vuveza::host
