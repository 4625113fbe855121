/*
 * Decodes one JPEG XL frame with libjxl into whole-number samples and refuses a frame whose size
 * differs from what the data set says. The decoder is driven by its events: the basic info fixes
 * the sample format, the request for an output buffer sizes the samples with that format, and the
 * finished image ends the loop. Failures all go through one lambda, which fills in the reason and
 * returns nothing.
 */
#include "FrameCodecs.h"

#include <jxl/decode.h>

#include <memory>

namespace vuveza::overlay {
namespace {

// Lets the unique_ptr below destroy the decoder on each of the many return paths.
struct DecoderDeleter {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};

} // namespace

std::optional<DecodedPixels> DecodeJpegXl(std::string_view bytes, const FrameExpectation& expected,
                                          std::string* reason) {
    const auto fail = [&](const std::string& what) {
        *reason = "has a JPEG XL frame libjxl cannot decode (" + what + ")";
        return std::nullopt;
    };
    std::unique_ptr<JxlDecoder, DecoderDeleter> decoder(JxlDecoderCreate(nullptr));
    if (!decoder ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           bytes.size()) != JXL_DEC_SUCCESS)
        return fail("no decoder");
    // The whole frame was handed over at once; closing the input lets libjxl judge whether the
    // stream is complete.
    JxlDecoderCloseInput(decoder.get());

    DecodedPixels pixels;
    // Only a starting value: the basic info event replaces it before the output buffer is sized.
    JxlPixelFormat format{1, JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN, 0};
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                return fail("no image header");
            pixels.columns = static_cast<int>(info.xsize);
            pixels.rows = static_cast<int>(info.ysize);
            pixels.components = info.num_color_channels == 3 ? 3 : 1;
            pixels.bitsStored = static_cast<int>(info.bits_per_sample);
            // A nonzero exponent size means floating-point samples, which Bits Stored cannot
            // describe.
            if (info.exponent_bits_per_sample != 0 || pixels.bitsStored < 1 ||
                pixels.bitsStored > 16)
                return fail("samples that are not whole numbers of 1 to 16 bits");
            if (pixels.columns != expected.columns || pixels.rows != expected.rows)
                return fail("it is " + std::to_string(pixels.columns) + " x " +
                            std::to_string(pixels.rows) + ", the data set says " +
                            std::to_string(expected.columns) + " x " +
                            std::to_string(expected.rows));
            // Above 8 bits a sample takes two bytes, low byte first, and the final 0 asks for rows
            // without padding: 512 x 512 grey at 12 bits gives 524288 bytes.
            format = {static_cast<std::uint32_t>(pixels.components),
                      pixels.bitsStored > 8 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN,
                      0};
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            std::size_t size = 0;
            if (JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS)
                return fail("no output size");
            pixels.samples.resize(size);
            if (JxlDecoderSetImageOutBuffer(decoder.get(), &format, pixels.samples.data(), size) !=
                JXL_DEC_SUCCESS)
                return fail("no output buffer");
        } else if (status == JXL_DEC_FULL_IMAGE || status == JXL_DEC_SUCCESS) {
            // Ending without an image is possible here; the check for empty samples after the loop
            // catches it.
            break;
        } else {
            return fail(status == JXL_DEC_NEED_MORE_INPUT ? "the codestream ends early"
                                                          : "damaged codestream");
        }
    }
    if (pixels.samples.empty())
        return fail("no image");
    // libjxl 0.7 gives the samples in the codestream's own range (djxl writes them as they come
    // with a maximum of 2^bits - 1): they are the stored values Bits Stored describes.
    return pixels;
}

} // namespace vuveza::overlay
