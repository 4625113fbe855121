// Linux stand-in for the Win32 base types, COM base interfaces, interlocked operations,
// private heaps and module handles that the component uses. Written from what the component
// needs; the platform ABI replaces __stdcall.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Gives Linux builds the Win32 and COM vocabulary under its usual names, so component code written
// against those names compiles for both targets. Types, result codes, GUID comparison and the
// interlocked operations are complete here and compile inline. Sleep, the last-error pair, the
// heaps and the module lookups are only declared, through this macro, which gives them unmangled
// names and exports them even from a library built with hidden visibility. Widths and virtual
// method order are part of the binary contract that the COM interfaces build on.
#define VUVEZA_PLATFORM_EXTERN extern "C" __attribute__((visibility("default")))

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using INT = int;
using UINT = unsigned int;
using BOOL = std::int32_t;
using HRESULT = std::int32_t;
using SIZE_T = std::size_t;
using LPVOID = void*;
using LPCVOID = const void*;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using HANDLE = void*;
// Left incomplete so that a module handle is its own pointer type: a plain HANDLE (void*) does not
// convert to it without a cast.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

// BOOL is a four-byte integer, so any non-zero value counts as true; test against FALSE rather
// than for equality with TRUE.
#define TRUE 1
#define FALSE 0
#define WINAPI
#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT
#define STDAPI_(type) extern "C" type

// On Linux the constructor and destructor in dll_entry.h pass just the two process reasons to
// DllMain, not the thread ones.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

constexpr HRESULT S_OK = 0;
// A success code too: SUCCEEDED(S_FALSE) is true, so code that must tell the two apart compares
// with S_OK.
constexpr HRESULT S_FALSE = 1;
// The cast turns the unsigned literal into a negative 32-bit value: 0x80004001 becomes
// -2147467263, which is what FAILED tests for.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
// Codes of the form 0x8007xxxx carry a Win32 error in the low 16 bits: 0x000E is 14,
// ERROR_OUTOFMEMORY, and 0x0057 below is 87, ERROR_INVALID_PARAMETER.
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT REGDB_E_READREGDB = static_cast<HRESULT>(0x80040150u);
constexpr HRESULT REGDB_E_WRITEREGDB = static_cast<HRESULT>(0x80040151u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// Error codes of GetLastError that the component and the platform layer report.
constexpr DWORD ERROR_SUCCESS = 0;
// These are plain positive numbers, not HRESULTs: SUCCEEDED(ERROR_ACCESS_DENIED) would be true,
// since 5 >= 0.
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_BADDB = 1009;
constexpr DWORD ERROR_BADKEY = 1010;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

VUVEZA_PLATFORM_EXTERN DWORD GetLastError();
VUVEZA_PLATFORM_EXTERN void SetLastError(DWORD error);

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
// 4 + 2 + 2 + 8 bytes leave no padding, which the raw byte comparison below depends on.
static_assert(sizeof(GUID) == 16);
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// GUIDs compare as their 16 raw bytes.
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator==(REFGUID a, REFGUID b) {
    return IsEqualGUID(a, b);
}
#define IsEqualIID IsEqualGUID
#define IsEqualCLSID IsEqualGUID

inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// These three methods take slots 0 to 2 of every interface derived from it, so their order is
// fixed.
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    // Protected and non-virtual: a virtual destructor would add table entries and shift the slots
    // of derived interfaces. It also stops callers from deleting through the interface; they give
    // up a reference with Release.
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid,
                                                     void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Interlocked operations on plain LONG fields, as the Win32 functions take them.
inline LONG InterlockedIncrement(LONG volatile* target) {
    // fetch_add returns the value before the change, so 1 is added to return the new count: a
    // field holding 1 becomes 2 and the caller gets 2.
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).fetch_add(1) + 1;
}
inline LONG InterlockedDecrement(LONG volatile* target) {
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).fetch_sub(1) - 1;
}
// Unlike the increment and decrement above, this returns the value from before the addition.
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).fetch_add(value);
}
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
    return std::atomic_ref<LONG>(*const_cast<LONG*>(target)).exchange(value);
}
inline void* InterlockedExchangePointer(void* volatile* target, void* value) {
    return std::atomic_ref<void*>(*const_cast<void**>(target)).exchange(value);
}
inline void* InterlockedCompareExchangePointer(void* volatile* target, void* exchange,
                                               void* comparand) {
    // On a mismatch this call overwrites the local comparand with the value found; on a match
    // comparand already equals the old value. Either way the function returns what the target held
    // before, and the caller knows the swap happened when that equals the comparand it passed. The
    // weak form could fail spuriously and still return that value, reporting a swap that never
    // took place.
    std::atomic_ref<void*>(*const_cast<void**>(target))
        .compare_exchange_strong(comparand, exchange);
    return comparand;
}

VUVEZA_PLATFORM_EXTERN void Sleep(DWORD milliseconds);

// Private heaps: each is its own pool; blocks carry their size so HeapFree needs none.
constexpr DWORD HEAP_NO_SERIALIZE = 0x00000001;
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;
// HeapCreate and HeapAlloc are failure sites in fault_injection.h, so tests can force either to
// fail; callers need a path for a null result.
VUVEZA_PLATFORM_EXTERN HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
VUVEZA_PLATFORM_EXTERN LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
VUVEZA_PLATFORM_EXTERN BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
VUVEZA_PLATFORM_EXTERN BOOL HeapValidate(HANDLE heap, DWORD flags, LPCVOID block);
VUVEZA_PLATFORM_EXTERN SIZE_T HeapCompact(HANDLE heap, DWORD flags);
VUVEZA_PLATFORM_EXTERN BOOL HeapDestroy(HANDLE heap);

// Module handles: the base address of a loaded shared object, found from any address in it.
VUVEZA_PLATFORM_EXTERN HMODULE ModuleFromAddress(const void* address);
VUVEZA_PLATFORM_EXTERN DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// Counts the terminating NUL, leaving 259 characters. Linux paths can be longer, so a buffer of
// this size does not fit every module path.
#define MAX_PATH 260
