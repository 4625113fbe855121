// The Linux registry as a file: what survives its text form, how handles answer, where the
// file is, and what it takes to lose or damage it: many registrations at once, a writer stopped
// before it replaces the file, and files cut short or scribbled over.
#include "TempRegistry.h"
#include "vuveza/test/ScopedEnvironment.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using vuveza::test::KeyExists;
using vuveza::test::ReadFile;
using vuveza::test::ReadValue;
using vuveza::test::TempRegistry;
using vuveza::test::WriteFile;

namespace {

// Creates the key or opens an existing one, then stores the text with its NUL. A null valueName
// writes the default value. The first status that is not success is returned, and the key is
// closed even when setting the value fails.
LONG Write(const std::string& keyPath, const char* valueName, const std::string& value) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    status = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return status;
}

// Hands back the status itself, where KeyExists would only say false, so a test can tell an
// unreadable registry from a missing key.
LONG OpenStatus(const std::string& keyPath) {
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS)
        RegCloseKey(key);
    return status;
}

TEST(RegistryFile, KeepsAnyTextThroughItsFormatAndComparesNamesWithoutCase) {
    TempRegistry registry;
    // Holds the characters that mean something in the file's own syntax, and control characters
    // besides. It serves as a value and as a value name; the key name below has no line break,
    // since such key names are refused.
    const std::string awkward = "quote \" backslash \\ line\nbreak\r tab\t bell\x07 del\x7F "
                                "UTF-8 \xC3\xA4 = @ [x] ; END";
    const std::string awkwardKey = "Key [with] \"odd\" = ; @ \xC3\xA4";
    ASSERT_EQ(Write(awkwardKey, nullptr, awkward), ERROR_SUCCESS);
    ASSERT_EQ(Write(awkwardKey, awkward.c_str(), "named"), ERROR_SUCCESS);
    // An empty value must stay distinct from a missing one: it is stored as a lone NUL and read
    // back as "", where a missing value would give nothing.
    ASSERT_EQ(Write(awkwardKey, "Empty", ""), ERROR_SUCCESS);
    ASSERT_EQ(Write("Mixed\\Case", "Value", "1"), ERROR_SUCCESS);

    EXPECT_EQ(ReadValue(awkwardKey), awkward);
    EXPECT_EQ(ReadValue(awkwardKey, awkward.c_str()), "named");
    EXPECT_EQ(ReadValue(awkwardKey, "empty"), "");
    EXPECT_EQ(ReadValue("mIXED\\cASE", "vALUE"), "1");
    // Writing in another case must reach the existing value. If it made a second one, the read
    // below would still find 1.
    ASSERT_EQ(Write("MIXED\\CASE", "VALUE", "2"), ERROR_SUCCESS);
    EXPECT_EQ(ReadValue("Mixed\\Case", "Value"), "2");
    // The name keeps the case it was created with; keys enumerate in name order.
    HKEY root = HKEY_CLASSES_ROOT;
    char name[256];
    ASSERT_EQ(RegEnumKeyA(root, 0, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, awkwardKey.c_str());
    ASSERT_EQ(RegEnumKeyA(root, 1, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Mixed");
    // The write to MIXED added no key of its own, so the enumeration ends after two.
    EXPECT_EQ(RegEnumKeyA(root, 2, name, sizeof name), ERROR_NO_MORE_ITEMS);
}

TEST(RegistryFile, HandlesAndBuffersAnswerAsOnWindows) {
    TempRegistry registry;
    ASSERT_EQ(Write("Parent\\Child", nullptr, "twelve chars"), ERROR_SUCCESS);
    HKEY parent = nullptr, child = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Parent", 0, KEY_ALL_ACCESS, &parent),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(parent, "Child", 0, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);

    DWORD size = 0, type = REG_NONE;
    // With no buffer the call reports only type and size: twelve characters and the NUL, 13.
    EXPECT_EQ(RegQueryValueExA(child, nullptr, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(type, REG_SZ);
    char small[8];
    // The size goes in as the room available and comes out as the room needed, even when the call
    // fails, so a caller can retry with a larger buffer.
    size = sizeof small;
    EXPECT_EQ(
        RegQueryValueExA(child, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(RegQueryValueExA(child, "missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);

    char name[5];
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyA(parent, 0, name, sizeof name), ERROR_MORE_DATA) << "\"Child\" needs 6";
    EXPECT_EQ(RegEnumKeyExA(parent, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    char fits[6];
    nameSize = sizeof fits;
    EXPECT_EQ(RegEnumKeyExA(parent, 0, fits, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // On success the length leaves out the NUL, although the buffer had to have room for it: 5 out
    // of 6.
    EXPECT_EQ(nameSize, 5u);

    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Parent"), ERROR_ACCESS_DENIED)
        << "a key with subkeys is not deleted";
    // The child handle is still open when its key goes. Using it then answers ERROR_KEY_DELETED,
    // which differs from the ERROR_FILE_NOT_FOUND that a lookup by name gives.
    EXPECT_EQ(RegDeleteKeyA(parent, "Child"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(child, nullptr, nullptr, nullptr, nullptr, &size),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyA(parent, "Child"), ERROR_FILE_NOT_FOUND);

    // Key paths with an empty part in the middle, at the start or at the end are refused, and so
    // is a line break in a name.
    for (const char* invalid : {"a\\\\b", "\\a", "a\\", "bad\nname"}) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, invalid, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_INVALID_PARAMETER)
            << invalid;
    }
    const BYTE data[4] = {1, 2, 3, 4};
    EXPECT_EQ(RegSetValueExA(parent, "binary", 0, 3, data, sizeof data), ERROR_INVALID_PARAMETER);

    // The handle of a deleted key still has to be closed. After that, closing it again or
    // enumerating through it is answered with an error.
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegEnumKeyA(child, 0, fits, sizeof fits), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
}

TEST(RegistryFile, LivesWhereTheEnvironmentSays) {
    // VUVEZA_REGISTRY wins and is taken as it stands, then XDG_DATA_HOME, then HOME with the usual
    // data folder below it. The third case shows that an empty VUVEZA_REGISTRY counts as unset and
    // that a relative XDG_DATA_HOME is passed over.
    struct Case {
        const char* registry;
        const char* dataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/reg", "/data", "/home/u", "/x/reg"},
        {nullptr, "/data", "/home/u", "/data/vuveza/registry"},
        {"", "relative/ignored", "/home/u", "/home/u/.local/share/vuveza/registry"},
        {nullptr, nullptr, "/home/v", "/home/v/.local/share/vuveza/registry"},
    };
    const std::vector<const char*> names = {"VUVEZA_REGISTRY", "XDG_DATA_HOME", "HOME"};
    vuveza::test::ScopedEnvironment environment;
    for (const Case& c : cases) {
        // In the same order as names; a null entry leaves that variable unset.
        const char* values[] = {c.registry, c.dataHome, c.home};
        for (std::size_t i = 0; i < names.size(); ++i)
            environment.Set(names[i], values[i]);
        EXPECT_EQ(vuveza::platform::RegistryFilePath(), c.expected);
    }
}

TEST(RegistryFile, ManyRegistrationsAtOnceLoseNothing) {
    TempRegistry registry;
    // Writers of classes of their own, with the registration tool registering the component
    // (and unregistering and registering it again) among them.
    constexpr int kWriters = 8, kKeysEach = 6;
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        // The children inherit VUVEZA_REGISTRY, so all of them write to the same file.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int key = 0; key < kKeysEach; ++key)
                failures += Write("Writer" + std::to_string(writer) + "\\Key" + std::to_string(key),
                                  "By", std::to_string(writer)) != ERROR_SUCCESS;
            // The number of failed writes, at most 6, becomes the exit status. Leaving with _exit
            // matters: returning from the test would run the TempRegistry destructor in the child
            // and delete the folder under the other writers.
            _exit(failures);
        }
        children.push_back(child);
    }
    // Runs while the children write. The unregistration in the middle must take out only the
    // component's keys, and the last run leaves it registered for the checks at the end.
    for (const char* arguments : {"/s", "/u /s", "/s"}) {
        const std::string command =
            std::string(VUVEZA_REGSVR_PATH) + " " + arguments + " " + VUVEZA_COMPONENT_PATH;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    // The writers must be finished before the values are read, and waiting also reaps them.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    // All 8 times 6 values must be there. A writer that replaced the file from an outdated copy
    // would have dropped somebody else's key.
    for (int writer = 0; writer < kWriters; ++writer)
        for (int key = 0; key < kKeysEach; ++key)
            EXPECT_EQ(
                ReadValue("Writer" + std::to_string(writer) + "\\Key" + std::to_string(key), "By"),
                std::to_string(writer));
    EXPECT_EQ(ReadValue("VUVEZA.VisualDICOMInfoObject.1\\CLSID"),
              "{DEACFD15-D2D8-4170-81E8-DD7C626180EF}");
    EXPECT_EQ(ReadValue("CLSID\\{DEACFD15-D2D8-4170-81E8-DD7C626180EF}\\InprocServer32",
                        "ThreadingModel"),
              "Apartment");
}

TEST(RegistryFile, AWriterStoppedBeforeReplacingLeavesTheOldFileWhole) {
    TempRegistry registry;
    ASSERT_EQ(Write("Before", nullptr, "old"), ERROR_SUCCESS);
    const std::string old = ReadFile(registry.File());

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child only, so the parent's own write further down is not stopped. The child
        // halts itself at the point where the new file is written but has not yet taken the old
        // one's place.
        vuveza::platform::SetRegistryBeforeReplaceHook([](const char*) { raise(SIGSTOP); });
        Write("During", nullptr, "never");
        _exit(0);
    }
    int status = 0;
    // WUNTRACED makes the wait return for a stopped child. Without it the test would hang here, as
    // the child does not exit by itself.
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    // The new version is complete in the temporary file, the old one still in place.
    EXPECT_NE(ReadFile(registry.File() + ".tmp").find("[During]"), std::string::npos);
    EXPECT_EQ(ReadFile(registry.File()), old);
    // Reading still works while the stopped writer holds its lock.
    EXPECT_EQ(ReadValue("Before"), "old");
    EXPECT_FALSE(KeyExists("During"));

    // The writer dies there, as in a crash; its lock dies with it.
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(ReadFile(registry.File()), old);
    // The temporary file left by the dead writer must neither block this write nor find its way
    // into the result, which is why During is looked for again.
    ASSERT_EQ(Write("After", nullptr, "new"), ERROR_SUCCESS);
    EXPECT_EQ(ReadValue("Before"), "old");
    EXPECT_EQ(ReadValue("After"), "new");
    EXPECT_FALSE(KeyExists("During"));
}

TEST(RegistryFile, DamagedFilesAreReportedClearlyAndNeverOverwritten) {
    TempRegistry registry;
    ASSERT_EQ(Write("CLSID\\{DEACFD15-D2D8-4170-81E8-DD7C626180EF}\\InprocServer32", nullptr,
                    "/lib/x.so"),
              ERROR_SUCCESS);
    ASSERT_EQ(Write("VUVEZA.VisualDICOMInfoObject\\CLSID", nullptr,
                    "{DEACFD15-D2D8-4170-81E8-DD7C626180EF}"),
              ERROR_SUCCESS);
    const std::string whole = ReadFile(registry.File());
    // Puts the content in place of the registry and expects opening, creating and the ProgID
    // lookup all to fail, with a message naming the file and a line. Creating a key is the
    // critical step: if a damaged file were taken for an empty one, that write would replace it
    // and lose what could still be rescued.
    auto expectRefused = [&](const std::string& content) {
        WriteFile(registry.File(), content);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &key), ERROR_BADDB);
        const std::string message = vuveza::platform::LastRegistryError();
        EXPECT_NE(message.find(registry.File() + " is damaged at line "), std::string::npos)
            << message;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_BADDB);
        EXPECT_EQ(ReadFile(registry.File()), content) << "a damaged file was overwritten";
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(u"VUVEZA.VisualDICOMInfoObject", &clsid), REGDB_E_READREGDB);
    };
    // Cut short anywhere, the file is refused: the END line is its last.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(testing::Message() << "cut to " << length << " bytes");
        expectRefused(whole.substr(0, length));
    }
    const std::string header = "VUVEZA-REGISTRY 1\n";
    // Apart from the first, the contents start with a valid header, and they all hold an END line,
    // so that each is refused for the fault it is named after. The NUL is added as a character
    // because a string literal would end at it.
    const struct {
        const char* name;
        std::string content;
    } scribbles[] = {
        {"another format", "REGEDIT4\n[CLSID]\nEND\n"},
        {"value outside a key", header + "@=\"x\"\nEND\n"},
        {"unclosed quote", header + "[K]\n@=\"x\nEND\n"},
        {"unknown escape", header + "[K]\n@=\"\\q\"\nEND\n"},
        {"bad hex escape", header + "[K]\n@=\"\\x4\"\nEND\n"},
        {"garbage line", header + "[K]\nhello\nEND\n"},
        {"empty key name", header + "[K\\\\L]\nEND\n"},
        {"raw NUL byte", header + "[K]\n@=\"a" + '\0' + "b\"\nEND\n"},
        {"text after END", header + "END\n[K]\n"},
    };
    for (const auto& scribble : scribbles) {
        SCOPED_TRACE(scribble.name);
        expectRefused(scribble.content);
    }
    // A folder where the file should be: cannot be read, and says so.
    std::remove(registry.File().c_str());
    // The file had to be removed first to free its name for the folder. The status differs from
    // that of a damaged file, so the two can be told apart.
    ASSERT_EQ(mkdir(registry.File().c_str(), 0755), 0);
    EXPECT_EQ(OpenStatus("CLSID"), ERROR_CANTREAD);
    EXPECT_NE(vuveza::platform::LastRegistryError().find("cannot read"), std::string::npos);
}

} // namespace
