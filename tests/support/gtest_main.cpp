// Test main: every test program starts in the C locale, whatever the caller's shell says, so
// dates and numbers format the same everywhere. A CTest entry that wants another user locale
// names it in VUVEZA_TEST_LOCALE; a single test may still set its own.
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
    const char* wanted = std::getenv("VUVEZA_TEST_LOCALE");
    setenv("LC_ALL", wanted != nullptr ? wanted : "C", 1);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
