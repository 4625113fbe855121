// Which platform the NLS tests run against: our Linux stand-in, real Windows, or wine (whose
// code-page tables lack a few of Windows' pages), and the locales they name.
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

// The locales the NLS and formatting tests name.
inline constexpr LCID kGerman = 0x0407;
inline constexpr LCID kUsEnglish = 0x0409;
inline constexpr LCID kJapanese = 0x0411;

inline constexpr bool kLinuxStandIn =
#if defined(_WIN32)
    false;
#else
    true;
#endif

} // namespace vuveza::test
