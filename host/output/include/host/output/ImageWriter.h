// The image file of a view, in the format asked for: PNG or JPEG, written whole or not at all
// (OutputFile.h).
#pragma once

#include "host/image/ViewImage.h"
#include "host/output/PngWriter.h"

#include <string>

namespace vuveza::host {

enum class ImageFormat { Png, Jpeg };

struct ImageSettings {
    ImageFormat format = ImageFormat::Png;
    int jpegQuality = 90; // 1-100 as libjpeg counts it
    PngSettings png;
};

// ".png" or ".jpg", for the names -d gives.
const char* Extension(ImageFormat format);
// "PNG" or "JPEG".
const char* FormatName(ImageFormat format);
// Who writes the format on this target, as a failure names it: "the PNG writer", "the WIC JPEG
// writer".
const char* WriterName(ImageFormat format);

// The file is an image of the format that ends as its writer ends one (PNG's IEND chunk, JPEG's
// end of image): what an earlier run left whole, since images are written under another name
// and renamed only once they are complete.
bool IsCompleteImage(const std::string& path, ImageFormat format);

// False and a reason naming the file when it cannot be written.
bool WriteImage(const ViewImage& view, const std::string& path, const ImageSettings& settings,
                std::string* reason);

} // namespace vuveza::host
