/*
 * Gets a class factory for the Visual DICOM Info class, from a library file (Open) or through
 * COM's registration (OpenRegistered), and makes info objects from it. Either way ends in
 * factory_, which CreateInfo uses without knowing its origin, while library_ and comInitialized_
 * tell the destructor what to undo. WarmUp runs one Initialize whose result is thrown away, in the
 * background where a thread can be had.
 */
#include "host/job/Component.h"

#include "RegistryFailure.h"
#include "vuveza/HostDataSet.h"

#include <cstdio>
#include <future>
#include <system_error>

namespace vuveza::host {

std::unique_ptr<Component> Component::Open(const std::string& path, std::string* error) {
    std::unique_ptr<Component> component(new Component());
    component->path_ = path;
    component->library_ = platform::ComponentLibrary::Open(path, error);
    if (!component->library_)
        return nullptr;
    const HRESULT result =
        component->library_->GetClassObject(CLSID_VisualDicomInfoObject, IID_IClassFactory,
                                            reinterpret_cast<void**>(&component->factory_));
    if (FAILED(result) || component->factory_ == nullptr) {
        *error = path + ": DllGetClassObject gives no factory for the Visual DICOM Info class " +
                 platform::GuidToText(CLSID_VisualDicomInfoObject);
        // Cleared because returning destroys component, and its destructor releases any factory_
        // that is not null.
        component->factory_ = nullptr;
        return nullptr;
    }
    return component;
}

std::unique_ptr<Component> Component::OpenRegistered(std::string* error) {
    std::unique_ptr<Component> component(new Component());
    component->path_ = kVisualDicomInfoProgID;
    const std::string progId = kVisualDicomInfoProgID;
    const std::u16string wideProgId(progId.begin(), progId.end());
    // A viewer initialises COM on its thread before it activates anything by registration.
    component->comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
    CLSID clsid{};
    HRESULT result = CLSIDFromProgID(AsWide(wideProgId.c_str()), &clsid);
    if (SUCCEEDED(result))
        result = CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&component->factory_));
    // result is that of the first call that failed, so the code in the message belongs to the
    // lookup or to the activation.
    if (FAILED(result) || component->factory_ == nullptr) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
        *error = progId + RegistryFailure(code);
        component->factory_ = nullptr;
        return nullptr;
    }
    return component;
}

// The factory goes first, as its Release runs code inside the library; library_, being a member,
// is destroyed only after this body.
Component::~Component() {
    if (factory_)
        factory_->Release();
    if (!library_)
        CoFreeUnusedLibraries();
    // CoInitialize also succeeds with S_FALSE on a thread that already had COM, and that call
    // needs its CoUninitialize too, on the same thread.
    if (comInitialized_)
        CoUninitialize();
}

ComRef<ORN_image_com::IVisualDicomInfoEx1> Component::CreateInfo() const {
    ORN_image_com::IVisualDicomInfoEx1* info = nullptr;
    // On failure the reference is empty, which WarmUp tests before calling Initialize.
    if (FAILED(factory_->CreateInstance(nullptr, IID_IVisualDicomInfoEx1,
                                        reinterpret_cast<void**>(&info))))
        info = nullptr;
    return ComRef(info);
}

namespace {

// Creating a font starts the system's font machinery: on Linux fontconfig, which reads its whole
// configuration first (about 10 ms). On a thread of its own it runs while Initialize reads the
// INI file, instead of after it.
void StartFonts() {
    LOGFONTA font{};
    font.lfHeight = -12;
    if (HFONT handle = CreateFontIndirectA(&font))
        DeleteObject(handle);
}

} // namespace

// The task captures this, so the Component must outlive it; ini is copied. The future comes from
// std::async and its destructor waits, so a caller that drops it blocks until the work is done.
std::future<void> Component::WarmUp(const std::string& ini) const {
    const auto initialise = [this, ini] {
        const auto lock = Lock();
        ORN_dicom::TanDicomDataSet nothing;
        if (const auto info = CreateInfo())
            info->Initialize(0, 0, 512, 512, ini.c_str(), &nothing);
    };
    try {
        auto fonts = std::async(std::launch::async, StartFonts);
        // Moving fonts into the task lets one future cover both threads; left as a local, its
        // destructor would block here until the font was made.
        return std::async(std::launch::async, [initialise, fonts = std::move(fonts)]() mutable {
            initialise();
            fonts.wait();
        });
    } catch (const std::system_error&) {
        initialise(); // no thread: here and now
        // This future has no shared state, so valid() is false and it must not be waited on.
        return {};
    }
}

} // namespace vuveza::host
