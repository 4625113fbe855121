// The real files that other Debian packages ship for the tests, where the build found them, and
// what a test does when one is missing: on a machine set up by hand it is skipped; under the test
// command (scripts/test-all.sh, after scripts/setup.sh has installed every package) it fails, so
// that no test there passes by not running.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vuveza::test {

// pydicom's data folder ("" when the build found none).
inline std::string PydicomTestFile(const std::string& name) {
    return std::string(VUVEZA_PYDICOM_DATA) + "/test_files/" + name;
}
inline std::string PydicomCharsetFile(const std::string& name) {
    return std::string(VUVEZA_PYDICOM_DATA) + "/charset_files/" + name;
}

} // namespace vuveza::test

// Ends the test (or its SetUp) when `present` is false: a skip, or a failure where the test
// command requires every file. `what` names what is missing and its package, as in
// "python3-pydicom's test files".
#define VUVEZA_REQUIRE_INSTALLED(present, what)                                                    \
    do {                                                                                           \
        if (!(present)) {                                                                          \
            if (VUVEZA_REQUIRE_TEST_FILES)                                                         \
                FAIL() << "missing: " << (what) << " (scripts/setup.sh installs it)";              \
            else                                                                                   \
                GTEST_SKIP() << "not installed: " << (what);                                       \
        }                                                                                          \
    } while (false)
