// Self-registration through its helpers, on the platform's own registry: the entries written,
// their removal however deep the keys below them go, and every way a registration can fail.
// Each test registers a class of its own (CLSID and ProgIDs from the test's name), so the tests
// can run side by side in the one registry of a wine prefix.
#include "TempRegistry.h"
#include "com/Registry.h"
#include "vuveza/test/FaultWalk.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace vuveza::com;
using vuveza::test::InjectedFault;
using vuveza::test::KeyExists;
using vuveza::test::ReadFile;
using vuveza::test::ReadValue;
using vuveza::test::WalkFaults;

namespace {

HMODULE ThisModule() {
#if defined(_WIN32)
    return GetModuleHandleA(nullptr);
#else
    return ModuleFromAddress(reinterpret_cast<const void*>(&ThisModule));
#endif
}

std::string ModulePath() {
    char path[1024];
    const DWORD length = GetModuleFileNameA(ThisModule(), path, sizeof path);
    return std::string(path, length);
}

class SelfRegistration : public testing::Test {
protected:
    SelfRegistration() {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        versionIndependentProgId = "VUVEZA.RegistryTest." + test;
        progId = versionIndependentProgId + ".1";
        clsid = {0x5EC0DE00, 0x1234, 0x4321, {0x80, 0, 0, 0, 0, 0, 0, 0}};
        for (std::size_t i = 0; i < test.size(); ++i)
            clsid.Data4[1 + i % 7] = static_cast<BYTE>(clsid.Data4[1 + i % 7] * 31 + test[i]);
        char text[39];
        EXPECT_TRUE(ClsidToText(clsid, text, sizeof text));
        clsidText = text;
        classKey = "CLSID\\" + clsidText;
    }
    ~SelfRegistration() override {
        UnregisterServer(clsid, versionIndependentProgId.c_str(), progId.c_str());
    }

    HRESULT Register(HMODULE module = ThisModule()) {
        return RegisterServer(module, clsid, kFriendly, versionIndependentProgId.c_str(),
                              progId.c_str());
    }
    HRESULT Unregister() {
        return UnregisterServer(clsid, versionIndependentProgId.c_str(), progId.c_str());
    }
    bool AnyClassKeyLeft() {
        return KeyExists(classKey) || KeyExists(versionIndependentProgId) || KeyExists(progId);
    }

    static constexpr const char* kFriendly = "VUVEZA - Registry Test Object";
    vuveza::test::TempRegistry registry;
    CLSID clsid;
    std::string clsidText, classKey, versionIndependentProgId, progId;
};

TEST(ClsidToText, WritesTheRegistryFormOnlyIntoRoomEnoughForIt) {
    constexpr CLSID kInfo = {
        0xDEACFD15, 0xD2D8, 0x4170, {0x81, 0xE8, 0xDD, 0x7C, 0x62, 0x61, 0x80, 0xEF}};
    constexpr CLSID kSmall = {0x0000000A, 0x000B, 0x00C0, {0, 1, 2, 3, 4, 5, 0xA, 0xFF}};
    char text[64];
    ASSERT_TRUE(ClsidToText(kInfo, text, 39));
    EXPECT_STREQ(text, "{DEACFD15-D2D8-4170-81E8-DD7C626180EF}");
    ASSERT_TRUE(ClsidToText(kSmall, text, sizeof text));
    EXPECT_STREQ(text, "{0000000A-000B-00C0-0001-020304050AFF}");
    EXPECT_FALSE(ClsidToText(kInfo, text, 38));
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(ClsidToText(kInfo, nullptr, 39));
}

TEST_F(SelfRegistration, WritesEveryEntryAndRegisteringAgainLeavesTheSame) {
    const struct {
        std::string key;
        const char* valueName;
        std::string value;
    } expected[] = {
        {classKey, nullptr, kFriendly},
        {classKey + "\\InprocServer32", nullptr, ModulePath()},
        {classKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {classKey + "\\ProgID", nullptr, progId},
        {classKey + "\\VersionIndependentProgID", nullptr, versionIndependentProgId},
        {versionIndependentProgId, nullptr, kFriendly},
        {versionIndependentProgId + "\\CLSID", nullptr, clsidText},
        {versionIndependentProgId + "\\CurVer", nullptr, progId},
        {progId, nullptr, kFriendly},
        {progId + "\\CLSID", nullptr, clsidText},
    };
    std::string firstFile;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "registration " << round);
        ASSERT_EQ(Register(), S_OK);
        for (const auto& entry : expected)
            EXPECT_EQ(ReadValue(entry.key, entry.valueName), entry.value)
                << entry.key << " " << (entry.valueName ? entry.valueName : "(default)");
        // Nothing else below the three keys: the ProgIDs carry one subkey or two, the class
        // key three, and InprocServer32 none.
        for (const auto& [key, subkeys] :
             std::vector<std::pair<std::string, DWORD>>{{classKey, 3},
                                                        {classKey + "\\InprocServer32", 0},
                                                        {versionIndependentProgId, 2},
                                                        {progId, 1}}) {
            HKEY opened = nullptr;
            ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened),
                      ERROR_SUCCESS);
            char name[256];
            EXPECT_EQ(RegEnumKeyA(opened, subkeys, name, sizeof name), ERROR_NO_MORE_ITEMS) << key;
            RegCloseKey(opened);
        }
        if (!vuveza::test::kRegistryIsAFile)
            continue;
        // The second registration finds everything in place and rewrites nothing.
        if (round == 1)
            firstFile = ReadFile(registry.File());
        else
            EXPECT_EQ(ReadFile(registry.File()), firstFile);
    }
}

