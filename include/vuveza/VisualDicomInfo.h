// The Info object's binary interface: what a viewer compiles against to create, initialise and
// drive the DICOM information overlay. Slot order, argument order and result widths are the
// contract (BOOL is four bytes, bool one byte); __stdcall on Windows, the platform ABI on Linux.
#pragma once

#include "platform/win32.h"
#include "vuveza/DisplayEntity.h"

// {DEACFD15-D2D8-4170-81E8-DD7C626180EF}
inline constexpr CLSID CLSID_VisualDicomInfoObject = {
    0xDEACFD15, 0xD2D8, 0x4170, {0x81, 0xE8, 0xDD, 0x7C, 0x62, 0x61, 0x80, 0xEF}};
// {C59C1DD6-3F59-4588-9D1F-D392047E7B46}
inline constexpr IID IID_IVisualDicomInfo = {
    0xC59C1DD6, 0x3F59, 0x4588, {0x9D, 0x1F, 0xD3, 0x92, 0x04, 0x7E, 0x7B, 0x46}};
// {51156B17-BC33-43BD-860A-35090996508F}
inline constexpr IID IID_IVisualDicomInfoEx = {
    0x51156B17, 0xBC33, 0x43BD, {0x86, 0x0A, 0x35, 0x09, 0x09, 0x96, 0x50, 0x8F}};
// {DBF7F3DD-A803-4586-BFDE-E413F6F1E960}
inline constexpr IID IID_IVisualDicomInfoEx1 = {
    0xDBF7F3DD, 0xA803, 0x4586, {0xBF, 0xDE, 0xE4, 0x13, 0xF6, 0xF1, 0xE9, 0x60}};

inline constexpr const char* kVisualDicomInfoProgID = "VUVEZA.VisualDICOMInfoObject.1";
inline constexpr const char* kVisualDicomInfoVersionIndependentProgID =
    "VUVEZA.VisualDICOMInfoObject";

#define VUVEZA_METHOD(type) virtual type STDMETHODCALLTYPE

