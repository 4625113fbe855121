// PNG and JPEG through the Windows Imaging Component, the way a Windows program writes them:
// encoded into memory, then written by WriteOutputFile like every other output. WIC's PNG
// encoder has no compression level; the row filter is set as asked.
#include "JpegWriter.h"
#include "host/output/ImageWriter.h"
#include "host/output/OutputFile.h"
#include "host/output/PngWriter.h"
#include "host/output/WicImaging.h"

#include "platform/win32.h"

#include <cstdio>

namespace vuveza::host {
namespace {

using platform::ComRef;

// A name that matches none of these selects the adaptive filter; it is not reported as an error.
WICPngFilterOption Filter(const std::string& name) {
    if (name == "none")
        return WICPngFilterNone;
    if (name == "sub")
        return WICPngFilterSub;
    if (name == "up")
        return WICPngFilterUp;
    if (name == "avg")
        return WICPngFilterAverage;
    if (name == "paeth")
        return WICPngFilterPaeth;
    return WICPngFilterAdaptive;
}

// One encoder option: its name and value.
struct Option {
    const wchar_t* name;
    VARIANT value;
};

// The encoded file in *bytes; on failure the HRESULT and, in *step, what failed.
HRESULT Encode(const ViewImage& image, REFGUID container, const Option& option,
               std::vector<std::uint8_t>* bytes, const char** step) {
    // Every stage runs only while result holds success, so the caller gets the first failing
    // HRESULT, and *bytes is filled only after the whole file has been encoded.
    ComRef<IWICImagingFactory> factory;
    *step = "the imaging component";
    HRESULT result = wic::CreateImagingFactory(factory);
    // TRUE makes the stream free its global memory when it is released, so the handle fetched from
    // it further down must not be freed here.
    ComRef<IStream> stream;
    if (SUCCEEDED(result))
        result = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    ComRef<IWICBitmapEncoder> encoder;
    *step = "the encoder";
    if (SUCCEEDED(result))
        result = factory->CreateEncoder(container, nullptr, encoder.put());
    if (SUCCEEDED(result))
        result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    ComRef<IWICBitmapFrameEncode> frame;
    ComRef<IPropertyBag2> options;
    if (SUCCEEDED(result))
        result = encoder->CreateNewFrame(frame.put(), options.put());
    if (SUCCEEDED(result)) {
        // The option has to be in the property bag before frame->Initialize, which reads the bag.
        // Write takes pointers to non-const data, hence the cast name and the local copy of the
        // value.
        PROPBAG2 name{};
        name.pstrName = const_cast<LPOLESTR>(option.name);
        VARIANT value = option.value;
        options->Write(1, &name, &value); // an encoder without the option keeps its own
        result = frame->Initialize(options.get());
    }
    if (SUCCEEDED(result))
        result = frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height));
    // SetPixelFormat takes this as a request and writes back the format the encoder will use. Any
    // other answer is refused, because WritePixels would then read the blue, green, red bytes as
    // something else.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR; // the view is laid out as a DIB
    if (SUCCEEDED(result))
        result = frame->SetPixelFormat(&format);
    if (SUCCEEDED(result) && format != GUID_WICPixelFormat24bppBGR)
        result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (SUCCEEDED(result)) {
        *step = "the pixels";
        result =
            frame->WritePixels(static_cast<UINT>(image.height), static_cast<UINT>(image.stride),
                               static_cast<UINT>(image.Bytes()), image.pixels);
    }
    // The frame must be committed before the encoder, and the stream holds a complete file only
    // after both commits.
    if (SUCCEEDED(result))
        result = frame->Commit();
    if (SUCCEEDED(result))
        result = encoder->Commit();
    HGLOBAL memory = nullptr;
    if (SUCCEEDED(result))
        result = GetHGlobalFromStream(stream.get(), &memory);
    // The length comes from the stream, since the global memory block behind it can be larger than
    // the data written.
    STATSTG size{};
    if (SUCCEEDED(result))
        result = stream->Stat(&size, STATFLAG_NONAME);
    if (SUCCEEDED(result)) {
        // The pointer is valid only while the memory is locked, so the bytes are copied out before
        // the unlock.
        const auto* data = static_cast<const std::uint8_t*>(GlobalLock(memory));
        bytes->assign(data, data + size.cbSize.QuadPart);
        GlobalUnlock(memory);
    }
    return result;
}

// Encodes fully in memory first, so an encoding failure never reaches the output path. step points
// at string literals, which stay valid after Encode returns.
bool EncodeAndWrite(const ViewImage& image, REFGUID container, const Option& option,
                    const std::string& path, std::string* reason) {
    std::vector<std::uint8_t> bytes;
    const char* step = "";
    if (const HRESULT result = Encode(image, container, option, &bytes, &step); FAILED(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
        *reason = "cannot write " + path + " (" + step + " failed with " + code + ")";
        return false;
    }
    return WriteOutputFile(path, bytes, reason);
}

} // namespace

const char* WriterName(ImageFormat format) {
    return format == ImageFormat::Jpeg ? "the WIC JPEG writer" : "the WIC PNG writer";
}

// The filter travels as a one-byte VARIANT, the type WIC defines for FilterOption.
bool WritePng(const ViewImage& image, const std::string& path, const PngSettings& settings,
              std::string* reason) {
    Option filter{L"FilterOption", {}};
    filter.value.vt = VT_UI1;
    filter.value.bVal = static_cast<BYTE>(Filter(settings.filter));
    return EncodeAndWrite(image, GUID_ContainerFormatPng, filter, path, reason);
}

// WIC takes the quality as a float from 0 to 1, so a quality of 85 is passed as 0.85. Both kinds
// of VARIANT used here hold plain numbers and need no VariantClear.
bool WriteJpeg(const ViewImage& image, const std::string& path, int quality, std::string* reason) {
    Option level{L"ImageQuality", {}};
    level.value.vt = VT_R4;
    level.value.fltVal = static_cast<float>(quality) / 100.0f;
    return EncodeAndWrite(image, GUID_ContainerFormatJpeg, level, path, reason);
}

} // namespace vuveza::host
