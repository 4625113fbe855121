// PNG and JPEG decoded by the Windows Imaging Component and converted to 24-bit RGB.
#include "ImageDecoding.h"
#include "host/output/WicImaging.h"

#include "platform/text.h"
#include "platform/win32.h"

#include <cstdio>

namespace vuveza::host {

// Each WIC call runs only while result still holds success, so the first failure skips the rest
// and ends in the one "damaged" message below. The width and height of image are set last, after
// the pixels have arrived.
bool DecodeImage(const std::string& path, ImageFormat format, int, RgbImage& image,
                 std::string* reason) {
    using platform::ComRef;
    const std::u16string wide = platform::Utf8ToUtf16(path);
    ComRef<IWICImagingFactory> factory;
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    ComRef<IWICFormatConverter> converter;
    HRESULT result = wic::CreateImagingFactory(factory);
    if (SUCCEEDED(result))
        result = factory->CreateDecoderFromFilename(AsWide(wide.c_str()), nullptr, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, decoder.put());
    if (SUCCEEDED(result))
        result = decoder->GetFrame(0, frame.put());
    UINT width = 0, height = 0;
    if (SUCCEEDED(result))
        result = frame->GetSize(&width, &height);
    // Checked before the pixel buffer is sized, so an oversized picture costs no memory and gets
    // its own message instead of "damaged".
    if (SUCCEEDED(result) && !FitsAView(width, height)) {
        *reason = TooLarge(path, width, height);
        return false;
    }
    if (SUCCEEDED(result))
        result = factory->CreateFormatConverter(converter.put());
    // The decoder's frame may have another pixel format; the converter makes it three bytes a
    // pixel in the order red, green, blue.
    if (SUCCEEDED(result))
        result =
            converter->Initialize(frame.get(), GUID_WICPixelFormat24bppRGB, WICBitmapDitherTypeNone,
                                  nullptr, 0, WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(result)) {
        // Rows are packed without padding: 101 pixels make a stride of 303 bytes, and 50 such rows
        // 15150 bytes.
        image.rgb.resize(std::size_t(width) * height * 3);
        result = converter->CopyPixels(nullptr, width * 3, static_cast<UINT>(image.rgb.size()),
                                       image.rgb.data());
    }
    if (FAILED(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
        *reason = path + ": damaged " + FormatName(format) + " (WIC error " + code + ")";
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    return true;
}

} // namespace vuveza::host
