// vuveza-regsvr keeps regsvr32's habits: its exit codes, /u and /s, and one line that says
// what went wrong.
#include "RegistrationTool.h"

#include <algorithm>

using vuveza::test::KeyExists;
using vuveza::test::RunRegistrationTool;

namespace {

// Runs the tool once per table row against one temporary registry, then checks the exit code,
// whether the class key exists and what was printed. Rows share that registry, so their order
// matters: "registers again" needs the row before it, and the last row expects no key because the
// earlier unregistration removed it.
TEST(VuvezaRegsvr, ExitCodesAndMessagesFollowRegsvr32) {
    vuveza::test::TempRegistry registry;
    const std::string component = VUVEZA_COMPONENT_PATH;
    const std::string platform =
        component.substr(0, component.rfind('/')) + "/libvuveza_platform.so";
    // "plain" is created as an ordinary file, so no registry file can be made below it.
    const std::string unwritable = registry.Folder() + "/plain/registry";
    vuveza::test::WriteFile(registry.Folder() + "/plain", "a file, not a folder\n");
    const struct {
        const char* name;
        std::string arguments;
        std::string registryFile; // empty: the test's registry
        int exitCode;
        bool registeredAfter;
    } cases[] = {
        {"no library named", "/s", "", 1, false},
        {"unknown option", "--frobnicate " + component, "", 1, false},
        {"no such library", "/s " + registry.Folder() + "/missing.so", "", 3, false},
        {"no DllRegisterServer", "/s " + platform, "", 4, false},
        {"registers", "/s " + component, "", 0, true},
        {"registers again, saying so", component, "", 0, true},
        {"unregisters", "/u /s " + component, "", 0, false},
        {"unregisters what is not registered", "-U -S " + component, "", 0, false},
        {"registry cannot be written", "/s " + component, unwritable, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry.Use(c.registryFile.empty() ? registry.File() : c.registryFile);
        const vuveza::test::ToolRun run = RunRegistrationTool(registry, c.arguments);
        // Switch back before KeyExists, which takes no registry argument, so that even the
        // unwritable row is checked against the test's own registry.
        registry.Use(registry.File());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(KeyExists("VUVEZA.VisualDICOMInfoObject"), c.registeredAfter);
        const bool silent = c.arguments.find("/s") != std::string::npos ||
                            c.arguments.find("-S") != std::string::npos;
        if (c.exitCode == 0) {
            EXPECT_EQ(run.err, "");
            // Counting newlines counts lines: a successful run prints one, or none when silent.
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), silent ? 0 : 1) << run.out;
        } else {
            // One line on standard error, /s or not, naming the cause.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(run.err.rfind("vuveza-regsvr: ", 0), 0u) << run.err;
            EXPECT_EQ(run.out, "");
        }
        if (c.exitCode == 5) {
            // The message must also name the path that could not be written.
            EXPECT_NE(run.err.find("plain/registry"), std::string::npos) << run.err;
        }
    }
}

} // namespace
