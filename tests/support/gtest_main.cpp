// Test main: every test program starts in the C locale, whatever the caller's shell says, so
// dates and numbers format the same everywhere; a test that needs another locale sets it.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig 2.14 loses a few bytes while it parses its configuration, once per process; that
// is not ours to fix, and hiding it keeps every leak of our own visible.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv) {
#if !defined(_WIN32)
    setenv("LC_ALL", "C", 1);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
