// The destructor's place in a table shared with hosts built by other compilers.
//
// Visual C++ gives a virtual destructor one slot: the scalar deleting destructor, which takes
// one unsigned flags argument (`thiscall` on 32-bit Windows, `this` in ecx), destroys the object,
// frees it as well when bit 0 of the flags is set, and returns the object's address. The
// Itanium C++ ABI (GCC, clang, mingw-w64) gives a virtual destructor two slots. A class whose
// destructor slot is part of the binary contract therefore declares it as
// `ScalarDeletingDestructor` where the compiler is not Visual C++ (clang-cl and clang with a
// -windows-msvc target count as Visual C++), so every compiler gives its table one layout.
#pragma once

#if defined(_MSC_VER)
#define VUVEZA_VISUAL_CPP_ABI 1
#else
#define VUVEZA_VISUAL_CPP_ABI 0
#endif

namespace vuveza {

// Bit 0 of the scalar deleting destructor's flags: free the object after destroying it.
inline constexpr unsigned kFreeObject = 1;

// What the scalar deleting destructor does, for a class whose C++ destructor is virtual (so the
// object's own destructor runs, whatever class `object` points at).
template <class Object> void* ScalarDelete(Object* object, unsigned flags) {
    void* address = object;
    if ((flags & kFreeObject) != 0)
        delete object;
    else
        object->~Object();
    return address;
}

} // namespace vuveza
