// The component as the tool holds it for a whole batch: the library loaded once, its class
// factory kept, and one lock that makes every call into the component and GDI one at a time.
#pragma once

#include "platform/com_ref.h"
#include "platform/component_library.h"
#include "vuveza/VisualDicomInfo.h"

#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace vuveza::host {

using platform::ComRef;

class Component {
public:
    // Loads the library at path; null and a message in *error when that fails.
    static std::unique_ptr<Component> Open(const std::string& path, std::string* error);
    // Finds the component through its registration (ProgID -> CLSID -> InprocServer32), as a
    // viewer that has it registered does.
    static std::unique_ptr<Component> OpenRegistered(std::string* error);
    ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Initialises an Info object once, with no data set: the INI file is parsed, fontconfig
    // started and the configured face opened and sized. Done before several workers are forked,
    // every worker starts with them ready instead of paying for them at its first file. It runs
    // on threads of its own, started before this returns (a thread started while another thread
    // loads a library waits until that load is done), and is done when the result is ready;
    // when no thread can be started, it is done here and the result is empty.
    std::future<void> WarmUp(const std::string& ini) const;

    // A new Info object, or null when the factory cannot make one. Call with Lock() held.
    ComRef<ORN_image_com::IVisualDicomInfoEx1> CreateInfo() const;

    // The component is apartment-threaded and its INI cache and the GDI stand-in are shared by
    // all objects, so a parallel batch talks to it from one thread at a time.
    std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }

    // The library's path, or the ProgID it was found by.
    const std::string& Path() const { return path_; }

private:
    Component() = default;

    std::unique_ptr<platform::ComponentLibrary> library_;
    IClassFactory* factory_ = nullptr;
    std::string path_;
    bool comInitialized_ = false;
    mutable std::mutex mutex_;
};

} // namespace vuveza::host
