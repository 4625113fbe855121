// JPEG-LS, lossless and near-lossless, through CharLS's C interface (which reports errors rather
// than throwing them across the library's boundary). CharLS reads the precision of the samples
// from the codestream itself, so 8-bit data with 7 bits stored, which DCMTK's own copy of an
// older CharLS refuses, decodes like any other.
#include "host/dicom/codecs/FrameCodecs.h"

#include <charls/charls.h>

#include <memory>

namespace vuveza::host {

std::optional<DecodedPixels> DecodeJpegLs(std::string_view bytes, const FrameLayout& layout,
                                          std::string* reason) {
    const auto fail = [&](const std::string& what) {
        *reason = "has a JPEG-LS frame CharLS cannot decode (" + what + ")";
        return std::nullopt;
    };
    const std::unique_ptr<charls_jpegls_decoder, decltype(&charls_jpegls_decoder_destroy)> decoder(
        charls_jpegls_decoder_create(), charls_jpegls_decoder_destroy);
    if (!decoder)
        return fail("no decoder");
    charls_frame_info info{};
    charls_interleave_mode interleave = charls::interleave_mode::none;
    charls_jpegls_errc error =
        charls_jpegls_decoder_set_source_buffer(decoder.get(), bytes.data(), bytes.size());
    if (error == charls::jpegls_errc::success)
        error = charls_jpegls_decoder_read_header(decoder.get());
    if (error == charls::jpegls_errc::success)
        error = charls_jpegls_decoder_get_frame_info(decoder.get(), &info);
    if (error == charls::jpegls_errc::success)
        error = charls_jpegls_decoder_get_interleave_mode(decoder.get(), &interleave);
    if (error != charls::jpegls_errc::success)
        return fail(charls_get_error_message(error));
    if (info.component_count != 1 && info.component_count != 3)
        return fail(std::to_string(info.component_count) + " components");
    if (info.width != static_cast<std::uint32_t>(layout.columns) ||
        info.height != static_cast<std::uint32_t>(layout.rows))
        return fail("it is " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                    ", the data set says " + std::to_string(layout.columns) + " x " +
                    std::to_string(layout.rows));

    DecodedPixels pixels;
    pixels.columns = layout.columns;
    pixels.rows = layout.rows;
    pixels.components = info.component_count;
    pixels.bitsStored = info.bits_per_sample; // 2 to 16, which CharLS has checked
    pixels.isSigned = layout.isSigned;        // JPEG-LS codes the bits; the sign is DICOM's
    const std::size_t width = pixels.BytesPerSample();
    const std::size_t count = std::size_t(info.width) * info.height;
    std::size_t size = 0;
    if (charls_jpegls_decoder_get_destination_size(decoder.get(), 0, &size) !=
            charls::jpegls_errc::success ||
        size != count * pixels.components * width)
        return fail("an unexpected frame size");
    std::vector<std::uint8_t> decoded(size);
    error = charls_jpegls_decoder_decode_to_buffer(decoder.get(), decoded.data(), size, 0);
    if (error != charls::jpegls_errc::success)
        return fail(charls_get_error_message(error));
    if (pixels.components == 1 || interleave != charls::interleave_mode::none) {
        pixels.samples = std::move(decoded);
        return pixels;
    }
    // Without interleaving CharLS gives the planes one after the other; the native frame
    // interleaves them.
    pixels.samples.resize(size);
    for (std::size_t plane = 0; plane < 3; ++plane)
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t b = 0; b < width; ++b)
                pixels.samples[(i * 3 + plane) * width + b] =
                    decoded[(plane * count + i) * width + b];
    return pixels;
}

} // namespace vuveza::host
