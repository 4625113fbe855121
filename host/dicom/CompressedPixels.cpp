/*
 * Gives one frame of a compressed image as a new data set with native pixels, along either of two
 * routes. The first looks the transfer syntax up in a table, gathers the frame's fragments into
 * one codestream, hands it to the codec the table names and puts the result into a copy of the
 * image's attributes. The second lets DCMTK's registered codecs decode the frame, so they must be
 * registered before it is called. Both count frames from 1 and return null on failure, but only
 * the first gives a reason.
 */
#include "host/dicom/CompressedPixels.h"

#include "FrameCopy.h"
#include "host/dicom/codecs/FrameCodecs.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <string_view>
#include <vector>

namespace vuveza::host {
namespace {

// Matched by exact UID. Entries with OwnCodec::None are recognised syntaxes that no codec here
// takes, so Decode refuses them: a JPIP file refers to its pixels instead of holding them.
constexpr KnownSyntax kSyntaxes[] = {
    {"1.2.840.10008.1.2.4.90", "JPEG 2000 (lossless only)", OwnCodec::Jpeg2000},
    {"1.2.840.10008.1.2.4.91", "JPEG 2000", OwnCodec::Jpeg2000},
    {"1.2.840.10008.1.2.4.92", "JPEG 2000 Part 2 multi-component (lossless only)",
     OwnCodec::Jpeg2000},
    {"1.2.840.10008.1.2.4.93", "JPEG 2000 Part 2 multi-component", OwnCodec::Jpeg2000},
    {"1.2.840.10008.1.2.4.201", "HTJ2K (lossless only)", OwnCodec::Jpeg2000},
    {"1.2.840.10008.1.2.4.202", "HTJ2K with RPCL options (lossless only)", OwnCodec::Jpeg2000},
    {"1.2.840.10008.1.2.4.203", "HTJ2K", OwnCodec::Jpeg2000},
    {"1.2.840.10008.1.2.4.80", "JPEG-LS Lossless", OwnCodec::JpegLs},
    {"1.2.840.10008.1.2.4.81", "JPEG-LS Near-lossless", OwnCodec::JpegLs},
    {"1.2.840.10008.1.2.4.110", "JPEG XL (lossless)", OwnCodec::JpegXl},
    {"1.2.840.10008.1.2.4.111", "JPEG XL JPEG recompression", OwnCodec::JpegXl},
    {"1.2.840.10008.1.2.4.112", "JPEG XL", OwnCodec::JpegXl},
    {"1.2.840.10008.1.2.5", "RLE Lossless", OwnCodec::Rle},
    {"1.2.840.10008.1.2.8.1", "Deflated Image Frame Compression", OwnCodec::Deflate},
    {"1.2.840.10008.1.2.4.94", "JPIP referenced", OwnCodec::None},
    {"1.2.840.10008.1.2.4.95", "JPIP referenced deflate", OwnCodec::None},
    {"1.2.840.10008.1.2.4.204", "JPIP HTJ2K referenced", OwnCodec::None},
    {"1.2.840.10008.1.2.4.205", "JPIP HTJ2K referenced deflate", OwnCodec::None},
};

// Where each frame of a codec's codestream starts: J2K's SOC and SIZ markers, JP2's signature
// box, JPEG-LS's start of image, JPEG XL's codestream signature or its container's signature box,
// an RLE header (a segment count of 1 to 15 and the first segment right after the header).
bool StartsFrame(OwnCodec codec, std::string_view bytes) {
    const auto startsWith = [&](std::string_view prefix) { return bytes.starts_with(prefix); };
    switch (codec) {
    case OwnCodec::Jpeg2000:
        // The signature box holds zero bytes, so its length is given. Without it the literal would
        // end at its first zero and become an empty prefix, which every fragment starts with.
        return startsWith("\xFF\x4F\xFF\x51") || startsWith(std::string_view("\0\0\0\x0CjP  ", 8));
    case OwnCodec::JpegLs:
        return startsWith("\xFF\xD8");
    case OwnCodec::JpegXl:
        return startsWith("\xFF\x0A") || startsWith(std::string_view("\0\0\0\x0CJXL ", 8));
    case OwnCodec::Rle:
        // Both numbers are 32-bit little endian: three segments with the first at offset 64 read
        // 03 00 00 00 40 00 00 00. The size test comes first because the later ones index the
        // bytes.
        return bytes.size() >= 8 && bytes[0] >= 1 && bytes[0] <= 15 &&
               bytes.substr(1, 3) == std::string_view("\0\0\0", 3) &&
               bytes.substr(4, 4) == std::string_view("\x40\0\0\0", 4);
    case OwnCodec::Deflate: // no mark of its own: one fragment a frame
    case OwnCodec::None:
        break;
    }
    // FrameBytes then finds no starts, so several frames in a different number of fragments are
    // refused.
    return false;
}

// JPEG 2000 and JPEG XL get only the expected size, as their codestreams describe their own
// samples. RLE and deflate streams do not, so their decoders need the whole layout.
std::optional<DecodedPixels> Decode(OwnCodec codec, std::string_view bytes,
                                    const FrameLayout& layout, std::string* reason) {
    switch (codec) {
    case OwnCodec::Jpeg2000:
        return DecodeJpeg2000(bytes, {layout.columns, layout.rows}, reason);
    case OwnCodec::JpegLs:
        return DecodeJpegLs(bytes, layout, reason);
    case OwnCodec::JpegXl:
        return DecodeJpegXl(bytes, {layout.columns, layout.rows}, reason);
    case OwnCodec::Rle:
        return DecodeRle(bytes, layout, reason);
    case OwnCodec::Deflate:
        return DecodeDeflatedFrame(bytes, layout, reason);
    case OwnCodec::None:
        break;
    }
    *reason = "has pixel data nothing here decodes";
    return std::nullopt;
}

// A view into the item's own memory, valid only while the item keeps its value. An unreadable item
// gives an empty view, which still holds its place in the fragment count.
std::string_view ItemBytes(DcmPixelItem* item) {
    Uint8* data = nullptr;
    if (item == nullptr || item->getUint8Array(data).bad() || data == nullptr)
        return {};
    return {reinterpret_cast<const char*>(data), item->getLength()};
}

// The bytes of frame (from 1): one frame takes every fragment; more frames take one fragment
// each when there are as many, else the fragments from each codestream start to the next.
bool FrameBytes(DcmPixelSequence& sequence, OwnCodec codec, long frame, long frames,
                std::string& bytes, std::string* reason) {
    std::vector<std::string_view> fragments;
    // Item 0 is the offset table, not pixel data. Its offsets are not used: frames are told apart
    // by fragment count or by codestream starts.
    for (unsigned long i = 1; i < sequence.card(); ++i) {
        DcmPixelItem* item = nullptr;
        if (sequence.getItem(item, i).bad())
            break;
        fragments.push_back(ItemBytes(item));
    }
    std::vector<std::size_t> starts;
    if (frames <= 1) {
        starts = {0};
    } else if (fragments.size() == static_cast<std::size_t>(frames)) {
        for (std::size_t i = 0; i < fragments.size(); ++i)
            starts.push_back(i);
    } else {
        // With 5 fragments for 2 frames and starts at 0 and 3, frame 1 takes fragments 0 to 2 and
        // frame 2 takes 3 and 4.
        for (std::size_t i = 0; i < fragments.size(); ++i)
            if (StartsFrame(codec, fragments[i]))
                starts.push_back(i);
    }
    // A single frame has its start at 0 even when there are no fragments, so emptiness is tested
    // separately.
    if (fragments.empty() || starts.size() < static_cast<std::size_t>(frame)) {
        *reason = "has compressed pixel data without frame " + std::to_string(frame);
        return false;
    }
    const std::size_t first = starts[frame - 1];
    // The last start has no successor, so its frame runs to the last fragment.
    const std::size_t end =
        static_cast<std::size_t>(frame) < starts.size() ? starts[frame] : fragments.size();
    bytes.clear();
    for (std::size_t i = first; i < end; ++i)
        bytes.append(fragments[i]);
    return true;
}

} // namespace

// The pointer is into the static table and stays valid; null means the syntax is not listed.
const KnownSyntax* FindOwnSyntax(const std::string& uid) {
    for (const auto& syntax : kSyntaxes)
        if (uid == syntax.uid)
            return &syntax;
    return nullptr;
}

std::unique_ptr<DcmDataset> DecodeFrameToNative(DcmDataset& dataset, OwnCodec codec, long frame,
                                                long frames, std::string* reason) {
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() || element == nullptr) {
        *reason = "has no pixel data";
        return nullptr;
    }
    auto* pixelData = static_cast<DcmPixelData*>(element);
    E_TransferSyntax key = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    // The encapsulated form is asked for under the key the pixel data was read with, so pixel data
    // stored natively yields no sequence and is refused.
    pixelData->getOriginalRepresentationKey(key, parameter);
    DcmPixelSequence* sequence = nullptr;
    if (pixelData->getEncapsulatedRepresentation(key, parameter, sequence).bad() ||
        sequence == nullptr) {
        *reason = "has no compressed pixel data where its transfer syntax wants it";
        return nullptr;
    }
    std::string bytes;
    if (!FrameBytes(*sequence, codec, frame, frames, bytes, reason))
        return nullptr;

