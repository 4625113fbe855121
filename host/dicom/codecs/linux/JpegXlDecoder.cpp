#include "host/dicom/codecs/FrameCodecs.h"

#include <dlfcn.h>
#include <jxl/decode.h>

#include <memory>
#include <optional>

namespace vuveza::host {
namespace {

// libjxl is opened at the first JPEG XL frame rather than linked: loaded with the tool it would
// cost every run several milliseconds (it, its Highway, Brotli and Little CMS libraries, and
// Highway timing its clock as it loads), and few batches hold a JPEG XL file. VUVEZA_LIBJXL is
// the name of the library the build found (its soname), so the one the tool was built against.
struct Libjxl {
    decltype(&JxlDecoderCreate) create;
    decltype(&JxlDecoderDestroy) destroy;
    decltype(&JxlDecoderSubscribeEvents) subscribeEvents;
    decltype(&JxlDecoderSetInput) setInput;
    decltype(&JxlDecoderCloseInput) closeInput;
    decltype(&JxlDecoderProcessInput) processInput;
    decltype(&JxlDecoderGetBasicInfo) getBasicInfo;
    decltype(&JxlDecoderImageOutBufferSize) imageOutBufferSize;
    decltype(&JxlDecoderSetImageOutBuffer) setImageOutBuffer;
};

// The library is never closed: a process that decoded one JPEG XL frame may meet another.
const Libjxl* OpenLibjxl() {
    static const std::optional<Libjxl> opened = []() -> std::optional<Libjxl> {
        void* library = dlopen(VUVEZA_LIBJXL, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return std::nullopt;
        const auto find = [&](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        Libjxl jxl{};
        if (find(jxl.create, "JxlDecoderCreate") && find(jxl.destroy, "JxlDecoderDestroy") &&
            find(jxl.subscribeEvents, "JxlDecoderSubscribeEvents") &&
            find(jxl.setInput, "JxlDecoderSetInput") &&
            find(jxl.closeInput, "JxlDecoderCloseInput") &&
            find(jxl.processInput, "JxlDecoderProcessInput") &&
            find(jxl.getBasicInfo, "JxlDecoderGetBasicInfo") &&
            find(jxl.imageOutBufferSize, "JxlDecoderImageOutBufferSize") &&
            find(jxl.setImageOutBuffer, "JxlDecoderSetImageOutBuffer"))
            return jxl;
        return std::nullopt;
    }();
    return opened ? &*opened : nullptr;
}

} // namespace

std::optional<DecodedPixels> DecodeJpegXl(std::string_view bytes, const FrameExpectation& expected,
                                          std::string* reason) {
    const auto fail = [&](const std::string& what) {
        *reason = "has a JPEG XL frame libjxl cannot decode (" + what + ")";
        return std::nullopt;
    };
    const Libjxl* jxl = OpenLibjxl();
    if (jxl == nullptr) {
        *reason = "has a JPEG XL frame, and libjxl (" VUVEZA_LIBJXL ") cannot be loaded";
        return std::nullopt;
    }
    std::unique_ptr<JxlDecoder, decltype(jxl->destroy)> decoder(jxl->create(nullptr), jxl->destroy);
    if (!decoder ||
        jxl->subscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS ||
        jxl->setInput(decoder.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                      bytes.size()) != JXL_DEC_SUCCESS)
        return fail("no decoder");
    jxl->closeInput(decoder.get());

    DecodedPixels pixels;
    JxlPixelFormat format{1, JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN, 0};
    for (;;) {
        const JxlDecoderStatus status = jxl->processInput(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (jxl->getBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                return fail("no image header");
            pixels.columns = static_cast<int>(info.xsize);
            pixels.rows = static_cast<int>(info.ysize);
            pixels.components = info.num_color_channels == 3 ? 3 : 1;
            pixels.bitsStored = static_cast<int>(info.bits_per_sample);
            if (info.exponent_bits_per_sample != 0 || pixels.bitsStored < 1 ||
                pixels.bitsStored > 16)
                return fail("samples that are not whole numbers of 1 to 16 bits");
            if (pixels.columns != expected.columns || pixels.rows != expected.rows)
                return fail("it is " + std::to_string(pixels.columns) + " x " +
                            std::to_string(pixels.rows) + ", the data set says " +
                            std::to_string(expected.columns) + " x " +
                            std::to_string(expected.rows));
            format = {static_cast<std::uint32_t>(pixels.components),
                      pixels.bitsStored > 8 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN,
                      0};
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            std::size_t size = 0;
            if (jxl->imageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS)
                return fail("no output size");
            pixels.samples.resize(size);
            if (jxl->setImageOutBuffer(decoder.get(), &format, pixels.samples.data(), size) !=
                JXL_DEC_SUCCESS)
                return fail("no output buffer");
        } else if (status == JXL_DEC_FULL_IMAGE || status == JXL_DEC_SUCCESS) {
            break;
        } else {
            return fail(status == JXL_DEC_NEED_MORE_INPUT ? "the codestream ends early"
                                                          : "damaged codestream");
        }
    }
    if (pixels.samples.empty())
        return fail("no image");
    // libjxl 0.7 gives the samples in the codestream's own range (djxl writes them as they come
    // with a maximum of 2^bits - 1): they are the stored values Bits Stored describes.
    return pixels;
}

} // namespace vuveza::host
