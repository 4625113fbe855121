// Activation as a host does it, through the registry: ProgID -> CLSID -> server library ->
// Info object, with and without an outer object. On Linux each test registers the shipped
// library with vuveza-regsvr in a registry of its own; under wine regsvr32 has registered it
// before these tests run (a CTest fixture) and unregisters it after them.
#include "RegistrationTool.h"
#include "TempRegistry.h"
#include "vuveza/VisualDicomInfo.h"
#include "vuveza/test/OuterObject.h"

#include <string>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#endif

using vuveza::test::OuterObject;
using vuveza::test::ReadValue;

namespace {

// Relative to HKEY_CLASSES_ROOT, where ReadValue looks. The text must stay the same GUID as
// CLSID_VisualDicomInfoObject, or the server checks would look under another class.
const std::string kClassKey = "CLSID\\{DEACFD15-D2D8-4170-81E8-DD7C626180EF}";

// The registered server path is expected to be absolute, so the build's path is resolved before
// the two are compared. On Linux a path that cannot be resolved gives an empty string, which makes
// the comparison fail.
std::string ComponentFullPath() {
#if defined(_WIN32)
    char path[MAX_PATH];
    const DWORD length = GetFullPathNameA(VUVEZA_COMPONENT_PATH, MAX_PATH, path, nullptr);
    return std::string(path, length);
#else
    char path[PATH_MAX];
    return realpath(VUVEZA_COMPONENT_PATH, path) != nullptr ? path : "";
#endif
}

// The registry member is built before SetUp and destroyed after TearDown, so VUVEZA_REGISTRY names
// the test's own file during both. Tests share no registrations on Linux, because each gets a new
// fixture object.
class Activation : public testing::Test {
protected:
    void SetUp() override {
        // SUCCEEDED also accepts S_FALSE, the answer when COM was already initialised on this
        // thread.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
#if !defined(_WIN32)
        // The tool runs as a child process and inherits VUVEZA_REGISTRY, so what it registers
        // lands in this test's file.
        ASSERT_EQ(vuveza::test::RunRegistrationTool(registry, "/s " VUVEZA_COMPONENT_PATH).exitCode,
                  0);
#endif
    }
    void TearDown() override {
        // Gives the component a chance to unload once the test has let go of it;
        // FreesTheLibraryOnlyWhenItCanBeUnloaded starts by asserting that it is not loaded.
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    vuveza::test::TempRegistry registry;
};

TEST_F(Activation, TheRegistryNamesTheClassItsServerAndItsProgIds) {
    for (const char16_t* progId :
         {u"VUVEZA.VisualDICOMInfoObject", u"VUVEZA.VisualDICOMInfoObject.1"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(AsWide(progId), &clsid), S_OK);
        EXPECT_TRUE(IsEqualGUID(clsid, CLSID_VisualDicomInfoObject));
    }
    EXPECT_EQ(ReadValue("VUVEZA.VisualDICOMInfoObject\\CurVer"), "VUVEZA.VisualDICOMInfoObject.1");
    EXPECT_EQ(ReadValue(kClassKey + "\\InprocServer32"), ComponentFullPath());
    EXPECT_EQ(ReadValue(kClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
}

TEST_F(Activation, CreatesInfoObjectsByProgIdAndByClsid) {
    const struct {
        const char* name;
        const char16_t* progId; // none: by CLSID
    } cases[] = {
        {"version-independent ProgID", u"VUVEZA.VisualDICOMInfoObject"},
        {"ProgID", u"VUVEZA.VisualDICOMInfoObject.1"},
        {"CLSID", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to the class itself, so the row without a ProgID needs no lookup.
        CLSID clsid = CLSID_VisualDicomInfoObject;
        if (c.progId != nullptr) {
            ASSERT_EQ(CLSIDFromProgID(AsWide(c.progId), &clsid), S_OK);
        }
        ORN_image_com::IVisualDicomInfoEx1* info = nullptr;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IVisualDicomInfoEx1,
                                   reinterpret_cast<void**>(&info)),
                  S_OK);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->IsInitialized(), FALSE);
        // Zero shows that creation handed out exactly one reference.
        EXPECT_EQ(info->Release(), 0u);
    }
}

TEST_F(Activation, AggregatesUnderAnOuterObject) {
    OuterObject outer;
    // An aggregated object can only be created through IUnknown: that pointer is the inner
    // object's own, which the outer one keeps to control its lifetime.
    ASSERT_EQ(CoCreateInstance(CLSID_VisualDicomInfoObject, &outer, CLSCTX_INPROC_SERVER,
                               IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    ORN_image_com::IVisualDicomInfo* info = nullptr;
    // The outer object passes the request on to the inner one, but the reference is counted on the
    // outer: 1 becomes 2, and releasing the interface brings it back to 1. The inner object's own
    // count is untouched and drops to 0 on the last Release.
    ASSERT_EQ(outer.QueryInterface(IID_IVisualDicomInfo, reinterpret_cast<void**>(&info)), S_OK);
    EXPECT_EQ(outer.count, 2u) << "the custom interface counts on the outer object";
    EXPECT_EQ(info->Release(), 1u);
    EXPECT_EQ(outer.inner->Release(), 0u);

    // Starts as a non-null value so that the check below proves the failing call cleared it.
    void* refused = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CoCreateInstance(CLSID_VisualDicomInfoObject, &outer, CLSCTX_INPROC_SERVER,
                               IID_IVisualDicomInfo, &refused),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);
}

#if !defined(_WIN32)
// RTLD_NOLOAD yields a handle only if the library is already loaded, so asking does not load it.
// The handle counts as a reference and has to be closed, or the question itself would keep the
// library in memory.
bool ComponentLoaded() {
    void* handle = dlopen(VUVEZA_COMPONENT_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

TEST_F(Activation, FreesTheLibraryOnlyWhenItCanBeUnloaded) {
    ASSERT_FALSE(ComponentLoaded());
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_VisualDicomInfoObject, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ComponentLoaded()) << "closed under a live object";
    object->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ComponentLoaded());

    // A server lock keeps it, even with no factory left; loading again works.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_VisualDicomInfoObject, CLSCTX_INPROC_SERVER, nullptr,
                               IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->LockServer(TRUE);
    factory->Release();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ComponentLoaded()) << "closed under a server lock";
    // The lock belongs to the server, not to the factory that set it, so a second factory can undo
    // it. Until then the library has to stay loaded.
    ASSERT_EQ(CoGetClassObject(CLSID_VisualDicomInfoObject, CLSCTX_INPROC_SERVER, nullptr,
                               IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->LockServer(FALSE);
    factory->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ComponentLoaded());
}

// Finds the file of the library that holds RegOpenKeyExA: one that surely loads but lacks the
// exports of a COM server.
std::string PlatformLibraryPath() {
    char path[PATH_MAX];
    const DWORD length = GetModuleFileNameA(
        ModuleFromAddress(reinterpret_cast<const void*>(&RegOpenKeyExA)), path, sizeof path);
    return std::string(path, length);
}

TEST_F(Activation, RefusalsSayWhatIsMissing) {
    const CLSID kOther = {0x0BADC0DE, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
    const std::string otherKey = "CLSID\\" + vuveza::platform::GuidToText(kOther);
    // The order matters: the first case needs kOther to have no key, and the later ones create it
    // in the same registry and overwrite its path.
    const struct {
        const char* name;
        const char* serverPath; // what InprocServer32 of kOther names; none: no class key
        DWORD context;
        HRESULT expected;
    } cases[] = {
        {"class not registered", nullptr, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {"no in-process context asked for", "", CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
        {"empty server path", "", CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {"server library missing", "/nonexistent/libnothing.so", CLSCTX_ALL, CO_E_DLLNOTFOUND},
        {"library without the exports", "platform", CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
        {"server that does not know the class", VUVEZA_COMPONENT_PATH, CLSCTX_INPROC_SERVER,
         CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.serverPath != nullptr) {
            // The word "platform" stands for a path known only at run time.
            const std::string path =
                std::string(c.serverPath) == "platform" ? PlatformLibraryPath() : c.serverPath;
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, (otherKey + "\\InprocServer32").c_str(), 0,
                                      nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            // The size includes the NUL, so an empty path is stored as one byte rather than none.
            RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>(path.size() + 1));
            RegCloseKey(key);
        }
        void* object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(CoCreateInstance(kOther, nullptr, c.context, IID_IUnknown, &object), c.expected);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(CoCreateInstance(CLSID_VisualDicomInfoObject, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IUnknown, nullptr),
              E_POINTER);

    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"VUVEZA.NoSuchObject", &clsid), CO_E_CLASSSTRING);
    EXPECT_NE(vuveza::platform::LastRegistryError().find("VUVEZA.NoSuchObject"), std::string::npos);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "VUVEZA.Malformed\\CLSID", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Thirteen characters and the NUL make 14. The key exists but its text is no GUID, which gives
    // the same code as an unknown ProgID.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("{not a clsid}"), 14);
    RegCloseKey(key);
    EXPECT_EQ(CLSIDFromProgID(u"VUVEZA.Malformed", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"VUVEZA.\u00C4", &clsid), CO_E_CLASSSTRING);
}
#endif

} // namespace
