/*
 * Compresses a view to JPEG in memory and only then passes the bytes to WriteOutputFile, so a
 * failed compression touches no file. Encode returns false on a fatal libjpeg error, whose text
 * WriteJpeg takes from the jump.
 */
#include "JpegWriter.h"

#include "JpegErrors.h"
#include "host/output/OutputFile.h"

#include <cstdlib>

namespace vuveza::host {
namespace {

// Only plain data lives in this frame, as longjmp requires; *memory is malloc'ed by libjpeg.
bool Encode(const ViewImage& image, int quality, unsigned char** memory, unsigned long* size,
            JpegErrorJump& jump) {
    jpeg_compress_struct codec{};
    codec.err = JumpingErrors(jump);
    if (setjmp(jump.back)) {
        jpeg_destroy_compress(&codec);
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, memory, size);
    codec.image_width = static_cast<JDIMENSION>(image.width);
    codec.image_height = static_cast<JDIMENSION>(image.height);
    codec.input_components = 3;
    codec.in_color_space = JCS_EXT_BGR;
    // The defaults depend on in_color_space, so that is set before. They include a quality of
    // their own, so jpeg_set_quality has to come after.
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < codec.image_height) {
        // libjpeg's row type is not const, though compression only reads the row. Stepping by
        // stride skips any padding between rows.
        JSAMPROW row =
            const_cast<JSAMPROW>(image.pixels + static_cast<std::size_t>(codec.next_scanline) *
                                                    static_cast<std::size_t>(image.stride));
        jpeg_write_scanlines(&codec, &row, 1);
    }
    // Flushes the last bytes and stores the final buffer address and length through memory and
    // size, which are not to be relied on before this.
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

} // namespace

bool WriteJpeg(const ViewImage& image, const std::string& path, int quality, std::string* reason) {
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    JpegErrorJump jump{};
    const bool encoded = Encode(image, quality, &memory, &size, jump);
    bool written = false;
    if (!encoded)
        *reason = "cannot write " + path + " (JPEG: " + jump.message + ")";
    else
        written = WriteOutputFile(path, {memory, size}, reason);
    std::free(memory);
    return written;
}

} // namespace vuveza::host
