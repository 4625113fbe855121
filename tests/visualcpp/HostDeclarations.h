// What a viewer built with Visual C++ declares to use the component, written out from the
// component's binary contract alone: no header of this project, of Windows or of a C++ standard
// library. The classes take Visual C++'s layout from clang's -windows-msvc target (one slot for
// a virtual destructor, thiscall member functions, __stdcall COM methods); built with type
// information, their records are Visual C++'s Complete Object Locators.
#pragma once

using BYTE = unsigned char;
using WORD = unsigned short;
using DWORD = unsigned long;
using LONG = long;
using UINT = unsigned int;
using BOOL = int;
using ULONG = unsigned long;
using HRESULT = long;
using COLORREF = DWORD;
using WCHAR = wchar_t;
using HANDLE = void*;
using HMODULE = void*;
using HDC = void*;
using HFONT = void*;
using HGDIOBJ = void*;
using HBITMAP = void*;

// This and the structures below cross a binary boundary, so field order and widths are fixed. A
// GUID is 4 + 2 + 2 + 8 = 16 bytes without padding.
struct GUID {
    DWORD data1;
    WORD data2, data3;
    BYTE data4[8];
};
struct RECT {
    LONG left, top, right, bottom;
};
// Five LONGs, eight single bytes and the 32-byte face name make 60 bytes; GetObjectA is told how
// many bytes it may write, so its size argument has to agree with this layout.
struct LOGFONTA {
    LONG height, width, escapement, orientation, weight;
    BYTE italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality,
        pitchAndFamily;
    char faceName[32];
};
// Comes to 40 bytes, the number Windows expects in the size field. A positive height means rows
// stored bottom-up, a negative one top-down.
struct BITMAPINFOHEADER {
    DWORD size;
    LONG width, height;
    WORD planes, bitCount;
    DWORD compression, sizeImage;
    LONG xPelsPerMeter, yPelsPerMeter;
    DWORD clrUsed, clrImportant;
};
// The array marks where a colour table starts; a longer table needs a larger block than
// sizeof(BITMAPINFO).
struct BITMAPINFO {
    BITMAPINFOHEADER header;
    DWORD colours[1];
};

extern "C" {
// On 32-bit x86 a __stdcall symbol carries its argument bytes, so a changed parameter list no
// longer links: the six arguments of CreateDIBSection make @24.
__declspec(dllimport) HMODULE __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(HMODULE module, const char* name);
// Objects whose code lies in the module must be gone before its last reference is freed, or their
// virtual calls jump into unmapped memory.
__declspec(dllimport) BOOL __stdcall FreeLibrary(HMODULE module);
__declspec(dllimport) void __stdcall ExitProcess(UINT code);
__declspec(dllimport) DWORD __stdcall GetTempPathA(DWORD size, char* buffer);
__declspec(dllimport) DWORD __stdcall GetCurrentProcessId();
__declspec(dllimport) HDC __stdcall CreateCompatibleDC(HDC dc);
__declspec(dllimport) BOOL __stdcall DeleteDC(HDC dc);
// Returns the object it displaces. Put that one back before deleting the new one, since GDI
// objects should not be deleted while selected into a DC. As all handle types here are void*, the
// compiler cannot catch a mixed-up handle.
__declspec(dllimport) HGDIOBJ __stdcall SelectObject(HDC dc, HGDIOBJ object);
__declspec(dllimport) BOOL __stdcall DeleteObject(HGDIOBJ object);
__declspec(dllimport) int __stdcall GetObjectA(HGDIOBJ object, int size, void* out);
// The pixels that bits receives belong to the bitmap: DeleteObject ends their life too when
// section is null.
__declspec(dllimport) HBITMAP __stdcall CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                                         void** bits, HANDLE section, DWORD offset);
// Each successful call, S_FALSE included, needs its own CoUninitialize on the same thread.
__declspec(dllimport) HRESULT __stdcall CoInitialize(void* reserved);
__declspec(dllimport) void __stdcall CoUninitialize();
__declspec(dllimport) HRESULT __stdcall CLSIDFromProgID(const WCHAR* progId, GUID* clsid);
// When outer is not null, COM requires iid to be IID_IUnknown, because the aggregating object
// needs the inner unknown. The GUID references are passed as plain pointers.
__declspec(dllimport) HRESULT
    __stdcall CoCreateInstance(const GUID& clsid, void* outer, DWORD context, const GUID& iid,
                               void** object);

