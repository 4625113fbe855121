#include "JpegWriter.h"

#include "OutputFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace vuveza::host {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to the encoder with the message.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpBack(j_common_ptr codec) {
    auto* jump = reinterpret_cast<ErrorJump*>(codec->err);
    codec->err->format_message(codec, jump->message);
    std::longjmp(jump->back, 1);
}

// Only plain data lives in this frame, as longjmp requires; *memory is malloc'ed by libjpeg.
bool Encode(const ViewImage& image, int quality, unsigned char** memory, unsigned long* size,
            ErrorJump& jump) {
    jpeg_compress_struct codec{};
    codec.err = jpeg_std_error(&jump.manager);
    jump.manager.error_exit = JumpBack;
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
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < codec.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(image.pixels + static_cast<std::size_t>(codec.next_scanline) *
                                                    static_cast<std::size_t>(image.stride));
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

} // namespace

bool WriteJpeg(const ViewImage& image, const std::string& path, int quality, std::string* reason) {
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    ErrorJump jump{};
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
