// Test main: every test program runs in the C locale unless a test picks another.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig 2.14 loses a few bytes while it parses its configuration, once per process; that
// is not ours to fix, and hiding it keeps every leak of our own visible.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
