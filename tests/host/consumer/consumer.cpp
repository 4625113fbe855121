// The smallest viewer: loads the installed component by path, makes an Info object and asks it
// for its three interfaces. Built by CMake (find_package) and by pkg-config in the install test.
#include "platform/component_library.h"
#include "vuveza/VisualDicomInfo.h"

#include <cstdio>
#include <string>

#ifndef INSTALLED_COMPONENT
#define INSTALLED_COMPONENT ""
#endif

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : INSTALLED_COMPONENT;
    std::string error;
    auto library = vuveza::platform::ComponentLibrary::Open(path, &error);
    if (!library) {
        std::fprintf(stderr, "consumer: %s\n", error.c_str());
        return 1;
    }
    IClassFactory* factory = nullptr;
    if (FAILED(library->GetClassObject(CLSID_VisualDicomInfoObject, IID_IClassFactory,
                                       reinterpret_cast<void**>(&factory))))
        return 2;
    ORN_image_com::IVisualDicomInfoEx1* info = nullptr;
    const HRESULT made =
        factory->CreateInstance(nullptr, IID_IVisualDicomInfoEx1, reinterpret_cast<void**>(&info));
    factory->Release();
    if (FAILED(made))
        return 3;
    std::printf("%s initialized=%d\n",
                vuveza::platform::GuidToText(CLSID_VisualDicomInfoObject).c_str(),
                info->IsInitialized());
    info->Release();
    return 0;
}
