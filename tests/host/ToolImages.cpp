/*
 * Both readers share one path: the host's reader decodes the file, and a failed read or a picture
 * in another format becomes an empty RgbImage, its reason dropped.
 */
#include "JpegImage.h"
#include "PngImage.h"

namespace vuveza::test {
namespace {

RgbImage ReadImageOf(vuveza::host::ImageFormat format, const std::string& path) {
    std::string reason;
    auto image = vuveza::host::ReadImage(path, &reason);
    return image && image->format == format ? std::move(*image) : RgbImage{};
}

} // namespace

RgbImage ReadPng(const std::string& path) {
    return ReadImageOf(vuveza::host::ImageFormat::Png, path);
}

RgbImage ReadJpeg(const std::string& path) {
    return ReadImageOf(vuveza::host::ImageFormat::Jpeg, path);
}

} // namespace vuveza::test
