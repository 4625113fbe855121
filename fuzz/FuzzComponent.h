// What the targets that drive the Info object share: the component loaded once by its path, as
// a viewer loads it, and drawing whatever a display list holds into a 24-bit canvas.
#pragma once

#include "platform/com_ref.h"
#include "platform/component_library.h"
#include "platform/win32.h"
#include "vuveza/VisualDicomInfo.h"
#include "vuveza/test/GdiCanvas.h"
#include "vuveza/test/RecordingDisplayList.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vuveza::fuzz {

using Info = ORN_image_com::IVisualDicomInfoEx1;

// The library stays loaded until the process ends, as a viewer's does.
inline IClassFactory& Factory() {
    static std::string error;
    static vuveza::platform::ComponentLibrary* library =
        vuveza::platform::ComponentLibrary::Open(VUVEZA_COMPONENT_PATH, &error).release();
    static IClassFactory* factory = [] {
        IClassFactory* made = nullptr;
        if (library == nullptr ||
            library->GetClassObject(CLSID_VisualDicomInfoObject, IID_IClassFactory,
                                    reinterpret_cast<void**>(&made)) != S_OK) {
            std::fprintf(stderr, "cannot load the component: %s\n", error.c_str());
            std::abort();
        }
        return made;
    }();
    return *factory;
}

// A new Info object (one reference), or null when the factory makes none.
inline Info* NewInfo() {
    Info* info = nullptr;
    if (Factory().CreateInstance(nullptr, IID_IVisualDicomInfoEx1,
                                 reinterpret_cast<void**>(&info)) != S_OK)
        return nullptr;
    return info;
}

// Draws every entity of the list, clipped to the target, and renders each note into a buffer
// of its size, as a host that composes notes itself does. The target is a fresh canvas as it
// comes (black): filling it pixel by pixel first would cost more than drawing.
inline void DrawAll(const vuveza::test::RecordingDisplayList& list, int width, int height) {
    vuveza::test::Canvas canvas(width, height);
    if (!canvas.valid())
        return;
    const RECT clip{0, 0, width, height};
    for (ORN_image::iDISPLAY_ENTITY* entity : list.Entities()) {
        entity->DrawClipped(canvas.dc(), clip, 0);
        if (const auto* note = dynamic_cast<ORN_image::iNOTE*>(entity)) {
            const int w = note->GetWidth(), h = note->GetHeight();
            // A note as large as its font allows (up to 256 MB) is the component's to draw once;
            // rendering such a note again goes through the same code as a small one and would
            // only slow the campaign down.
            if (w > 0 && h > 0 && w <= 256 && h <= 256) {
                std::vector<std::uint8_t> pixels(static_cast<std::size_t>(h) *
                                                 ((static_cast<std::size_t>(w) * 3 + 3) & ~3u));
                entity->RenderToBuffer(pixels.data(), 0);
            }
        }
    }
}

} // namespace vuveza::fuzz
