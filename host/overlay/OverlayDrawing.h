// Paints the display list over the picture the way a viewer paints its window: the picture goes
// into a 24-bit DIB section selected into a memory device context, and every display note draws
// itself there with DrawClipped.
#pragma once

#include "HostDisplayList.h"
#include "ImageRender.h"

#include <string>

namespace vuveza::overlay {

// Draws the list over view in place. Call with the component's lock held (GDI is shared).
bool DrawOverlay(const HostDisplayList& list, ViewImage& view, std::string* reason);

} // namespace vuveza::overlay
