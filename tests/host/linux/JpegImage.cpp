/*
 * Decodes a JPEG file into RGB rows with libjpeg. The library's fatal errors, which by default
 * exit the process, become a jump back into the reader, which cleans up and returns an empty
 * image.
 */
#include "JpegImage.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace vuveza::test {

namespace jpeg_detail {
// The manager must stay the first member: Back casts the pointer to it, held in codec->err, to the
// whole Jump.
struct Jump {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};
[[noreturn]] inline void Back(j_common_ptr codec) {
    std::longjmp(reinterpret_cast<Jump*>(codec->err)->back, 1);
}
} // namespace jpeg_detail

RgbImage ReadJpeg(const std::string& path) {
    RgbImage image;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return image;
    jpeg_decompress_struct codec{};
    jpeg_detail::Jump jump{};
    codec.err = jpeg_std_error(&jump.manager);
    jump.manager.error_exit = jpeg_detail::Back;
    // Returns 0 when set and 1 when Back jumps here, so it must come before the first codec call
    // that can fail.
    if (setjmp(jump.back)) {
        jpeg_destroy_decompress(&codec);
        std::fclose(file);
        image.rgb.clear();
        image.width = image.height = 0;
        return image;
    }
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, file);
    jpeg_read_header(&codec, TRUE);
    // Goes after the header, which sets a default, and before the start, which fixes the output
    // size and format.
    codec.out_color_space = JCS_RGB;
    jpeg_start_decompress(&codec);
    image.rgb.resize(std::size_t(codec.output_width) * codec.output_height * 3);
    while (codec.output_scanline < codec.output_height) {
        // jpeg_read_scanlines advances output_scanline, which moves the row pointer and ends the
        // loop.
        JSAMPROW row = &image.rgb[std::size_t(codec.output_scanline) * codec.output_width * 3];
        jpeg_read_scanlines(&codec, &row, 1);
    }
    image.width = static_cast<int>(codec.output_width);
    image.height = static_cast<int>(codec.output_height);
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    std::fclose(file);
    return image;
}

} // namespace vuveza::test
