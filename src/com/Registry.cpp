// Self-registration of the Info object's class and the two registration exports.
#include "com/Registry.h"

#include "com/ServerState.h"
#include "vuveza/VisualDicomInfo.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace vuveza::com {
namespace {

// Writes and removes the registry entries by which COM finds the class. RegisterServer fills a
// ClassData with texts and key paths, then walks kEntries, where each row names a base key and a
// datum that BaseOf and DatumOf look up in that data. Removal does not walk the table: it deletes
// the class key and the two ProgID keys with all that lies below them, so a new row under an
// existing base needs no removal code.
constexpr const char* kFriendlyName = "VUVEZA - Visual DICOM Info Object";
constexpr const char* kThreadingModel = "Apartment";
constexpr int kKeyPathSize = 1024;
// The server path as COM reads it back: at most 511 characters and the NUL.
constexpr DWORD kServerPathSize = 512;
// 32 hex digits, 4 hyphens and 2 braces make 38 characters; the NUL is the 39th.
constexpr int kClsidTextSize = 39;
// Subkey names as the registry allows them: 255 characters and the NUL.
constexpr DWORD kSubkeyNameSize = 256;

// Where an entry lives and what it holds; the table below is the whole registration.
enum class Base { ClassKey, ServerKey, VersionIndependentProgId, ProgId };
enum class Datum { FriendlyName, ServerPath, ProgId, VersionIndependentProgId, Threading, Clsid };

struct Entry {
    Base base;
    const char* subkey;    // none: the base key itself
    const char* valueName; // none: the default value
    Datum value;
};

// ThreadingModel is a named value inside InprocServer32, so its row takes ServerKey as base and no
// subkey. RegCreateKeyExA creates missing parent keys, so no row depends on an earlier one.
constexpr Entry kEntries[] = {
    {Base::ClassKey, nullptr, nullptr, Datum::FriendlyName},
    {Base::ClassKey, "InprocServer32", nullptr, Datum::ServerPath},
    {Base::ClassKey, "ProgID", nullptr, Datum::ProgId},
    {Base::ClassKey, "VersionIndependentProgID", nullptr, Datum::VersionIndependentProgId},
    {Base::ServerKey, nullptr, "ThreadingModel", Datum::Threading},
    {Base::VersionIndependentProgId, nullptr, nullptr, Datum::FriendlyName},
    {Base::VersionIndependentProgId, "CLSID", nullptr, Datum::Clsid},
    {Base::VersionIndependentProgId, "CurVer", nullptr, Datum::ProgId},
    {Base::ProgId, nullptr, nullptr, Datum::FriendlyName},
    {Base::ProgId, "CLSID", nullptr, Datum::Clsid},
};

// The ProgIDs and the friendly name are the caller's pointers, so the data must not outlive the
// call that fills it. UnregisterServer leaves friendlyName null and serverPath empty, since it
// reads only the keys.
struct ClassData {
    const char* friendlyName;
    const char* versionIndependentProgId;
    const char* progId;
    char clsidText[kClsidTextSize];
    char classKey[kKeyPathSize];
    char serverKey[kKeyPathSize];
    char serverPath[kServerPathSize];
};

const char* BaseOf(const ClassData& data, Base base) {
    switch (base) {
    case Base::ClassKey:
        return data.classKey;
    case Base::ServerKey:
        return data.serverKey;
    case Base::VersionIndependentProgId:
        return data.versionIndependentProgId;
    case Base::ProgId:
        return data.progId;
    }
    return nullptr;
}

const char* DatumOf(const ClassData& data, Datum datum) {
    switch (datum) {
    case Datum::FriendlyName:
        return data.friendlyName;
    case Datum::ServerPath:
        return data.serverPath;
    case Datum::ProgId:
        return data.progId;
    case Datum::VersionIndependentProgId:
        return data.versionIndependentProgId;
    case Datum::Threading:
        return kThreadingModel;
    case Datum::Clsid:
        return data.clsidText;
    }
    return nullptr;
}

// True when the joined text fits the buffer.
bool Join(char* buffer, int size, const char* first, const char* second) {
    const int length = second != nullptr ? std::snprintf(buffer, size, "%s\\%s", first, second)
                                         : std::snprintf(buffer, size, "%s", first);
    // snprintf returns the length the whole text needs, not what it wrote. With a size of 1024, a
    // length of 1023 still fits beside its NUL, while 1024 means the text was cut.
    return length >= 0 && length < size;
}

// An empty ProgID is turned away like a null one: as a path it would stand for HKEY_CLASSES_ROOT
// itself, not for a key of the class.
bool Named(const char* name) {
    return name != nullptr && *name != '\0';
}

// The CLSID text and the class key paths; false when a ProgID is missing or a text does not fit.
bool ClassKeysOf(REFCLSID clsid, ClassData& data) {
    // The order counts: the class key is built from the CLSID text and the server key from the
    // class key, and && stops at the first step that fails.
    return Named(data.versionIndependentProgId) && Named(data.progId) &&
           ClsidToText(clsid, data.clsidText, kClsidTextSize) &&
           Join(data.classKey, kKeyPathSize, "CLSID", data.clsidText) &&
           Join(data.serverKey, kKeyPathSize, data.classKey, "InprocServer32");
}

} // namespace