    Uint16 rows = 0, columns = 0, samples = 1, allocated = 8, stored = 0, representation = 0;
    dataset.findAndGetUint16(DCM_Rows, rows);
    dataset.findAndGetUint16(DCM_Columns, columns);
    dataset.findAndGetUint16(DCM_SamplesPerPixel, samples);
    dataset.findAndGetUint16(DCM_BitsAllocated, allocated);
    // Bits Stored that is missing, zero or larger than Bits Allocated gives way to Bits Allocated:
    // 20 stored in 16 allocated becomes 16.
    if (dataset.findAndGetUint16(DCM_BitsStored, stored).bad() || stored == 0 || stored > allocated)
        stored = allocated;
    dataset.findAndGetUint16(DCM_PixelRepresentation, representation);
    const FrameLayout layout{columns, rows, samples, allocated, stored, representation == 1};
    const auto pixels = Decode(codec, bytes, layout, reason);
    if (!pixels)
        return nullptr;

    // Colour comes out of either decoder as red, green, blue: OpenJPEG undoes the codestream's
    // colour transform (which DICOM calls YBR_ICT or YBR_RCT), libjxl its own.
    OFString photometric;
    dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    // Other labels stay as they are: a JPEG 2000 frame marked YBR_FULL keeps that name, since no
    // codestream transform accounts for it.
    if (pixels->components == 3 &&
        (codec == OwnCodec::JpegXl || photometric == "YBR_ICT" || photometric == "YBR_RCT"))
        photometric = "RGB";
    auto native = CopyImageAttributes(dataset);
    PutFrame(*native, *pixels, photometric.c_str());
    return native;
}

