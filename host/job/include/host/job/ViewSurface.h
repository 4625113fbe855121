// Paints the display list over the picture the way a viewer paints its window: the picture lies in
// a 24-bit DIB section selected into a memory device context, and every display note draws itself
// there with DrawClipped. A worker keeps one surface for all its files: the DIB section is made
// again only for a view of another size, and the picture is scaled straight into it, so no pixel
// is copied on the way in or out.
#pragma once

#include "host/image/ViewImage.h"
#include "host/job/HostDisplayList.h"

#include <string>

namespace vuveza::host {

class ViewSurface {
public:
    ViewSurface() = default;
    ~ViewSurface();
    ViewSurface(const ViewSurface&) = delete;
    ViewSurface& operator=(const ViewSurface&) = delete;

    // The view of width x height over this surface's DIB section, its pixels left as the last
    // image left them; null and a reason when GDI cannot make it. GDI's device contexts and DIB
    // sections may be made on any thread, beside the component's own calls.
    ViewImage* Prepare(int width, int height, std::string* reason);

    // Draws the list over the prepared view in place. Call with the component's lock held.
    bool Draw(const HostDisplayList& list, std::string* reason);

private:
    void Release();

    HDC screen_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    ViewImage view_;
};

} // namespace vuveza::host
