/*
 * Decodes a PNG or JPEG file into packed RGB rows. DecodeImage opens the file and picks the path:
 * ReadPng writes its own reason, while DecodeJpeg hands back either the jump's message or the
 * sides that were too large, from which DecodeImage builds the reason. Both check the size with
 * FitsAView before they allocate the pixels.
 */
#include "ImageDecoding.h"
#include "JpegErrors.h"

#include <png.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace vuveza::host {
namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool ReadPng(std::FILE* file, const std::string& path, RgbImage& image, std::string* reason) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&png, file)) {
        *reason = path + ": damaged PNG (" + png.message + ")";
        return false;
    }
    if (!FitsAView(png.width, png.height)) {
        *reason = TooLarge(path, png.width, png.height);
        // The begin call left libpng's reading state in png, so a return before the finish call
        // has to release it.
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGB; // transparency is laid on black, as the view's background
    // The format has to be set first, as PNG_IMAGE_SIZE takes the 3 bytes a pixel from it. resize
    // fills the new bytes with zeros, and without a background colour libpng blends transparent
    // pixels onto what the buffer holds, hence black.
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        *reason = path + ": damaged PNG (" + png.message + ")";
        png_image_free(&png);
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    return true;
}

// Only plain data lives in this frame, as longjmp requires: the rows go to image's vector, which
// is sized before the jump can come and freed by the caller.
bool DecodeJpeg(std::FILE* file, int leastSide, RgbImage& image, JpegErrorJump& jump,
                unsigned long* tooLargeWidth, unsigned long* tooLargeHeight) {
    jpeg_decompress_struct codec{};
    codec.err = JumpingErrors(jump);
    // setjmp returns 0 at first; a fatal libjpeg error in a later call comes back here with 1, its
    // message already in jump.
    if (setjmp(jump.back)) {
        jpeg_destroy_decompress(&codec);
        return false;
    }
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, file);
    jpeg_read_header(&codec, TRUE);
    codec.out_color_space = JCS_RGB;
    // The smallest of libjpeg's scales that keeps leastSide on both sides.
    for (unsigned denominator = 8; leastSide > 0 && denominator > 1; denominator /= 2) {
        // For 2000 x 1200 and leastSide 256, 1/8 gives 250 x 150 and fails, 1/4 gives 500 x 300
        // and is taken. When no denominator fits, the scale stays at the full size that
        // jpeg_read_header set.
        if (codec.image_width / denominator >= unsigned(leastSide) &&
            codec.image_height / denominator >= unsigned(leastSide)) {
            codec.scale_num = 1;
            codec.scale_denom = denominator;
            break;
        }
    }
    // Applies the scale before the size is tested, so a JPEG beyond the limit can still pass once
    // it is reduced.
    jpeg_calc_output_dimensions(&codec);
    if (!FitsAView(codec.output_width, codec.output_height)) {
        *tooLargeWidth = codec.output_width;
        *tooLargeHeight = codec.output_height;
        jpeg_destroy_decompress(&codec);
        return false;
    }
    image.width = static_cast<int>(codec.output_width);
    image.height = static_cast<int>(codec.output_height);
    image.rgb.resize(std::size_t(image.width) * image.height * 3);
    jpeg_start_decompress(&codec);
    while (codec.output_scanline < codec.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the row's address has to be worked out
        // again for each call.
        JSAMPROW row = &image.rgb[std::size_t(codec.output_scanline) * image.width * 3];
        jpeg_read_scanlines(&codec, &row, 1);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return true;
}

} // namespace

bool DecodeImage(const std::string& path, ImageFormat format, int leastSide, RgbImage& image,
                 std::string* reason) {
    const File file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        *reason = "cannot read " + path + " (" + std::generic_category().message(errno) + ")";
        return false;
    }
    if (format == ImageFormat::Png)
        return ReadPng(file.get(), path, image, reason);
    JpegErrorJump jump{};
    // These stay 0 unless DecodeJpeg finds the picture too large, so width > 0 tells that refusal
    // from a damaged file.
    unsigned long width = 0, height = 0;
    if (DecodeJpeg(file.get(), leastSide, image, jump, &width, &height))
        return true;
    *reason =
        width > 0 ? TooLarge(path, width, height) : path + ": damaged JPEG (" + jump.message + ")";
    return false;
}

} // namespace vuveza::host
