// The gallery's thumbnails: each image read back, fitted into a square of kThumbnailSide (never
// enlarged) with the area filter and written as a small JPEG.
#pragma once

#include <string>

namespace vuveza::host {

inline constexpr int kThumbnailSide = 256;
inline constexpr int kThumbnailQuality = 80;

struct ThumbnailSize {
    int width = 0, height = 0;
};

// False and a reason naming the image when it cannot be read or the thumbnail written.
bool MakeThumbnail(const std::string& image, const std::string& thumbnail, ThumbnailSize* size,
                   std::string* reason);

} // namespace vuveza::host