BOOL ClsidToText(REFCLSID clsid, char* buffer, int size) {
    if (buffer == nullptr || size < kClsidTextSize) {
        if (buffer != nullptr && size > 0)
            buffer[0] = '\0';
        return FALSE;
    }
    try {
        const std::string text = vuveza::platform::GuidToText(clsid);
        // The + 1 copies the NUL as well; 38 characters and the NUL just fill the smallest buffer
        // accepted above.
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return TRUE;
    } catch (...) {
        buffer[0] = '\0';
        return FALSE;
    }
}

BOOL SetKeyAndValue(const char* key, const char* subkey, const char* value, const char* valueName) {
    char path[kKeyPathSize];
    if (key == nullptr || !Join(path, kKeyPathSize, key, subkey))
        return FALSE;
    HKEY opened = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LONG written = ERROR_SUCCESS;
    // The size of a REG_SZ value includes its NUL, hence the + 1 below. Without a value the key is
    // only created, and written stays at success.
    if (value != nullptr)
        written = RegSetValueExA(opened, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                 static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(opened);
    return written == ERROR_SUCCESS ? TRUE : FALSE;
}

LONG DeleteKeyTree(HKEY parent, const char* name) {
    // Opening no name opens parent itself: the loop below would empty it entirely.
    if (name == nullptr || *name == '\0')
        return ERROR_INVALID_PARAMETER;
    HKEY opened = nullptr;
    LONG result = RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &opened);
    if (result != ERROR_SUCCESS)
        return result;
    char subkey[kSubkeyNameSize];
    // Children go first because RegDeleteKeyA refuses a key that still has subkeys. Any
    // enumeration error is taken as the end of the list; if children remain after all, that
    // refusal becomes the result.
    for (;;) {
        // Index 0 again after every deletion: the key empties from the front.
        if (RegEnumKeyA(opened, 0, subkey, kSubkeyNameSize) != ERROR_SUCCESS) {
            RegCloseKey(opened);
            return RegDeleteKeyA(parent, name);
        }
        result = DeleteKeyTree(opened, subkey);
        // A child that cannot be deleted would stay at index 0 and be met again forever, so the
        // first failure ends the loop.
        if (result != ERROR_SUCCESS)
            break;
    }
    RegCloseKey(opened);
    return result;
}

HRESULT RegisterServer(HMODULE module, REFCLSID clsid, const char* friendlyName,
                       const char* versionIndependentProgId, const char* progId) {
    ClassData data{};
    data.friendlyName = friendlyName;
    data.versionIndependentProgId = versionIndependentProgId;
    data.progId = progId;
    const DWORD pathLength = GetModuleFileNameA(module, data.serverPath, kServerPathSize);
    // Zero is failure; a full buffer means the path was cut short.
    if (pathLength == 0 || pathLength >= kServerPathSize || !ClassKeysOf(clsid, data))
        return SELFREG_E_CLASS;
    for (const Entry& entry : kEntries) {
        if (!SetKeyAndValue(BaseOf(data, entry.base), entry.subkey, DatumOf(data, entry.value),
                            entry.valueName)) {
            // Whole trees are deleted, so entries left by an earlier registration of the class go
            // too. The outcome is ignored: the caller hears of the failed write either way.
            UnregisterServer(clsid, versionIndependentProgId, progId);
            return SELFREG_E_CLASS;
        }
    }
    return S_OK;
}

HRESULT UnregisterServer(REFCLSID clsid, const char* versionIndependentProgId, const char* progId) {
    ClassData data{};
    data.versionIndependentProgId = versionIndependentProgId;
    data.progId = progId;
    if (!ClassKeysOf(clsid, data))
        return SELFREG_E_CLASS;
    bool failed = false;
    for (const char* key :
         {static_cast<const char*>(data.classKey), versionIndependentProgId, progId}) {
        const LONG result = DeleteKeyTree(HKEY_CLASSES_ROOT, key);
        if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
            failed = true;
    }
    return failed ? SELFREG_E_CLASS : S_OK;
}

} // namespace vuveza::com

using vuveza::com::Server;

// Registration tools call these two; nothing inside the component does.
STDAPI VUVEZA_EXPORT DllRegisterServer() {
    try {
        // DllMain stored this handle at process attach. It has to be the library's own, because
        // GetModuleFileNameA answers a null module with the path of the host's executable.
        return vuveza::com::RegisterServer(
            Server().module, CLSID_VisualDicomInfoObject, vuveza::com::kFriendlyName,
            kVisualDicomInfoVersionIndependentProgID, kVisualDicomInfoProgID);
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

STDAPI VUVEZA_EXPORT DllUnregisterServer() {
    try {
        return vuveza::com::UnregisterServer(CLSID_VisualDicomInfoObject,
                                             kVisualDicomInfoVersionIndependentProgID,
                                             kVisualDicomInfoProgID);
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}
