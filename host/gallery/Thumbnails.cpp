/*
 * Turns one image file into a small JPEG: the picture is read, scaled into a view of its own and
 * encoded, and a failure to read or write comes back as false.
 */
#include "Thumbnails.h"

#include "host/image/ImageScaler.h"
#include "host/image/ViewImage.h"
#include "host/output/ImageReader.h"
#include "host/output/ImageWriter.h"

#include <algorithm>
#include <cmath>

namespace vuveza::host {

bool MakeThumbnail(const std::string& image, const std::string& thumbnail, ThumbnailSize* size,
                   std::string* reason) {
    const auto picture = ReadImage(image, reason, kThumbnailSide);
    if (!picture)
        return false;
    const double scale =
        std::min(1.0, FitScale(kThumbnailSide, kThumbnailSide, picture->width, picture->height));
    // The floor of 1 keeps a thin picture's short side: 10000 x 10 at scale 0.0256 would round to
    // 256 x 0. The size is set before writing, so it is filled even when WriteImage fails.
    size->width = std::max(1, static_cast<int>(std::lround(picture->width * scale)));
    size->height = std::max(1, static_cast<int>(std::lround(picture->height * scale)));
    ViewBuffer small(size->width, size->height);
    ViewImage& view = small.View();
    ScalePicture(SourcePicture{picture->rgb.data(), picture->width, picture->height, 3},
                 TargetRect{view.pixels, view.stride, view.width, view.height});
    ImageSettings settings;
    settings.format = ImageFormat::Jpeg;
    settings.jpegQuality = kThumbnailQuality;
    return WriteImage(view, thumbnail, settings, reason);
}

} // namespace vuveza::host
