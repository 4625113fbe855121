/*
 * Recognises a PNG or JPEG by its opening bytes, then hands the path to DecodeImage, which fills
 * the same RgbImage whose format was set here. Each failure gives an empty result with a reason,
 * written here or by the decoder. The size check and its message are defined here too, for
 * DecodeImage to call.
 */
#include "host/output/ImageReader.h"

#include "ImageDecoding.h"

#include "platform/utf8_path.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

namespace vuveza::host {
namespace {

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

} // namespace

bool FitsAView(unsigned long width, unsigned long height) {
    // Clamps before narrowing: 4294967295 cast straight to int would become -1, but here it
    // becomes kLargestView + 1, still beyond the limit.
    const auto side = [](unsigned long length) {
        return static_cast<int>(std::min<unsigned long>(length, kLargestView + 1));
    };
    return ViewFits(side(width), side(height));
}

std::string TooLarge(const std::string& path, unsigned long width, unsigned long height) {
    return path + " is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than a view may be";
}

std::optional<RgbImage> ReadImage(const std::string& path, std::string* reason, int leastSide) {
    // A stream need not set errno, so an older error is cleared first; if it stays 0, the message
    // says "cannot be opened".
    errno = 0;
    std::ifstream file(platform::PathFromUtf8(path), std::ios::binary);
    if (!file) {
        *reason = "cannot read " + path + " (" +
                  (errno ? std::generic_category().message(errno) : "cannot be opened") + ")";
        return std::nullopt;
    }
    unsigned char head[sizeof kPngSignature] = {};
    file.read(reinterpret_cast<char*>(head), sizeof head);
    // A file shorter than 8 bytes leaves got below 8 and cannot match the PNG signature; the JPEG
    // test needs only 3.
    const auto got = static_cast<std::size_t>(file.gcount());
    RgbImage image;
    if (got == sizeof head && std::equal(head, head + got, kPngSignature))
        image.format = ImageFormat::Png;
    else if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        image.format = ImageFormat::Jpeg;
    else {
        *reason = path + " is neither a PNG nor a JPEG image";
        return std::nullopt;
    }
    file.close();
    if (!DecodeImage(path, image.format, leastSide, image, reason))
        return std::nullopt;
    return image;
}

} // namespace vuveza::host
