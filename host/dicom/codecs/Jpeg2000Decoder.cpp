/*
 * Turns one JPEG 2000 frame held in memory into interleaved little-endian stored values. OpenJPEG
 * pulls the bytes through the read, skip and seek callbacks, which share one position in a
 * MemoryReader, while its error callback leaves the reason for a failure in a string. The order is
 * fixed: set up the codec, attach the stream, read the header, check the size and component
 * layout, and only then decode and copy the planes. Each failure returns nothing and writes the
 * reason.
 */
#include "host/dicom/codecs/FrameCodecs.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vuveza::host {
namespace {

// OpenJPEG reads through callbacks; this one serves a buffer in memory.
struct MemoryReader {
    std::string_view bytes;
    std::size_t at = 0;
};

OPJ_SIZE_T Read(void* into, OPJ_SIZE_T size, void* user) {
    auto& reader = *static_cast<MemoryReader*>(user);
    // Cannot wrap below zero, because all three callbacks keep `at` between 0 and the buffer's
    // size. At the end OpenJPEG expects -1 rather than a count of 0.
    const std::size_t left = reader.bytes.size() - reader.at;
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t count = std::min<std::size_t>(size, left);
    std::memcpy(into, reader.bytes.data() + reader.at, count);
    reader.at += count;
    return count;
}

OPJ_OFF_T Skip(OPJ_OFF_T count, void* user) {
    auto& reader = *static_cast<MemoryReader*>(user);
    // Clamped at both ends, and the distance really moved is what goes back: with 10 bytes and
    // `at` 8, a skip of 5 stops at 10 and returns 2.
    const auto target = std::clamp<OPJ_OFF_T>(static_cast<OPJ_OFF_T>(reader.at) + count, 0,
                                              static_cast<OPJ_OFF_T>(reader.bytes.size()));
    const OPJ_OFF_T moved = target - static_cast<OPJ_OFF_T>(reader.at);
    reader.at = static_cast<std::size_t>(target);
    return moved;
}

OPJ_BOOL Seek(OPJ_OFF_T to, void* user) {
    auto& reader = *static_cast<MemoryReader*>(user);
    // A position equal to the size is accepted; the next Read then reports the end.
    if (to < 0 || static_cast<std::size_t>(to) > reader.bytes.size())
        return OPJ_FALSE;
    reader.at = static_cast<std::size_t>(to);
    return OPJ_TRUE;
}

// OpenJPEG's messages end in a newline; the last error is the reason.
void KeepError(const char* message, void* user) {
    auto& error = *static_cast<std::string*>(user);
    error = message;
    while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
        error.pop_back();
}
void Ignore(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

bool IsJp2File(std::string_view bytes) {
    static constexpr unsigned char kSignature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' '};
    return bytes.size() >= sizeof kSignature &&
           std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

} // namespace

std::optional<DecodedPixels> DecodeJpeg2000(std::string_view bytes,
                                            const FrameExpectation& expected, std::string* reason) {
    // Stands as the reason when a call fails without OpenJPEG having reported an error.
    std::string error = "damaged codestream";
    const auto fail = [&](const std::string& what) {
        *reason = "has a JPEG 2000 frame OpenJPEG cannot decode (" + what + ")";
        return std::nullopt;
    };
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_decompress(IsJp2File(bytes) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    opj_set_error_handler(codec.get(), KeepError, &error);
    opj_set_warning_handler(codec.get(), Ignore, nullptr);
    opj_set_info_handler(codec.get(), Ignore, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return fail(error);

    // The stream keeps a pointer to this reader, so it is declared first and outlives the stream.
    MemoryReader reader{bytes};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_default_create(OPJ_TRUE));
    opj_stream_set_user_data(stream.get(), &reader, nullptr);
    opj_stream_set_user_data_length(stream.get(), bytes.size());
    opj_stream_set_read_function(stream.get(), Read);
    opj_stream_set_skip_function(stream.get(), Skip);
    opj_stream_set_seek_function(stream.get(), Seek);

    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header))
        return fail(error);
    // Owned from here on, so the early returns below release the image too.
    std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    const int columns = static_cast<int>(image->x1 - image->x0);
    const int rows = static_cast<int>(image->y1 - image->y0);
    const int components = static_cast<int>(image->numcomps);
    if (components != 1 && components != 3)
        return fail(std::to_string(components) + " components");
    if (columns != expected.columns || rows != expected.rows)
        return fail("it is " + std::to_string(columns) + " x " + std::to_string(rows) +
                    ", the data set says " + std::to_string(expected.columns) + " x " +
                    std::to_string(expected.rows));
    int precision = 0;
    for (int c = 0; c < components; ++c) {
        const opj_image_comp_t& component = image->comps[c];
        // The copy below takes columns x rows values from every component, and a subsampled plane
        // would hold fewer.
        if (component.dx != 1 || component.dy != 1)
            return fail("subsampled components");
        if (component.prec < 1 || component.prec > 16)
            return fail(std::to_string(component.prec) + "-bit samples");
        // The deepest component sets one width for all: precisions of 8, 8 and 12 give 12, so
        // every sample takes two bytes.
        precision = std::max<int>(precision, static_cast<int>(component.prec));
    }
    if (!opj_decode(codec.get(), stream.get(), image.get()) ||
        !opj_end_decompress(codec.get(), stream.get()))
        return fail(error);

    DecodedPixels pixels;
    pixels.columns = columns;
    pixels.rows = rows;
    pixels.components = components;
    pixels.bitsStored = precision;
    pixels.isSigned = image->comps[0].sgnd != 0;
    // Follows from bitsStored, so that must be set first.
    const int width = pixels.BytesPerSample();
    const std::size_t count = std::size_t(columns) * rows;
    pixels.samples.resize(count * components * width);
    for (int c = 0; c < components; ++c) {
        const OPJ_INT32* from = image->comps[c].data;
        if (from == nullptr)
            return fail("a component without data");
        for (std::size_t i = 0; i < count; ++i) {
            // Unsigned, so a negative sample keeps its two's complement bits: -2 in two bytes is
            // stored as FE FF.
            const auto value = static_cast<std::uint32_t>(from[i]);
            // With three components of two bytes, component 2 of pixel 1 starts at byte (1 x 3 +
            // 2) x 2 = 10.
            std::uint8_t* to = &pixels.samples[(i * components + c) * width];
            to[0] = static_cast<std::uint8_t>(value);
            if (width == 2)
                to[1] = static_cast<std::uint8_t>(value >> 8);
        }
    }
    return pixels;
}

} // namespace vuveza::host
