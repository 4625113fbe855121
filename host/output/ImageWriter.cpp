#include "host/output/ImageWriter.h"

#include "JpegWriter.h"

namespace vuveza::host {

const char* Extension(ImageFormat format) {
    return format == ImageFormat::Jpeg ? ".jpg" : ".png";
}

const char* FormatName(ImageFormat format) {
    return format == ImageFormat::Jpeg ? "JPEG" : "PNG";
}

bool WriteImage(const ViewImage& view, const std::string& path, const ImageSettings& settings,
                std::string* reason) {
    return settings.format == ImageFormat::Jpeg
               ? WriteJpeg(view, path, settings.jpegQuality, reason)
               : WritePng(view, path, settings.png, reason);
}

} // namespace vuveza::host
