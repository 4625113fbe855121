// A host that uses an Info object the way a viewer does (loaded by path, initialised with a
// configuration that makes notes in every corner and a font of its own, attached, its viewer
// notes set, drawn) and leaves it to the end of the process. Each program of this folder keeps
// the object differently; all must exit with status 0, their object and its notes released
// from static destructors or never released.
#pragma once

#include "platform/component_library.h"
#include "vuveza/VisualDicomInfo.h"
#include "vuveza/test/GdiCanvas.h"
#include "vuveza/test/RecordingDisplayList.h"
#include "vuveza/test/ScratchDirectory.h"
#include "vuveza/test/TestDataSet.h"

#include <cstdio>
#include <memory>
#include <string>

namespace vuveza::test {

using Info = ORN_image_com::IVisualDicomInfoEx1;

inline std::unique_ptr<vuveza::platform::ComponentLibrary> OpenComponent() {
    std::string error;
    auto library = vuveza::platform::ComponentLibrary::Open(VUVEZA_COMPONENT_PATH, &error);
    if (!library)
        std::fprintf(stderr, "cannot load the component: %s\n", error.c_str());
    return library;
}

// An initialised, attached and drawn Info object (one reference), or null with a message.
inline Info* MakeUsedInfo(vuveza::platform::ComponentLibrary& library, TestDataSet& data,
                          RecordingDisplayList& list) {
    // The configuration is read by Initialize; the folder may go once that has run.
    const ScratchDirectory folder("lifetime");
    const std::string ini = folder.Write(
        "corners.ini",
        "[General]\nFontName=\"Arial\"\nMaxFontHeight=24\n"
        "[Name]\nTag=0x00100010\nLocation=\"TLC\"\n[Id]\nTag=0x00100020\nLocation=\"TRC\"\n"
        "[Date]\nTag=0x00080020\nLocation=\"BRC\"\n[Modality]\nTag=0x00080060\n"
        "Location=\"BLC\"\n");
    data.Set(0x00080020, "DA", "20041017")
        .Set(0x00080060, "CS", "CT")
        .Set(0x00100010, "PN", "DOE^JOHN")
        .Set(0x00100020, "LO", "12345");

    IClassFactory* factory = nullptr;
    Info* info = nullptr;
    if (library.GetClassObject(CLSID_VisualDicomInfoObject, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)) != S_OK ||
        factory->CreateInstance(nullptr, IID_IVisualDicomInfoEx1,
                                reinterpret_cast<void**>(&info)) != S_OK) {
        std::fprintf(stderr, "no Info object\n");
        if (factory)
            factory->Release();
        return nullptr;
    }
    factory->Release();
    const WCHAR ps[] = {'P', 'S', ' ', '1', 0};
    if (!info->Initialize(0, 0, 640, 480, ini.c_str(), data.Get()) ||
        !info->Attach(list.Holder()) || info->SetPS(ps) == nullptr) {
        std::fprintf(stderr, "the Info object does not work: %s\n", info->GetStatusText());
        info->Release();
        return nullptr;
    }
    info->SetWC(40);
    Canvas canvas(640, 480, RGB(0, 0, 0));
    const RECT all{0, 0, 640, 480};
    for (ORN_image::iDISPLAY_ENTITY* entity : list.Entities())
        entity->DrawClipped(canvas.dc(), all, 0);
    return info;
}

} // namespace vuveza::test
