// vuveza-probe: loads the component by its path exactly as a viewer does, creates an Info
// object through the class factory, queries its three interfaces and says what it got.
#include "platform/component_library.h"
#include "vuveza/VisualDicomInfo.h"

#include <cstdio>
#include <string>

namespace {

// Any non-negative HRESULT counts as success, so S_FALSE also prints "ok".
const char* Describe(HRESULT result) {
    return SUCCEEDED(result) ? "ok" : "failed";
}

} // namespace

// Exits with 0 when all three interfaces answer, 1 when loading, creation or a query fails, and 2
// for a bad command line.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("vuveza-probe %s\n", VUVEZA_VERSION);
        return 0;
    }
    if (argc != 2 || std::string(argv[1]) == "--help") {
        // With argc at 2 the argument must have been --help, so the usage goes to stdout with exit
        // code 0; a wrong argument count sends it to stderr.
        std::fprintf(argc == 2 ? stdout : stderr,
                     "usage: vuveza-probe COMPONENT-LIBRARY\n       vuveza-probe --version\n");
        return argc == 2 ? 0 : 2;
    }
    std::string error;
    auto library = vuveza::platform::ComponentLibrary::Open(argv[1], &error);
    if (!library) {
        std::fprintf(stderr, "vuveza-probe: %s\n", error.c_str());
        return 1;
    }
    std::printf("component: %s\n", argv[1]);
    std::printf("class:     %s\n",
                vuveza::platform::GuidToText(CLSID_VisualDicomInfoObject).c_str());

    IClassFactory* factory = nullptr;
    HRESULT result = library->GetClassObject(CLSID_VisualDicomInfoObject, IID_IClassFactory,
                                             reinterpret_cast<void**>(&factory));
    std::printf("factory:   %s (0x%08X)\n", Describe(result), static_cast<unsigned>(result));
    if (FAILED(result))
        return 1;

    IUnknown* object = nullptr;
    result = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object));
    // The factory is needed for one object only, and is released before the result is checked so
    // that both outcomes drop it.
    factory->Release();
    std::printf("object:    %s (0x%08X)\n", Describe(result), static_cast<unsigned>(result));
    if (FAILED(result))
        return 1;

    const struct {
        const char* name;
        const IID& iid;
    } interfaces[] = {{"IVisualDicomInfo", IID_IVisualDicomInfo},
                      {"IVisualDicomInfoEx", IID_IVisualDicomInfoEx},
                      {"IVisualDicomInfoEx1", IID_IVisualDicomInfoEx1}};
    int failures = 0;
    for (const auto& entry : interfaces) {
        // One pointer type serves all three queries, which relies on the two extended interfaces
        // beginning with the methods of IVisualDicomInfo.
        ORN_image_com::IVisualDicomInfo* info = nullptr;
        result = object->QueryInterface(entry.iid, reinterpret_cast<void**>(&info));
        std::printf("%-20s %s %s", entry.name, vuveza::platform::GuidToText(entry.iid).c_str(),
                    Describe(result));
        if (SUCCEEDED(result)) {
            // The status text is printed before Release, while the object is still held.
            std::printf(", IsInitialized=%d, status \"%s\"\n", info->IsInitialized(),
                        info->GetStatusText());
            info->Release();
        } else {
            std::printf("\n");
            // A refused interface is counted and the loop goes on, so the output has a line for
            // each of the three.
            ++failures;
        }
    }
    // Drops the last reference held here, before asking whether the library can unload; the answer
    // is printed but doesn't affect the exit code.
    object->Release();
    std::printf("DllCanUnloadNow after release: %s\n",
                library->CanUnloadNow() == S_OK ? "S_OK" : "S_FALSE");
    return failures == 0 ? 0 : 1;
}