// Returns null without a reason when DCMTK cannot decode the frame or the samples are not 8 or 16
// bits wide.
std::unique_ptr<DcmDataset> DecodeFrameWithDcmtk(DcmDataset& dataset, long frame) {
    DcmElement* element = nullptr;
    Uint16 bits = 0;
    // The type test must come before the cast to DcmPixelData below, which does no checking of its
    // own.
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() || element == nullptr ||
        element->ident() != EVR_PixelData ||
        dataset.findAndGetUint16(DCM_BitsAllocated, bits).bad() || (bits != 8 && bits != 16))
        return nullptr;
    auto* pixelData = static_cast<DcmPixelData*>(element);
    Uint32 size = 0;
    if (pixelData->getUncompressedFrameSize(&dataset, size).bad() || size == 0)
        return nullptr;
    // DICOM values have even length, so an odd frame gets a zero byte at its end: 3 by 3 samples
    // of 8 bits take 9 bytes in a buffer of 10. DCMTK is still told the unpadded size.
    std::vector<Uint8> samples(size + size % 2);
    // Zero tells DCMTK that the frame's first fragment is not known, so it looks for it. DCMTK
    // counts frames from 0, hence frame - 1 in the call.
    Uint32 startFragment = 0;
    OFString colourModel;
    if (pixelData
            ->getUncompressedFrame(&dataset, static_cast<Uint32>(frame - 1), startFragment,
                                   samples.data(), size, colourModel)
            .bad())
        return nullptr;
    auto native = CopyImageAttributes(dataset);
    PutPixelData(*native, samples, bits);
    return native;
}

} // namespace vuveza::host
