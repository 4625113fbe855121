// The Windows Imaging Component as the host's writers and its tests' readers use it: the
// imaging factory on a thread with COM.
#pragma once

#include "platform/com_ref.h"

#include <windows.h>

#include <wincodec.h>

namespace vuveza::host::wic {

// COM is initialised once on each thread that asks, for as long as the thread runs.
inline HRESULT CreateImagingFactory(platform::ComRef<IWICImagingFactory>& factory) {
    struct ComOnThisThread {
        HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        ~ComOnThisThread() {
            if (SUCCEEDED(result))
                CoUninitialize();
        }
    };
    thread_local ComOnThisThread com;
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
}

} // namespace vuveza::host::wic
