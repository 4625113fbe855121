// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the caller's setjmp with the message. Only plain data may live in that caller's frame.
#pragma once

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace vuveza::host {

struct JpegErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] inline void JpegJumpBack(j_common_ptr codec) {
    auto* jump = reinterpret_cast<JpegErrorJump*>(codec->err);
    codec->err->format_message(codec, jump->message);
    std::longjmp(jump->back, 1);
}

// The codec's error manager, set to jump.
inline jpeg_error_mgr* JumpingErrors(JpegErrorJump& jump) {
    jpeg_error_mgr* errors = jpeg_std_error(&jump.manager);
    jump.manager.error_exit = JpegJumpBack;
    return errors;
}

} // namespace vuveza::host