// msvcrt.dll
void* malloc(unsigned size);
void free(void* block);
void* memcpy(void* to, const void* from, unsigned size);
// The compiler may call memset and memcpy by itself to clear or copy objects, so their signatures
// must stay the standard ones; unsigned stands for the 32-bit size_t.
void* memset(void* to, int value, unsigned size);
int memcmp(const void* a, const void* b, unsigned size);
unsigned strlen(const char* text);
int strcmp(const char* a, const char* b);
int printf(const char* format, ...);
int sprintf(char* out, const char* format, ...);
int fflush(void* stream);
double strtod(const char* text, char** end);
long strtol(const char* text, char** end, int base);
void* fopen(const char* path, const char* mode);
int fclose(void* file);
unsigned fread(void* to, unsigned size, unsigned count, void* file);
unsigned fwrite(const void* from, unsigned size, unsigned count, void* file);
int __getmainargs(int* argc, char*** argv, char*** environment, int wildcards, void* startInfo);
}

// ---- COM and the Info object's interfaces.

struct IUnknown {
    // The three methods take slots 0 to 2, which is why the numbering below starts at 3. A virtual
    // destructor here would add a slot and shift the derived interfaces.
    virtual HRESULT __stdcall QueryInterface(const GUID& iid, void** object) = 0;
    virtual ULONG __stdcall AddRef() = 0;
    // Balances one AddRef or one successful QueryInterface; after giving up its last reference a
    // caller must not touch the pointer.
    virtual ULONG __stdcall Release() = 0;
};
struct IClassFactory : IUnknown {
    virtual HRESULT __stdcall CreateInstance(IUnknown* outer, const GUID& iid, void** object) = 0;
    // A true lock keeps the server loaded even with no object alive, and a false one undoes it, so
    // the calls have to pair.
    virtual HRESULT __stdcall LockServer(BOOL lock) = 0;
};

namespace ORN_image {
// Declared early because Attach names it before its definition. Visual C++ encodes class and
// struct differently in type names, so the keyword matters as well as the name.
class iDISPLAY_LIST;
}

