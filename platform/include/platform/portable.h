// What both targets share above the raw Win32 declarations: the export macro, the UTF-16
// boundary between WCHAR and char16_t, and the platform helpers every layer may use.
#pragma once

#include <cstring>
#include <string>

#if defined(_WIN32)
#define VUVEZA_EXPORT
#define VUVEZA_PLATFORM_API
#else
#define VUVEZA_EXPORT __attribute__((visibility("default")))
#define VUVEZA_PLATFORM_API __attribute__((visibility("default")))
#endif

// Inside the component text is char16_t; WCHAR is char16_t on Linux and the 16-bit wchar_t on
// Windows. These two casts are the only place where the two meet.
static_assert(sizeof(WCHAR) == sizeof(char16_t), "WCHAR must be a UTF-16 code unit");
inline const char16_t* AsU16(const WCHAR* text) {
    return reinterpret_cast<const char16_t*>(text);
}
inline char16_t* AsU16(WCHAR* text) {
    return reinterpret_cast<char16_t*>(text);
}
inline const WCHAR* AsWide(const char16_t* text) {
    return reinterpret_cast<const WCHAR*>(text);
}
inline WCHAR* AsWide(char16_t* text) {
    return reinterpret_cast<WCHAR*>(text);
}

#include "caller_memory.h"
#include "fault_injection.h"
#include "guid_text.h"
