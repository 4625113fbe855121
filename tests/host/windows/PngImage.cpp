// PNG and JPEG decoded with the Windows Imaging Component and converted to 24-bit RGB.
#include "PngImage.h"
#include "JpegImage.h"

#include "host/output/WicImaging.h"
#include "platform/text.h"
#include "platform/win32.h"

#include <string>

namespace vuveza::test {
namespace {

using vuveza::platform::ComRef;

// An empty image unless the file is of that container format.
RgbImage Decode(const std::string& path, REFGUID wanted) {
    // Every step below runs only while result holds success, so the first failure skips the rest
    // and reaches the cleanup at the end with its code intact.
    RgbImage image;
    const std::u16string wide = vuveza::platform::Utf8ToUtf16(path);
    ComRef<IWICImagingFactory> factory;
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    ComRef<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    HRESULT result = vuveza::host::wic::CreateImagingFactory(factory);
    if (SUCCEEDED(result))
        result = factory->CreateDecoderFromFilename(AsWide(wide.c_str()), nullptr, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, decoder.put());
    GUID container{};
    if (SUCCEEDED(result))
        result = decoder->GetContainerFormat(&container);
    // The factory opens any format it has a decoder for, so without this test ReadPng would accept
    // a JPEG, and a test of the written format would prove nothing.
    if (SUCCEEDED(result) && container != wanted)
        result = E_FAIL;
    if (SUCCEEDED(result))
        result = decoder->GetFrame(0, frame.put());
    if (SUCCEEDED(result))
        result = factory->CreateFormatConverter(converter.put());
    if (SUCCEEDED(result))
        result =
            converter->Initialize(frame.get(), GUID_WICPixelFormat24bppRGB, WICBitmapDitherTypeNone,
                                  nullptr, 0, WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(result))
        result = converter->GetSize(&width, &height);
    if (SUCCEEDED(result)) {
        // Rows are packed without padding, so the stride is width * 3: 128x64 pixels take 24576
        // bytes, and pixel (x, y) starts at (y * width + x) * 3. The buffer must have its full
        // size before CopyPixels writes into it.
        image.rgb.resize(std::size_t(width) * height * 3);
        result = converter->CopyPixels(nullptr, width * 3, static_cast<UINT>(image.rgb.size()),
                                       image.rgb.data());
    }
    // The size is set only once the pixels are in; a failed copy drops the buffer already
    // allocated, so partial pixels are not returned.
    if (SUCCEEDED(result)) {
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
    } else {
        image.rgb.clear();
    }
    return image;
}

} // namespace

RgbImage ReadPng(const std::string& path) {
    return Decode(path, GUID_ContainerFormatPng);
}

RgbImage ReadJpeg(const std::string& path) {
    return Decode(path, GUID_ContainerFormatJpeg);
}

} // namespace vuveza::test