// Calls go by slot number and not by name: on 32-bit x86 slot 24 is read at byte 96 of the table.
// Reordering, inserting or overloading methods would misdirect them, as Visual C++ groups
// overloads together.
struct IVisualDicomInfo : IUnknown {
    // The data set travels as void*, so the compiler does not check that the object behind it has
    // the expected layout.
    virtual BOOL __stdcall Initialize(int left, int top, int width, int height, const char* ini,
                                      void* dataSet) = 0;                         // 3
    virtual void __stdcall Uninitialize() = 0;                                    // 4
    virtual BOOL __stdcall IsInitialized() = 0;                                   // 5
    virtual const char* __stdcall GetStatusText() = 0;                            // 6
    // A bool comes back in one byte of the register and a BOOL in all four, so swapping the two
    // types could read leftover bits as true.
    virtual bool __stdcall Attach(ORN_image::iDISPLAY_LIST** holder) = 0;         // 7
    virtual bool __stdcall IsAttached() = 0;                                      // 8
    virtual BOOL __stdcall Detach() = 0;                                          // 9
    virtual int __stdcall GetMinFontHeight() = 0;                                 // 10
    virtual int __stdcall GetMaxFontHeight() = 0;                                 // 11
    virtual int __stdcall GetFontWeight() = 0;                                    // 12
    virtual int __stdcall SetMinFontHeight(int height) = 0;                       // 13
    virtual int __stdcall SetMaxFontHeight(int height) = 0;                       // 14
    virtual int __stdcall SetFontWeight(int weight) = 0;                          // 15
    virtual BOOL __stdcall IsVisible() = 0;                                       // 16
    virtual BOOL __stdcall SetVisible(bool visible) = 0;                          // 17
    virtual HFONT __stdcall GetFont() = 0;                                        // 18
    virtual HFONT __stdcall SetFont(HFONT* font) = 0;                             // 19
    virtual int __stdcall GetWidth() = 0;                                         // 20
    virtual int __stdcall GetHeight() = 0;                                        // 21
    virtual bool __stdcall SetRect(int left, int top, int width, int height) = 0; // 22
    virtual void __stdcall Refresh() = 0;                                         // 23
    virtual double __stdcall GetZoom() = 0;                                       // 24
    // The double takes two stack words, so with the object pointer the callee removes 12 bytes; on
    // 32-bit x86 the result returns in a floating-point register.
    virtual double __stdcall SetZoom(double zoom) = 0;                            // 25
    virtual double __stdcall GetWC() = 0;                                         // 26
    virtual double __stdcall SetWC(double center) = 0;                            // 27
    virtual double __stdcall GetWW() = 0;                                         // 28
    virtual double __stdcall SetWW(double width) = 0;                             // 29
    virtual const WCHAR* __stdcall GetPS() = 0;                                   // 30
    virtual const WCHAR* __stdcall SetPS(const WCHAR* text) = 0;                  // 31
    virtual const WCHAR* __stdcall GetVOI() = 0;                                  // 32
    virtual const WCHAR* __stdcall SetVOI(const WCHAR* text) = 0;                 // 33
};
// Single inheritance appends to the base's table, so the first method here follows slot 33.
struct IVisualDicomInfoEx : IVisualDicomInfo {
    virtual BOOL __stdcall IsEmptyTLC() = 0;                         // 34
    virtual int __stdcall GetCountTLC() = 0;                         // 35
    virtual const WCHAR* __stdcall GetNoteTextTLC(int index) = 0;    // 36
    virtual BOOL __stdcall IsEmptyTRC() = 0;                         // 37
    virtual int __stdcall GetCountTRC() = 0;                         // 38
    virtual const WCHAR* __stdcall GetNoteTextTRC(int index) = 0;    // 39
    virtual BOOL __stdcall IsEmptyBRC() = 0;                         // 40
    virtual int __stdcall GetCountBRC() = 0;                         // 41
    virtual const WCHAR* __stdcall GetNoteTextBRC(int index) = 0;    // 42
    virtual BOOL __stdcall IsEmptyBLC() = 0;                         // 43
    virtual int __stdcall GetCountBLC() = 0;                         // 44
    virtual const WCHAR* __stdcall GetNoteTextBLC(int index) = 0;    // 45
    virtual const WCHAR* __stdcall GetDescription() = 0;             // 46
    virtual const WCHAR* __stdcall SetDescription(const WCHAR*) = 0; // 47
};
struct IVisualDicomInfoEx1 : IVisualDicomInfoEx {
    virtual int __stdcall GetMPRTLC(int index) = 0; // 48
    virtual int __stdcall GetMPRTRC(int index) = 0; // 49
    virtual int __stdcall GetMPRBRC(int index) = 0; // 50
    virtual int __stdcall GetMPRBLC(int index) = 0; // 51
};

// ---- The display entities the component hands over, and the host's display list.

