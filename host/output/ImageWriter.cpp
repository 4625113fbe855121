/*
 * Sends a view to the writer of the chosen format, and tells whether a file on disk is already a
 * whole image of a format. That test compares only the first and last bytes; nothing between them
 * is decoded.
 */
#include "host/output/ImageWriter.h"

#include "JpegWriter.h"

#include "platform/utf8_path.h"

#include <fstream>
#include <string_view>

namespace vuveza::host {

const char* Extension(ImageFormat format) {
    return format == ImageFormat::Jpeg ? ".jpg" : ".png";
}

const char* FormatName(ImageFormat format) {
    return format == ImageFormat::Jpeg ? "JPEG" : "PNG";
}

bool IsCompleteImage(const std::string& path, ImageFormat format) {
    // The lengths are given because a view built from the bare literal would stop at the first
    // zero byte, which would leave kPngEnd empty.
    static const std::string_view kPngStart("\x89PNG\r\n\x1a\n", 8),
        kPngEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12), kJpegStart("\xff\xd8", 2),
        kJpegEnd("\xff\xd9", 2);
    const bool png = format == ImageFormat::Png;
    const std::string_view start = png ? kPngStart : kJpegStart, end = png ? kPngEnd : kJpegEnd;
    std::ifstream file(platform::PathFromUtf8(path), std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : 0;
    // A PNG needs at least 8 + 12 = 20 bytes and a JPEG 2 + 2 = 4, which keeps the seek to the
    // tail from going before the start of the file. A file that did not open counts as size 0 and
    // ends here.
    if (size < static_cast<std::streamoff>(start.size() + end.size()))
        return false;
    std::string head(start.size(), '\0'), tail(end.size(), '\0');
    file.seekg(0);
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    file.seekg(size - static_cast<std::streamoff>(tail.size()));
    file.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    return file && head == start && tail == end;
}

bool WriteImage(const ViewImage& view, const std::string& path, const ImageSettings& settings,
                std::string* reason) {
    return settings.format == ImageFormat::Jpeg
               ? WriteJpeg(view, path, settings.jpegQuality, reason)
               : WritePng(view, path, settings.png, reason);
}

} // namespace vuveza::host
