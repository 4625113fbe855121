// Test seam: make the Nth call at one of the platform's failure sites fail, so tests can
// walk every allocation, heap creation, font creation, measurement, display-note creation and
// registry write.
// Only the Linux platform layer has it; on Windows the real system calls run and the seam
// never fires.
#pragma once

namespace vuveza::fault {

enum class Site : int {
    HeapCreate,
    HeapAlloc,
    FontCreate,
    TextMeasure,
    NoteCreate,
    RegistryWrite,
    Count
};

#if defined(_WIN32)
inline void FailNth(Site, int) {}
inline void FailFrom(Site, int) {}
inline void Reset() {}
inline bool ShouldFail(Site) {
    return false;
}
inline int CallCount(Site) {
    return 0;
}
inline constexpr bool Available = false;
#else
// The nth call from now (1-based) fails; 0 disarms the site.
VUVEZA_PLATFORM_API void FailNth(Site site, int n);
// The nth call from now and every later one fail, until Reset.
VUVEZA_PLATFORM_API void FailFrom(Site site, int n);
// Disarms every site and zeroes the call counters.
VUVEZA_PLATFORM_API void Reset();
// Called by the site itself: counts the call and says whether it is to fail.
VUVEZA_PLATFORM_API bool ShouldFail(Site site);
// Calls seen at the site since the last Reset: lets a test learn how many sites a path has.
VUVEZA_PLATFORM_API int CallCount(Site site);
inline constexpr bool Available = true;
#endif

} // namespace vuveza::fault
