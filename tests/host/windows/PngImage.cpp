// PNG and JPEG decoded with the Windows Imaging Component and converted to 24-bit RGB.
#include "PngImage.h"
#include "JpegImage.h"

#include <wincodec.h>
#include <windows.h>

namespace vuveza::test {
namespace {

template <typename T> struct Released {
    T* object = nullptr;
    ~Released() {
        if (object)
            object->Release();
    }
    T** operator&() { return &object; }
    T* operator->() const { return object; }
};

// An empty image unless the file is of that container format.
RgbImage Decode(const std::string& path, REFGUID wanted) {
    RgbImage image;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
        Released<IWICImagingFactory> factory;
        Released<IWICBitmapDecoder> decoder;
        Released<IWICBitmapFrameDecode> frame;
        Released<IWICFormatConverter> converter;
        UINT width = 0, height = 0;
        HRESULT result =
            CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(result))
            result = factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                                        WICDecodeMetadataCacheOnDemand, &decoder);
        GUID container{};
        if (SUCCEEDED(result))
            result = decoder->GetContainerFormat(&container);
        if (SUCCEEDED(result) && container != wanted)
            result = E_FAIL;
        if (SUCCEEDED(result))
            result = decoder->GetFrame(0, &frame);
        if (SUCCEEDED(result))
            result = factory->CreateFormatConverter(&converter);
        if (SUCCEEDED(result))
            result = converter->Initialize(frame.object, GUID_WICPixelFormat24bppRGB,
                                           WICBitmapDitherTypeNone, nullptr, 0,
                                           WICBitmapPaletteTypeCustom);
        if (SUCCEEDED(result))
            result = converter->GetSize(&width, &height);
        if (SUCCEEDED(result)) {
            image.rgb.resize(std::size_t(width) * height * 3);
            result = converter->CopyPixels(nullptr, width * 3, static_cast<UINT>(image.rgb.size()),
                                           image.rgb.data());
        }
        if (SUCCEEDED(result)) {
            image.width = static_cast<int>(width);
            image.height = static_cast<int>(height);
        } else {
            image.rgb.clear();
        }
    }
    if (SUCCEEDED(com))
        CoUninitialize();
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