namespace ORN_image {

// These methods lack __stdcall and so use thiscall, with the object in a register, unlike the COM
// interfaces. There is no reference count: an entity ends through its virtual destructor.
class iDISPLAY_ENTITY {
public:
    virtual bool DrawClipped(HDC dc, const RECT& clip, int reserved) = 0; // 0
    virtual bool Draw(HDC dc, int reserved) = 0;                          // 1
    virtual bool RenderToBuffer(void* destination, int reserved) = 0;     // 2
    virtual COLORREF GetBackgroundColor() const = 0;                      // 3
    virtual iDISPLAY_ENTITY& SetBackgroundColor(COLORREF colour) = 0;     // 4
    virtual bool IsTransparent() const = 0;                               // 5
    virtual void SetTransparent(bool transparent) = 0;                    // 6
    virtual bool IsShown() const = 0;                                     // 7
    virtual void SetShown(bool shown) = 0;                                // 8
    virtual const char* GetLastErrorText() const = 0;                     // 9
    // Visual C++ gives the destructor one slot, so iNOTE starts at 11; an ABI with two destructor
    // slots would shift it to 12. Deleting through this slot runs the entity's own deleting
    // destructor, which frees the memory with the allocator of the module that made it.
    virtual ~iDISPLAY_ENTITY() {}                                         // 10
};

class iNOTE : public iDISPLAY_ENTITY {
public:
    virtual bool SetFont(HFONT font) = 0;          // 11
    virtual int GetWidth() const = 0;              // 12
    virtual int GetHeight() const = 0;             // 13
    virtual int GetOffsetX() const = 0;            // 14
    virtual iNOTE& SetOffsetX(int x) = 0;          // 15
    virtual int GetOffsetY() const = 0;            // 16
    virtual iNOTE& SetOffsetY(int y) = 0;          // 17
    virtual iNOTE& MoveBy(int dx, int dy) = 0;     // 18
    virtual bool AnchorToBounds() = 0;             // 19
    virtual const WCHAR* GetText() const = 0;      // 20
    virtual iNOTE& SetText(const WCHAR* text) = 0; // 21
    virtual COLORREF GetColor() const = 0;         // 22
    virtual iNOTE& SetColor(COLORREF colour) = 0;  // 23
    virtual iNOTE& AlignLeft() = 0;                // 24
    virtual iNOTE& AlignRight() = 0;               // 25
    virtual iNOTE& AlignTop() = 0;                 // 26
    virtual iNOTE& AlignBottom() = 0;              // 27
    virtual iNOTE& AlignLeftTop() = 0;             // 28
    virtual iNOTE& AlignRightTop() = 0;            // 29
    virtual void Clear() = 0;                      // 30
};

// Slots 0 to 23 are the host's own; the component calls ReplaceEntity, slot 24.
class iDISPLAY_LIST {
public:
    // The fillers hold 24 places so that ReplaceEntity lands in slot 24, and their empty bodies
    // let a host class override that one method alone. Distinct names keep Visual C++ from
    // regrouping them as overloads.
    virtual void Own00() {}
    virtual void Own01() {}
    virtual void Own02() {}
    virtual void Own03() {}
    virtual void Own04() {}
    virtual void Own05() {}
    virtual void Own06() {}
    virtual void Own07() {}
    virtual void Own08() {}
    virtual void Own09() {}
    virtual void Own10() {}
    virtual void Own11() {}
    virtual void Own12() {}
    virtual void Own13() {}
    virtual void Own14() {}
    virtual void Own15() {}
    virtual void Own16() {}
    virtual void Own17() {}
    virtual void Own18() {}
    virtual void Own19() {}
    virtual void Own20() {}
    virtual void Own21() {}
    virtual void Own22() {}
    virtual void Own23() {}
    // Either pointer may be null: as RecordingDisplayList reads the pair, a null old adds, a null
    // fresh takes away, and false means the list is unchanged.
    virtual bool ReplaceEntity(iDISPLAY_ENTITY* fresh, iDISPLAY_ENTITY* old) = 0; // 24
};

} // namespace ORN_image

// ---- The host's DICOM library: its data set and value classes.

namespace ORN_std {

// The destructor is declared first and so takes slot 0, whereas the display entities have theirs
// after the other methods.
class iMEMORY_POOL {
public:
    virtual ~iMEMORY_POOL() {}                                                   // 0
    virtual bool CreatePool(unsigned long long size, const char* name) = 0;      // 1
    virtual bool IsUsable() const = 0;                                           // 2
    virtual void* MapRange(unsigned long long offset, unsigned long length) = 0; // 3
    // Takes the pointer by reference, so the pool can change the caller's variable.
    virtual iMEMORY_POOL& UnmapView(void*& view) = 0;                            // 4
    virtual iMEMORY_POOL& ReleaseView(void*& view) = 0;                          // 5
    virtual unsigned long long GetPoolSize() const = 0;                          // 6
    virtual const char* GetLastErrorText() const = 0;                            // 7
};

} // namespace ORN_std

