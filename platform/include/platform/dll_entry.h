// Included once, by the source that defines DllMain. Windows calls DllMain itself; on Linux the
// library's constructor and destructor call it with the module handle of the shared object,
// so the component finds its own path the same way on both targets.
#pragma once

#include "platform/win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

#if !defined(_WIN32)
namespace {
[[gnu::constructor, gnu::used]] void AttachModule() {
    DllMain(ModuleFromAddress(reinterpret_cast<const void*>(&DllMain)), DLL_PROCESS_ATTACH,
            nullptr);
}
[[gnu::destructor, gnu::used]] void DetachModule() {
    DllMain(ModuleFromAddress(reinterpret_cast<const void*>(&DllMain)), DLL_PROCESS_DETACH,
            nullptr);
}
} // namespace
#endif
