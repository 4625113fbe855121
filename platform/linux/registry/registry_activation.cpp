// In-process activation as the COM runtime does it: ProgID or CLSID -> registry ->
// InprocServer32 path -> the library, loaded once per path and kept until
// CoFreeUnusedLibraries finds that DllCanUnloadNow allows closing it.
#include "platform/component_library.h"
#include "registry_store.h"

#include <unistd.h>

#include <memory>
#include <mutex>
#include <vector>

using vuveza::platform::ComponentLibrary;
using vuveza::platform::registry::Fail;

namespace {

// Finds and loads in-process COM servers through the registry. CoCreateInstance asks
// CoGetClassObject for a class factory; that reads the library path under the CLSID, reuses or
// opens the library, and lets it supply the object. Loaded libraries sit in one process-wide list
// under a mutex, from which CoFreeUnusedLibraries removes those that agree to unload.
// CLSIDFromProgID only reads the registry and does not touch that list.
struct LoadedLibrary {
    std::string path;
    std::unique_ptr<ComponentLibrary> library;
};

struct Libraries {
    // Recursive: a component may activate other components from its DllGetClassObject.
    std::recursive_mutex mutex;
    std::vector<LoadedLibrary> loaded;
};

Libraries& Loaded() {
    // Never destroyed: at exit the libraries may already be finalised, and asking them
    // whether they can be unloaded then would call into code that is gone.
    static auto* libraries = new Libraries;
    return *libraries;
}

// Nesting depth of CoInitialize on this thread; the activation functions here do not check it.
thread_local int initializations = 0;

// The default value of a key below HKEY_CLASSES_ROOT.
LSTATUS ReadDefault(const std::string& keyPath, std::string& value) {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return status;
    DWORD size = 0;
    // The first query asks only for the size, the second fetches the data into a string of that
    // size.
    status = RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.assign(size, '\0');
        status = RegQueryValueExA(key, nullptr, nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(value.data()), &size);
        // The reported size includes the NUL, which the string must not keep: "abc" is reported as
        // 4 and cut to 3. On failure the value is left empty.
        value.resize(status == ERROR_SUCCESS && size > 0 ? size - 1 : 0);
    }
    RegCloseKey(key);
    return status;
}

// Separates a registry that cannot be read from a key that is merely absent, since callers return
// different codes for the two.
bool Unreadable(LSTATUS status) {
    return status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND;
}

HRESULT NotRegistered(const std::string& clsidText, const std::string& why) {
    Fail(0, "class " + clsidText + " " + why + " in " + vuveza::platform::RegistryFilePath());
    return REGDB_E_CLASSNOTREG;
}

HRESULT GetClassObjectGuarded(REFCLSID clsid, DWORD context, REFIID iid, LPVOID* object) {
    const std::string clsidText = vuveza::platform::GuidToText(clsid);
    if ((context & CLSCTX_INPROC_SERVER) == 0)
        return NotRegistered(clsidText, "is asked for outside a process; only in-process "
                                        "servers exist");
    std::string path;
    const LSTATUS status = ReadDefault("CLSID\\" + clsidText + "\\InprocServer32", path);
    if (Unreadable(status))
        return REGDB_E_READREGDB;
    if (status != ERROR_SUCCESS || path.empty())
        return NotRegistered(clsidText, "has no in-process server registered");

    Libraries& libraries = Loaded();
    // Held through the GetClassObject call below, so that CoFreeUnusedLibraries on another thread
    // cannot close the library between lookup and use.
    std::lock_guard guard(libraries.mutex);
    ComponentLibrary* library = nullptr;
    // Paths are compared as text, so two spellings of one file get separate entries.
    for (LoadedLibrary& entry : libraries.loaded)
        if (entry.path == path)
            library = entry.library.get();
    if (library == nullptr) {
        std::string error;
        auto opened = ComponentLibrary::Open(path, &error);
        if (!opened) {
            Fail(0, "class " + clsidText + ": " + error);
            // A file that exists but did not load is reported differently from one that is not
            // there.
            return access(path.c_str(), F_OK) == 0 ? CO_E_ERRORINDLL : CO_E_DLLNOTFOUND;
        }
        // This pointer stays good when the owner moves into the list, and when a nested activation
        // makes the list grow, because only the unique_ptr moves, not the library object.
        library = opened.get();
        libraries.loaded.push_back({path, std::move(opened)});
    }
    return library->GetClassObject(clsid, iid, object);
}

} // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
    if (progId == nullptr || clsid == nullptr)
        return E_INVALIDARG;
    try {
        // ProgIDs are ASCII; anything else cannot name one.
        std::string name;
        for (const WCHAR* c = progId; *c != 0; ++c) {
            // A backslash would make the name reach into a subkey.
            if (*c >= 0x80 || *c == '\\')
                return CO_E_CLASSSTRING;
            name += static_cast<char>(*c);
        }
        if (name.empty())
            return CO_E_CLASSSTRING;
        std::string text;
        const LSTATUS status = ReadDefault(name + "\\CLSID", text);
        if (Unreadable(status))
            return REGDB_E_READREGDB;
        if (status != ERROR_SUCCESS) {
            Fail(0, "ProgID " + name + " is not registered in " +
                        vuveza::platform::RegistryFilePath());
            return CO_E_CLASSSTRING;
        }
        const std::optional<GUID> parsed = vuveza::platform::TextToGuid(text);
        if (!parsed) {
            Fail(0, "ProgID " + name + " names the malformed CLSID \"" + text + "\"");
            return CO_E_CLASSSTRING;
        }
        *clsid = *parsed;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, COSERVERINFO*, REFIID iid, LPVOID* object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // Building the key and message strings can throw; the exception is turned into an HRESULT so
    // that it does not cross the COM interface.
    try {
        return GetClassObjectGuarded(clsid, context, iid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                         LPVOID* object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    const HRESULT got = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory,
                                         reinterpret_cast<void**>(&factory));
    if (FAILED(got))
        return got;
    const HRESULT created = factory->CreateInstance(outer, iid, object);
    // The factory reference was needed only for this one creation and is given back whether or not
    // it succeeded.
    factory->Release();
    return created;
}

void CoFreeUnusedLibraries() {
    Libraries& libraries = Loaded();
    std::lock_guard guard(libraries.mutex);
    // An entry is dropped only when its library reports that it was unloaded; the others stay for
    // reuse.
    std::erase_if(libraries.loaded,
                  [](LoadedLibrary& entry) { return entry.library->UnloadIfUnused(); });
}

HRESULT CoInitialize(LPVOID) {
    // The first call on a thread gives S_OK, nested ones S_FALSE, which also counts as success.
    return ++initializations == 1 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // A surplus call is ignored; a negative count would make the next CoInitialize return S_FALSE.
    if (initializations > 0)
        --initializations;
}
