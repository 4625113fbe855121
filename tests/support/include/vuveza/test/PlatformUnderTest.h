// Which platform the NLS tests run against: our Linux stand-in, real Windows, or wine (whose
// code-page tables lack a few of Windows' pages).
#pragma once

#include "platform/win32.h"

namespace vuveza::test {

inline bool RunningUnderWine() {
#if defined(_WIN32)
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

inline constexpr bool kLinuxStandIn =
#if defined(_WIN32)
    false;
#else
    true;
#endif

} // namespace vuveza::test
