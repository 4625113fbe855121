// The Windows Imaging Component as the host's writers and its tests' readers use it: an owner
// that releases the COM interface it holds, and the imaging factory on a thread with COM.
#pragma once

#include <windows.h>

#include <wincodec.h>

namespace vuveza::overlay::wic {

template <typename Interface> class Released {
public:
    Released() = default;
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
    ~Released() {
        if (object_ != nullptr)
            object_->Release();
    }
    // Where a COM call puts the interface it hands out.
    Interface** operator&() { return &object_; }
    Interface* operator->() const { return object_; }
    Interface* get() const { return object_; }

private:
    Interface* object_ = nullptr;
};

// COM is initialised once on each thread that asks, for as long as the thread runs.
inline HRESULT CreateImagingFactory(Released<IWICImagingFactory>& factory) {
    struct ComOnThisThread {
        HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ~ComOnThisThread() {
            if (SUCCEEDED(result))
                CoUninitialize();
        }
    };
    thread_local ComOnThisThread com;
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
}

} // namespace vuveza::overlay::wic
