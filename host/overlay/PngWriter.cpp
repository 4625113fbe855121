/*
 * Encodes a view image into a PNG file through libpng, row by row. WritePng opens the file,
 * creates libpng's structures, sets the jump target, then sends header, rows and trailer in that
 * order. A libpng error goes through OnError, which stores its text in WritePng's Failure and
 * jumps back, so the caller gets false and a reason.
 */
#include "PngWriter.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vuveza::overlay {
namespace {

int FilterFlags(const std::string& name) {
    if (name == "none")
        return PNG_FILTER_NONE;
    if (name == "sub")
        return PNG_FILTER_SUB;
    if (name == "up")
        return PNG_FILTER_UP;
    if (name == "avg")
        return PNG_FILTER_AVG;
    if (name == "paeth")
        return PNG_FILTER_PAETH;
    // For other names libpng picks among all the filters, row by row.
    return PNG_ALL_FILTERS;
}

struct Failure {
    std::string message;
};

// libpng reports errors through longjmp by default; the handlers keep the message and jump
// back into WritePng, which owns every resource through objects declared before setjmp.
void OnError(png_structp png, png_const_charp message) {
    // Copied before the jump, because libpng may have built the text in a stack buffer that the
    // jump abandons.
    static_cast<Failure*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool WritePng(const ViewImage& image, const std::string& path, const PngSettings& settings,
              std::string* reason) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        *reason = "cannot write " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    Failure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *reason = "cannot write " + path + " (out of memory)";
        return false;
    }
    // Returns 0 on this first pass, and 1 when OnError jumps back from a libpng call below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *reason = "cannot write " + path + " (" + failure.message + ")";
        return false;
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, settings.level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, FilterFlags(settings.filter));
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_set_bgr(png); // the view is laid out as a DIB: blue, green, red
    // Widening y first keeps the offset from overflowing int: row 40000 at stride 60000 starts at
    // byte 2,400,000,000.
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // FileCloser drops fclose's result, so this flush is what reports a full disk for bytes still
    // in stdio's buffer.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        *reason = "cannot write " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

} // namespace vuveza::overlay
