/*
 * Loads the component library, keeps its class factory and creates info objects from it; it also
 * works out where the library lies relative to the running program. Open either returns a
 * Component with a usable factory or null with a reason, so CreateInfo calls the factory without
 * checking it.
 */
#include "Component.h"

#include <filesystem>
#include <system_error>

namespace vuveza::overlay {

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
        *error = path + ": the library offers no Visual DICOM Info class (DllGetClassObject gave " +
                 platform::GuidToText(CLSID_VisualDicomInfoObject) + " no factory)";
        // Cleared so that the destructor does not release a pointer left by a failed call.
        component->factory_ = nullptr;
        return nullptr;
    }
    return component;
}

// The body runs before the members are destroyed, so library_ still exists while the factory is
// released.
Component::~Component() {
    if (factory_)
        factory_->Release();
}

ComRef<ORN_image_com::IVisualDicomInfoEx1> Component::CreateInfo() const {
    ORN_image_com::IVisualDicomInfoEx1* info = nullptr;
    if (FAILED(factory_->CreateInstance(nullptr, IID_IVisualDicomInfoEx1,
                                        reinterpret_cast<void**>(&info))))
        info = nullptr;
    return ComRef(info);
}

std::string ToolDirectory() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

// A tool in /opt/x/bin gives /opt/x/lib/libvuveza_info.so. The path is tidied as text only;
// whether the file exists is not checked.
std::string LibraryBesideTool() {
    const auto directory = ToolDirectory();
    if (directory.empty())
        return "libvuveza_info.so"; // left to the dynamic loader's search
    return (std::filesystem::path(directory) / ".." / "lib" / "libvuveza_info.so")
        .lexically_normal()
        .string();
}

} // namespace vuveza::overlay
