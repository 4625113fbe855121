// Marks a pixel loop to be compiled for the CPU it runs on. The loops that swap or average bytes
// vectorise only where the compiler may shuffle bytes (SSSE3 and up), which x86-64's baseline
// lacks; on Linux the loader then picks the AVX2, SSSE3 or baseline copy once at start.
#pragma once

// clang 14 does not clone function templates, so its build keeps the baseline loops.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) &&       \
    !defined(__SANITIZE_THREAD__)
#define VUVEZA_VECTOR_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define VUVEZA_VECTOR_CLONES
#endif
