// Writes a view image as a baseline JPEG with libjpeg-turbo, for archives where a lossy picture
// of the overlay is enough (a fifth to a tenth of the PNG's size). libjpeg-turbo reads the view's
// blue, green, red rows as they are (JCS_EXT_BGR), so no converted copy is made.
#pragma once

#include "host/image/ViewImage.h"

#include <string>

namespace vuveza::host {

// quality 1-100 as libjpeg counts it. False and a reason when the file cannot be written.
bool WriteJpeg(const ViewImage& image, const std::string& path, int quality, std::string* reason);

} // namespace vuveza::host
