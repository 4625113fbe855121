// The server frame as a host sees it: activation, refusals, server lifetime, and the object's
// identity and aggregation, all through the shipped library.
#include "vuveza/test/ComponentFixture.h"
#include "vuveza/test/FaultWalk.h"
#include "vuveza/test/OuterObject.h"

#include <vector>

using namespace vuveza::test;

namespace {

// Drives the library's COM entry points as a host does: the exported DllGetClassObject gives a
// class factory, the factory creates Info objects, and CanUnloadNow tells whether anything still
// keeps the library loaded. That last answer depends on state shared by the whole process, so each
// test must release its objects and balance its locks before it ends, or later tests see S_FALSE.
// Reference counts are read from the results of AddRef and Release. The aggregation test repeats
// the lifetime checks with an outer object that owns the identity, and the memory test repeats
// them with injected heap failures.
constexpr GUID kForeignGuid = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

using GetClassObjectFn = HRESULT(STDMETHODCALLTYPE*)(REFCLSID, REFIID, void**);

// Looks the function up by name in the loaded component and casts it to the documented signature.
// The calling convention in the alias matters: with a different one, a 32-bit x86 call would
// corrupt the stack.
GetClassObjectFn DllGetClassObjectExport() {
    return reinterpret_cast<GetClassObjectFn>(Component().Export("DllGetClassObject"));
}

TEST(DllGetClassObject, AnswersEachRequestAsCOMExpects) {
    struct Case {
        const char* name;
        CLSID clsid;
        IID iid;
        HRESULT expected;
    } cases[] = {
        {"foreign CLSID", kForeignGuid, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {"IClassFactory", CLSID_VisualDicomInfoObject, IID_IClassFactory, S_OK},
        {"IUnknown", CLSID_VisualDicomInfoObject, IID_IUnknown, S_OK},
        {"custom interface on the factory", CLSID_VisualDicomInfoObject, IID_IVisualDicomInfo,
         E_NOINTERFACE},
        {"foreign IID", CLSID_VisualDicomInfoObject, kForeignGuid, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-null start value makes the later null check meaningful: COM requires a failing
        // call to clear the out pointer, and a callee that left it untouched would still show 0x1.
        void* object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(DllGetClassObjectExport()(c.clsid, c.iid, &object), c.expected);
        if (c.expected == S_OK) {
            ASSERT_NE(object, nullptr);
            // The caller holds the only reference.
            EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u);
        } else {
            EXPECT_EQ(object, nullptr);
        }
    }
    // With no place to store the result the answer is E_POINTER, even though the class and the
    // interface are both ones the server supports.
    EXPECT_EQ(DllGetClassObjectExport()(CLSID_VisualDicomInfoObject, IID_IClassFactory, nullptr),
              E_POINTER);
}

TEST(ClassFactory, RefusesWhatCOMForbidsAndCreatesNothingThen) {
    ComRef<IClassFactory> factory(NewFactory());
    ASSERT_TRUE(factory.get());
    struct Case {
        const char* name;
        bool aggregated;
        IID iid;
        HRESULT expected;
    } cases[] = {
        {"aggregation through a custom interface", true, IID_IVisualDicomInfo,
         CLASS_E_NOAGGREGATION},
        {"refused interface", false, IID_IClassFactory, E_NOINTERFACE},
        {"foreign interface", false, kForeignGuid, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* object = reinterpret_cast<void*>(0x1);
        // The factory serves as the outer object simply because it is a live IUnknown. COM lets an
        // aggregated object be created only through IUnknown, so this request must be refused
        // before the outer pointer matters.
        IUnknown* outer = c.aggregated ? factory.get() : nullptr;
        EXPECT_EQ(factory->CreateInstance(outer, c.iid, &object), c.expected);
        EXPECT_EQ(object, nullptr);
        // The factory is still held at this point, so S_OK shows two things: the refused creation
        // left no object behind, and a factory by itself does not count.
        EXPECT_EQ(Component().CanUnloadNow(), S_OK) << "an object stayed alive";
    }
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IVisualDicomInfo, nullptr), E_POINTER);
    void* object = nullptr;
    EXPECT_EQ(factory->QueryInterface(IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(factory->QueryInterface(IID_IVisualDicomInfo, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST(DllCanUnloadNow, FollowsLiveObjectsAndServerLocks) {
    EXPECT_EQ(Component().CanUnloadNow(), S_OK);
    // A raw pointer rather than a holder, so that the release happens at a chosen line and the
    // unload answer can be compared directly before and after it.
    auto* info = NewInfoObject();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Component().CanUnloadNow(), S_FALSE);
    info->Release();
    EXPECT_EQ(Component().CanUnloadNow(), S_OK);

    // Factories alone do not keep the server loaded; locks do, until balanced.
    ComRef<IClassFactory> factory(NewFactory());
    EXPECT_EQ(Component().CanUnloadNow(), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    // Locks are counted, not switched: two locks and one unlock leave one, hence S_FALSE, and the
    // second unlock brings the count back to zero.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(Component().CanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(Component().CanUnloadNow(), S_OK);
}

TEST(InfoObjectIdentity, CustomInterfacesShareOnePointerAndCountOnIt) {
    ComRef<IUnknown> object;
    {
        // The factory lives only in this inner block, so everything below also shows that a
        // created object does not depend on its factory staying alive.
        ComRef<IClassFactory> factory(NewFactory());
        ASSERT_EQ(
            factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(object.put())),
            S_OK);
    }
    std::vector<void*> pointers;
    for (const IID& iid : {IID_IVisualDicomInfo, IID_IVisualDicomInfoEx, IID_IVisualDicomInfoEx1}) {
        void* pointer = nullptr;
        ASSERT_EQ(object->QueryInterface(iid, &pointer), S_OK);
        pointers.push_back(pointer);
    }
    EXPECT_EQ(pointers[0], pointers[1]);
    EXPECT_EQ(pointers[1], pointers[2]);
    // One reference from CreateInstance plus one per query.
    EXPECT_EQ(object->AddRef(), 5u);
    EXPECT_EQ(object->Release(), 4u);
    // Gives back the three query references, taking the count from 4 to 1. The last one belongs to
    // the holder, which releases it at the end of the test.
    for (void* pointer : pointers)
        static_cast<IUnknown*>(pointer)->Release();

    void* refused = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(object->QueryInterface(IID_IClassFactory, &refused), E_NOINTERFACE);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IVisualDicomInfo, nullptr), E_POINTER);
}

TEST(InfoObjectAggregation, ReferencesOnCustomInterfacesLandOnTheOuterObject) {
    OuterObject outer;
    ComRef<IClassFactory> factory(NewFactory());
    // Aggregated creation returns the inner object's own IUnknown, the one pointer whose
    // references count on the inner object. The outer object keeps it to pass on queries.
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    ASSERT_NE(outer.inner, static_cast<IUnknown*>(nullptr));
    EXPECT_EQ(outer.count, 1u) << "creating the inner object touched the outer count";

    ORN_image_com::IVisualDicomInfo* info = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IVisualDicomInfo, reinterpret_cast<void**>(&info)), S_OK);
    EXPECT_EQ(outer.count, 2u);
    EXPECT_EQ(info->AddRef(), 3u);
    EXPECT_EQ(info->Release(), 2u);
    // The custom interface's QueryInterface goes to the outer object too.
    void* unknown = nullptr;
    ASSERT_EQ(info->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<void*>(&outer));
    EXPECT_EQ(outer.count, 3u);
    // Two references are given back through the same pointer: one from the query for the custom
    // interface and one from the query for IUnknown. Both were counted on the outer object, so its
    // count goes from 3 to 1.
    info->Release();
    info->Release();
    EXPECT_EQ(outer.count, 1u);

    // Only the outer object's reference to the inner unknown counts on the inner object.
    EXPECT_EQ(outer.inner->AddRef(), 2u);
    EXPECT_EQ(outer.inner->Release(), 1u);
    EXPECT_EQ(Component().CanUnloadNow(), S_FALSE);
    // This is the inner object's last reference, so it is destroyed here and the server becomes
    // unloadable while the outer object still exists.
    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(Component().CanUnloadNow(), S_OK);
}

// An Info object whose heap cannot be made or whose memory cannot be allocated is
// E_OUTOFMEMORY with no object and nothing alive, and the next creation works.
TEST(InfoObjectMemory, HeapFailureGivesOutOfMemoryAndLeavesNothingAlive) {
    VUVEZA_NEED_FAULTS();
    ComRef<IClassFactory> factory(NewFactory());
    HRESULT created = E_FAIL;
    void* object = nullptr;
    const auto createInstance = [&] {
        // Set again on every run, so a null seen afterwards was written by this very call and is
        // not left over from an earlier one.
        object = reinterpret_cast<void*>(0x1);
        created = factory->CreateInstance(nullptr, IID_IVisualDicomInfo, &object);
    };
    const auto outOfMemoryAndNothingAlive = [&](const InjectedFault& fault) {
        if (fault.reached) {
            EXPECT_EQ(created, E_OUTOFMEMORY);
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(Component().CanUnloadNow(), S_OK);
            // Creates once more after the failure, which refills both created and object. The
            // checks below therefore serve both paths: the retry after a fault, and the first
            // creation when no fault was reached.
            createInstance();
        }
        ASSERT_EQ(created, S_OK);
        ASSERT_NE(object, nullptr);
        static_cast<IUnknown*>(object)->Release();
        EXPECT_EQ(Component().CanUnloadNow(), S_OK);
    };
    for (auto site : {vuveza::fault::Site::HeapCreate, vuveza::fault::Site::HeapAlloc})
        WalkFaults(site, {.body = createInstance, .check = outOfMemoryAndNothingAlive});
}

} // namespace
