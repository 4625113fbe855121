// Linux stand-in for the registry under HKEY_CLASSES_ROOT and for the COM runtime's in-process
// activation: the pieces the component's self-registration, the registration tool and hosts use.
//
// HKEY_CLASSES_ROOT is one text file (format in registry_file.cpp): $VUVEZA_REGISTRY, or else
// $XDG_DATA_HOME/vuveza/registry with XDG_DATA_HOME defaulting to ~/.local/share. Every change
// rewrites the file atomically under a lock, so concurrent writers lose nothing and a crash
// leaves the previous version. Handles name a key by its path: a key deleted by someone else
// makes its open handles answer ERROR_KEY_DELETED, as on Windows.
#pragma once

#include "com.h"

#include <string>

// --- Registry ------------------------------------------------------------------------------

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;

// The one predefined key there is.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;

constexpr DWORD ERROR_KEY_DELETED = 1018;

// Access masks are accepted and not enforced: the file has one owner. Only REG_SZ values
// exist; other types give ERROR_INVALID_PARAMETER. Key names are compared without regard to
// ASCII case and keep the case they were created with; subkeys enumerate in that order.
// Failures of the file itself: ERROR_BADDB (damaged), ERROR_CANTREAD, ERROR_ACCESS_DENIED and
// ERROR_CANTWRITE, each with a message for vuveza::platform::LastRegistryError().
VUVEZA_PLATFORM_EXTERN LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved,
                                               LPSTR keyClass, DWORD options, REGSAM access,
                                               const SECURITY_ATTRIBUTES* security, PHKEY result,
                                               LPDWORD disposition);
VUVEZA_PLATFORM_EXTERN LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access,
                                             PHKEY result);
VUVEZA_PLATFORM_EXTERN LSTATUS RegCloseKey(HKEY key);
VUVEZA_PLATFORM_EXTERN LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved,
                                              DWORD type, const BYTE* data, DWORD size);
// Without a buffer it gives the size; a short buffer gives ERROR_MORE_DATA and the size needed.
VUVEZA_PLATFORM_EXTERN LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved,
                                                LPDWORD type, LPBYTE data, LPDWORD size);
// *nameSize: the buffer's size in, the name's length without the NUL out.
VUVEZA_PLATFORM_EXTERN LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize,
                                             LPDWORD reserved, LPSTR keyClass, LPDWORD classSize,
                                             PFILETIME lastWriteTime);
VUVEZA_PLATFORM_EXTERN LSTATUS RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD size);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some, as Windows answers).
VUVEZA_PLATFORM_EXTERN LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);

// --- In-process activation ------------------------------------------------------------------

using OLECHAR = WCHAR;
using LPCOLESTR = const OLECHAR*;
using LPCLSID = CLSID*;
struct COSERVERINFO;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// "<ProgID>\CLSID" to a CLSID. CO_E_CLASSSTRING for an unknown ProgID or a malformed entry,
// REGDB_E_READREGDB when the registry cannot be read.
VUVEZA_PLATFORM_EXTERN HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
// "CLSID\{...}\InprocServer32" -> dlopen -> DllGetClassObject. Only in-process servers exist:
// REGDB_E_CLASSNOTREG when the class (or an in-process context) is missing, CO_E_DLLNOTFOUND
// when the library cannot be loaded, CO_E_ERRORINDLL when it is no component library.
// The server information is not used. A library stays loaded until CoFreeUnusedLibraries.
VUVEZA_PLATFORM_EXTERN HRESULT CoGetClassObject(REFCLSID clsid, DWORD context,
                                                COSERVERINFO* serverInfo, REFIID iid,
                                                LPVOID* object);
VUVEZA_PLATFORM_EXTERN HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context,
                                                REFIID iid, LPVOID* object);
// Closes every library loaded by the two above whose DllCanUnloadNow answers S_OK. As with
// COM, class objects still held do not keep a library loaded; LockServer does.
VUVEZA_PLATFORM_EXTERN void CoFreeUnusedLibraries();
// There are no apartments here; these only count, so hosts written for COM run unchanged.
// S_OK on a thread's first call, S_FALSE on the nested ones.
VUVEZA_PLATFORM_EXTERN HRESULT CoInitialize(LPVOID reserved);
VUVEZA_PLATFORM_EXTERN void CoUninitialize();

// (portable.h, with VUVEZA_PLATFORM_API, comes after this header.)
namespace vuveza::platform {

// The message of the last failure of the registry file or the loader on this thread, for
// example "registry file /x/registry is damaged at line 7: value outside a key". Missing keys
// and values are ordinary answers and leave it alone.
[[gnu::visibility("default")]] std::string LastRegistryError();

// The file the registry lives in, as the environment names it now; empty when neither
// VUVEZA_REGISTRY nor a home directory is known.
[[gnu::visibility("default")]] std::string RegistryFilePath();

// Test seam: called by a writer after the new version is written and flushed to the
// temporary file and before it replaces the registry file. Null removes it.
[[gnu::visibility("default")]] void
SetRegistryBeforeReplaceHook(void (*hook)(const char* temporaryPath));

} // namespace vuveza::platform