namespace ORN_dicom {

// Empty tags that serve as template arguments: they add no data, but their names become part of
// the type names in the run-time type information.
template <typename T> struct TanLEV {};
template <typename T> struct TanBEV {};

// An object and one of its member functions; the component never calls it.
struct TanLengthCallback {
    void* object;
    void (*call)(void* object, unsigned long length);
};

// On 32-bit x86 the table pointer is at 0, OnChange at 4, modified at 12, then three padding
// bytes, hostBuffer at 16 and hostBufferSize at 20, 24 bytes in all. Derived members start after
// that, so a field added here moves them.
class TanValueBasis {
public:
    virtual ~TanValueBasis() { delete[] hostBuffer; } // 0
    virtual unsigned long GetLength() const = 0;      // 1
    TanLengthCallback OnChange = {nullptr, nullptr};
    bool modified = false;
    unsigned char* hostBuffer = nullptr;
    unsigned long hostBufferSize = 0;
};

class TanValueBuffer : public TanValueBasis {
public:
    ~TanValueBuffer() override {
        // A pool decides who owns data: with one, data is a view into it and must not reach
        // delete[]; without one, data is an array from new[] or null.
        if (pool != nullptr) {
            // ReleaseView wants a void*&, which an unsigned char* cannot bind to, hence the copy.
            // The view goes back before the pool it belongs to is deleted.
            void* view = data;
            if (view != nullptr)
                pool->ReleaseView(view);
            delete pool;
        } else {
            delete[] data;
        }
    }
    unsigned long GetLength() const override { return length; }
    unsigned long length = 0;
    unsigned char* data = nullptr;
    ORN_std::iMEMORY_POOL* pool = nullptr;
};

// Adds no member, yet has its own virtual table and type record, by which a dynamic_cast can tell
// it from other buffers.
class TanCharArray : public TanValueBuffer {};
template <typename T, template <typename> class E> class TanCVArray : public TanValueBuffer {};

// Raw bytes rather than a T, so the values need no alignment and stay in their stored byte order;
// E only marks the type.
template <typename T, template <typename> class E> struct TanVF { unsigned char bytes[sizeof(T)]; };

template <typename T, template <typename> class E> class TanValueSet : public TanValueBasis {
public:
    // Frees the fields as an array of unsigned char, so whoever fills the set must allocate it as
    // one; null is harmless.
    ~TanValueSet() override { delete[] reinterpret_cast<unsigned char*>(fields.begin); }
    unsigned long GetLength() const override {
        // Bytes, not values: three doubles give 3 * 8 = 24, and an empty set, its pointers all
        // null, gives 0.
        return static_cast<unsigned long>(fields.end - fields.begin) * sizeof(T);
    }
    // The three pointers of a vector: end is one past the last value in use, capacity one past the
    // allocated room.
    struct {
        TanVF<T, E>* begin = nullptr;
        TanVF<T, E>* end = nullptr;
        TanVF<T, E>* capacity = nullptr;
    } fields;
};
template <typename T, template <typename> class E> class TanCVSingle : public TanValueSet<T, E> {};

// The data set around the values, as this host library names it.
class DicomTag {
public:
    explicit DicomTag(unsigned long tag) : tag_(tag) {}
    // The tag's upper half is the group and its lower half the element: 0x00280010 splits into
    // 0x0028 and 0x0010.
    virtual unsigned short Group() const { return static_cast<unsigned short>(tag_ >> 16); } // 0
    virtual unsigned short Element() const { return static_cast<unsigned short>(tag_); }     // 1
    // The destructor follows this method, so the three queries keep slots 0 to 2.
    virtual unsigned long GetTag() const { return tag_; }                                    // 2
    virtual ~DicomTag() {}

private:
    unsigned long tag_;
};
class DicomVR {
public:
    explicit DicomVR(unsigned short vr) : vr_(vr) {}
    virtual unsigned short GetVR() const { return vr_; } // 0
    virtual ~DicomVR() {}

private:
    unsigned short vr_;
};
// Reaching a tag takes two pointers from the element, header and then tag, before the virtual
// GetTag. These plain structures delete nothing, so the pointed-to objects must outlive their use.
struct DicomElementHeader {
    DicomTag* tag;
    DicomVR* vr;
};
struct DicomValueSlot {
    TanValueBasis* value;
};
struct DicomElement {
    DicomElementHeader* header;
    DicomValueSlot* slot;
};
// An array of element pointers from begin up to, but not including, end; equal pointers, as after
// construction, mean an empty set.
struct DicomDataSet {
    DicomElement** begin = nullptr;
    DicomElement** end = nullptr;
    DicomElement** capacity = nullptr;
};

} // namespace ORN_dicom