namespace ORN_image_com {

// Slots 3 to 33. Failures give a neutral result (0, false, 0.0, null) and a status text.
struct IVisualDicomInfo : public IUnknown {
    // dataSet points at the host's data set object; it is read during the call only.
    VUVEZA_METHOD(BOOL)
    Initialize(int left, int top, int width, int height, const char* iniFile, void* dataSet) = 0;
    VUVEZA_METHOD(void) Uninitialize() = 0;
    VUVEZA_METHOD(BOOL) IsInitialized() = 0;
    // "not-initialized", "initialization-error", "cannot-be-attached", "cannot-be-changed",
    // "out-of-range", or empty after a call that succeeded.
    VUVEZA_METHOD(const char*) GetStatusText() = 0;
    // holder is the location of the host's own display list pointer, read at every change.
    VUVEZA_METHOD(bool) Attach(ORN_image::iDISPLAY_LIST** holder) = 0;
    VUVEZA_METHOD(bool) IsAttached() = 0;
    VUVEZA_METHOD(BOOL) Detach() = 0;
    VUVEZA_METHOD(int) GetMinFontHeight() = 0;
    VUVEZA_METHOD(int) GetMaxFontHeight() = 0;
    VUVEZA_METHOD(int) GetFontWeight() = 0;
    VUVEZA_METHOD(int) SetMinFontHeight(int height) = 0;
    VUVEZA_METHOD(int) SetMaxFontHeight(int height) = 0;
    VUVEZA_METHOD(int) SetFontWeight(int weight) = 0;
    VUVEZA_METHOD(BOOL) IsVisible() = 0;
    VUVEZA_METHOD(BOOL) SetVisible(bool visible) = 0;
    // The info screen keeps owning the font it returns.
    VUVEZA_METHOD(HFONT) GetFont() = 0;
    // The info screen copies *font; the caller keeps its own handle.
    VUVEZA_METHOD(HFONT) SetFont(HFONT* font) = 0;
    VUVEZA_METHOD(int) GetWidth() = 0;
    VUVEZA_METHOD(int) GetHeight() = 0;
    VUVEZA_METHOD(bool) SetRect(int left, int top, int width, int height) = 0;
    VUVEZA_METHOD(void) Refresh() = 0;
    VUVEZA_METHOD(double) GetZoom() = 0;
    VUVEZA_METHOD(double) SetZoom(double zoom) = 0;
    VUVEZA_METHOD(double) GetWC() = 0;
    VUVEZA_METHOD(double) SetWC(double center) = 0;
    VUVEZA_METHOD(double) GetWW() = 0;
    VUVEZA_METHOD(double) SetWW(double width) = 0;
    VUVEZA_METHOD(const WCHAR*) GetPS() = 0;
    VUVEZA_METHOD(const WCHAR*) SetPS(const WCHAR* text) = 0;
    VUVEZA_METHOD(const WCHAR*) GetVOI() = 0;
    VUVEZA_METHOD(const WCHAR*) SetVOI(const WCHAR* text) = 0;

protected:
    ~IVisualDicomInfo() = default;
};

// Slots 34 to 47: reading back what the configuration produced, corner by corner
// (top-left, top-right, bottom-right, bottom-left). Bottom-left counts leave out the five
// viewer notes.
struct IVisualDicomInfoEx : public IVisualDicomInfo {
    VUVEZA_METHOD(BOOL) IsEmptyTLC() = 0;
    VUVEZA_METHOD(int) GetCountTLC() = 0;
    VUVEZA_METHOD(const WCHAR*) GetNoteTextTLC(int index) = 0;
    VUVEZA_METHOD(BOOL) IsEmptyTRC() = 0;
    VUVEZA_METHOD(int) GetCountTRC() = 0;
    VUVEZA_METHOD(const WCHAR*) GetNoteTextTRC(int index) = 0;
    VUVEZA_METHOD(BOOL) IsEmptyBRC() = 0;
    VUVEZA_METHOD(int) GetCountBRC() = 0;
    VUVEZA_METHOD(const WCHAR*) GetNoteTextBRC(int index) = 0;
    VUVEZA_METHOD(BOOL) IsEmptyBLC() = 0;
    VUVEZA_METHOD(int) GetCountBLC() = 0;
    VUVEZA_METHOD(const WCHAR*) GetNoteTextBLC(int index) = 0;
    VUVEZA_METHOD(const WCHAR*) GetDescription() = 0;
    VUVEZA_METHOD(const WCHAR*) SetDescription(const WCHAR* text) = 0;

protected:
    ~IVisualDicomInfoEx() = default;
};

// Slots 48 to 51: the MPR flag of each configured note.
struct IVisualDicomInfoEx1 : public IVisualDicomInfoEx {
    VUVEZA_METHOD(int) GetMPRTLC(int index) = 0;
    VUVEZA_METHOD(int) GetMPRTRC(int index) = 0;
    VUVEZA_METHOD(int) GetMPRBRC(int index) = 0;
    VUVEZA_METHOD(int) GetMPRBLC(int index) = 0;

protected:
    ~IVisualDicomInfoEx1() = default;
};

} // namespace ORN_image_com

namespace ORN_image_com_impl {

// The inner unknown of an aggregated Info object. The object's own method table continues
// after slot 51 with these three operations (slots 52 to 54).
struct INondelegatingUnknown {
    VUVEZA_METHOD(HRESULT) NondelegatingQueryInterface(REFIID iid, void** object) = 0;
    VUVEZA_METHOD(ULONG) NondelegatingAddRef() = 0;
    VUVEZA_METHOD(ULONG) NondelegatingRelease() = 0;

protected:
    ~INondelegatingUnknown() = default;
};

} // namespace ORN_image_com_impl