TEST_F(SelfRegistration, UnregisteringWhatIsNotRegisteredSucceedsAndChangesNothing) {
    ASSERT_TRUE(SetKeyAndValue(versionIndependentProgId.c_str(), "Neighbour", "stays", nullptr));
    const std::string before = vuveza::test::kRegistryIsAFile ? ReadFile(registry.File()) : "";
    // The neighbour key lives below the version-independent ProgID: unregister only the others.
    EXPECT_EQ(
        UnregisterServer(clsid, (versionIndependentProgId + ".Other").c_str(), progId.c_str()),
        S_OK);
    EXPECT_EQ(ReadValue(versionIndependentProgId + "\\Neighbour"), "stays");
    if (vuveza::test::kRegistryIsAFile) {
        EXPECT_EQ(ReadFile(registry.File()), before);
    }
    EXPECT_EQ(Unregister(), S_OK);
    EXPECT_EQ(Unregister(), S_OK);
    EXPECT_FALSE(AnyClassKeyLeft());
}

TEST_F(SelfRegistration, UnregisteringRemovesSubkeysOfAnyDepthAndNothingBeside) {
    ASSERT_EQ(Register(), S_OK);
    // Keys registration never wrote: deep chains and siblings, below each of the three keys.
    for (const std::string& base :
         {classKey + "\\InprocServer32", versionIndependentProgId, progId}) {
        ASSERT_TRUE(SetKeyAndValue(base.c_str(), "a\\b\\c\\d\\e\\f", "deep", "name"));
        ASSERT_TRUE(SetKeyAndValue(base.c_str(), "a\\b2", nullptr, nullptr));
        ASSERT_TRUE(SetKeyAndValue(base.c_str(), "shell\\open\\command", "x", nullptr));
    }
    const std::string sibling = classKey + "-sibling";
    ASSERT_TRUE(SetKeyAndValue(sibling.c_str(), nullptr, "beside", nullptr));

    EXPECT_EQ(Unregister(), S_OK);
    EXPECT_FALSE(AnyClassKeyLeft());
    EXPECT_EQ(ReadValue(sibling), "beside");
    EXPECT_TRUE(KeyExists("CLSID"));
    EXPECT_EQ(DeleteKeyTree(HKEY_CLASSES_ROOT, sibling.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(DeleteKeyTree(HKEY_CLASSES_ROOT, sibling.c_str()), ERROR_FILE_NOT_FOUND);
}

TEST_F(SelfRegistration, RefusesWhatItCannotDescribeAndWritesNothingThen) {
    // A handle that is no module: the server's path cannot be had.
    EXPECT_EQ(Register(reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x10))),
              SELFREG_E_CLASS);
    EXPECT_FALSE(AnyClassKeyLeft());
    // A key path beyond the 1,024 characters of the path buffer.
    std::string longPath;
    while (longPath.size() < 1100)
        longPath += "segment\\";
    longPath += "end";
    EXPECT_FALSE(SetKeyAndValue(versionIndependentProgId.c_str(), longPath.c_str(), "x", nullptr));
    EXPECT_FALSE(KeyExists(versionIndependentProgId));
    EXPECT_FALSE(SetKeyAndValue(nullptr, "x", "x", nullptr));

    // No name must never mean HKEY_CLASSES_ROOT itself: nothing beside is deleted.
    ASSERT_TRUE(SetKeyAndValue(versionIndependentProgId.c_str(), nullptr, "stays", nullptr));
    EXPECT_EQ(DeleteKeyTree(HKEY_CLASSES_ROOT, ""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DeleteKeyTree(HKEY_CLASSES_ROOT, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(UnregisterServer(clsid, "", nullptr), SELFREG_E_CLASS);
    EXPECT_EQ(RegisterServer(ThisModule(), clsid, kFriendly, nullptr, ""), SELFREG_E_CLASS);
    EXPECT_EQ(ReadValue(versionIndependentProgId), "stays");
}

// A registration whose write fails fails as a whole and removes what it wrote; when the
// removal's writes fail too, the registry stays readable and a later unregistration removes
// everything.
TEST_F(SelfRegistration, AnyFailedWriteFailsTheRegistrationAndLeavesNoHalfClass) {
    VUVEZA_NEED_FAULTS();
    HRESULT result = E_FAIL;
    const auto noHalfClass = [&](const InjectedFault& fault) {
        EXPECT_EQ(result, fault.reached ? SELFREG_E_CLASS : S_OK);
        if (fault.reached && !fault.Persistent()) {
            EXPECT_FALSE(AnyClassKeyLeft());
        }
        EXPECT_EQ(Unregister(), S_OK);
        EXPECT_FALSE(AnyClassKeyLeft());
    };
    WalkFaults(vuveza::fault::Site::RegistryWrite,
               {.prepare = [&] { std::remove(registry.File().c_str()); },
                .body = [&] { result = Register(); },
                .check = noHalfClass});
}

// A deletion that fails for another reason than a missing key fails the unregistration, and
// the other keys are still removed: one failed write leaves one of the three keys.
TEST_F(SelfRegistration, AFailedDeletionFailsTheUnregistrationAndRemovesTheRest) {
    VUVEZA_NEED_FAULTS();
    HRESULT result = E_FAIL;
    const auto registered = [&] {
        std::remove(registry.File().c_str());
        ASSERT_EQ(Register(), S_OK);
    };
    const auto theRestRemoved = [&](const InjectedFault& fault) {
        EXPECT_EQ(result, fault.reached ? SELFREG_E_CLASS : S_OK);
        const int left =
            KeyExists(classKey) + KeyExists(versionIndependentProgId) + KeyExists(progId);
        if (!fault.reached) {
            EXPECT_EQ(left, 0);
        } else if (!fault.Persistent()) {
            EXPECT_EQ(left, 1);
        }
        EXPECT_EQ(Unregister(), S_OK);
        EXPECT_FALSE(AnyClassKeyLeft());
    };
    WalkFaults(
        vuveza::fault::Site::RegistryWrite,
        {.prepare = registered, .body = [&] { result = Unregister(); }, .check = theRestRemoved});
}

#if !defined(_WIN32)
TEST_F(SelfRegistration, AnUnwritableRegistryFailsTheRegistration) {
    // The registry's folder would have to be below a plain file: nothing can be created.
    vuveza::test::WriteFile(registry.Folder() + "/plain", "not a folder\n");
    registry.Use(registry.Folder() + "/plain/registry");
    EXPECT_EQ(Register(), SELFREG_E_CLASS);
    EXPECT_NE(vuveza::platform::LastRegistryError().find("plain/registry"), std::string::npos)
        << vuveza::platform::LastRegistryError();
    EXPECT_FALSE(SetKeyAndValue(progId.c_str(), nullptr, "x", nullptr));
    EXPECT_EQ(Unregister(), S_OK) << "nothing is registered there, so nothing fails";
}
#endif

} // namespace
