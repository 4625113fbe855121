/*
 * Decodes a PNG through libpng's simplified API, header first and then pixels; a failure in either
 * step gives an empty image.
 */
#include "PngImage.h"

#include <png.h>

namespace vuveza::test {

RgbImage ReadPng(const std::string& path) {
    RgbImage image;
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str()))
        return image;
    // Must be set before PNG_IMAGE_SIZE, which derives the buffer size from it: 3 bytes a pixel.
    reader.format = PNG_FORMAT_RGB;
    image.rgb.resize(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&reader);
        image.rgb.clear();
        return image;
    }
    image.width = static_cast<int>(reader.width);
    image.height = static_cast<int>(reader.height);
    return image;
}

} // namespace vuveza::test
