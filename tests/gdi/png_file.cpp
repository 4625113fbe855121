// PNG output of test surfaces: the images a person looks at when text rendering changes.
#include "GdiTest.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace vuveza::test {

// The assertions return from this function only: the test is marked as failed, but its caller
// carries on.
void WritePng(const Canvas& surface, const std::string& name) {
    std::filesystem::create_directories(VUVEZA_PNG_DIR);
    const std::string path = std::string(VUVEZA_PNG_DIR) + "/" + name + ".png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a non-zero value, so it must be
    // set before the first write call.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        FAIL() << "cannot write " << path;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width()),
                 static_cast<png_uint_32>(surface.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row of 8-bit RGB, three bytes per pixel without padding.
    std::vector<png_byte> row(static_cast<std::size_t>(surface.width()) * 3);
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            const COLORREF c = surface.At(x, y);
            // PNG wants red, green, blue in that order, so the components are taken out of the
            // COLORREF one by one.
            row[x * 3] = GetRValue(c);
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetBValue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

} // namespace vuveza::test
