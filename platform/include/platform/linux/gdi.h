// Linux stand-in for the GDI subset the component draws and measures with: fonts, device
// contexts, text, one rectangular clip region and 24-bit DIB sections.
//
// Every object lives in one handle table with generations (gdi_handles.h): a deleted, foreign
// or null handle is recognised from its bits and fails as GDI fails (null, 0 or FALSE, with
// ERROR_INVALID_HANDLE), it is never dereferenced.
//
// Fonts: fontconfig resolves the face (empty face: DejaVu Sans; Arial, Times New Roman and
// Courier New: the metric-compatible Liberation faces), HarfBuzz shapes, FriBidi orders
// right-to-left runs visually, FreeType rasterises anti-aliased, and characters the face lacks
// come from a fontconfig fallback face. A negative lfHeight is the em height in pixels, a
// positive one the cell height (ascent + descent), 0 a cell height of 16; heights are clamped to
// 2048 pixels. Where no face at all can be found, measuring and drawing fail (FALSE, 0).
//
// The reserved face name "VUVEZA Test Box" selects a synthesised face with exact metrics for
// layout and pixel tests. For lfHeight -h or +h (h > 0; 0 means h = 16):
//   cell height h, ascent h - h / 5, descent h / 5, no internal leading;
//   every UTF-16 code unit except CR and LF advances a = (h + 1) / 2 pixels; CR and LF advance 0;
//   the glyph of a code unit at pen x on a line whose top is y is a box of full coverage over
//   columns [x, x + max(a - 1, 1)) and rows [y, y + ascent); U+0020 SPACE has no ink.
// Weight and italic change neither metrics nor ink. GetTextExtentPoint32W gives
// (sum of advances, h); DrawTextW with DT_CALCRECT gives (widest line, lines x h).
#pragma once

#include "com.h"

using COLORREF = DWORD;
// As in GDI, every object handle converts to HGDIOBJ.
using HGDIOBJ = void*;
struct HFONT__;
using HFONT = HFONT__*;
struct HDC__;
using HDC = HDC__*;
struct HRGN__;
using HRGN = HRGN__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HWND__;
using HWND = HWND__*;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

inline constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}
inline constexpr BYTE GetRValue(COLORREF color) {
    return static_cast<BYTE>(color & 0xFF);
}
inline constexpr BYTE GetGValue(COLORREF color) {
    return static_cast<BYTE>((color >> 8) & 0xFF);
}
inline constexpr BYTE GetBValue(COLORREF color) {
    return static_cast<BYTE>((color >> 16) & 0xFF);
}
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Fonts.
constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is 60 bytes as GetObjectA reports it");
using LPLOGFONTA = LOGFONTA*;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_REGULAR = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

VUVEZA_PLATFORM_EXTERN HFONT CreateFontA(int height, int width, int escapement, int orientation,
                                         int weight, DWORD italic, DWORD underline, DWORD strikeOut,
                                         DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                                         DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
VUVEZA_PLATFORM_EXTERN HFONT CreateFontIndirectA(const LOGFONTA* font);

// Bitmaps as GetObjectA describes them.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// A font gives its LOGFONTA, a bitmap its BITMAP; with a null buffer the size is returned.
// The result is the number of bytes written, 0 for an invalid handle.
VUVEZA_PLATFORM_EXTERN int GetObjectA(HGDIOBJ object, int bufferSize, LPVOID buffer);
VUVEZA_PLATFORM_EXTERN BOOL DeleteObject(HGDIOBJ object);

// Device contexts. GetDC(nullptr) is the screen: it measures, and drawing on it succeeds
// without pixels. A memory context draws into the DIB section selected into it.
VUVEZA_PLATFORM_EXTERN HDC GetDC(HWND window);
VUVEZA_PLATFORM_EXTERN int ReleaseDC(HWND window, HDC dc);
VUVEZA_PLATFORM_EXTERN HDC CreateCompatibleDC(HDC dc);
VUVEZA_PLATFORM_EXTERN BOOL DeleteDC(HDC dc);
// Fonts and bitmaps give the previous object of their kind; a region is copied into the clip
// and gives the region type. Failure: null (HGDI_ERROR for regions).
VUVEZA_PLATFORM_EXTERN HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(-1)))
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

// Text.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
VUVEZA_PLATFORM_EXTERN COLORREF SetTextColor(HDC dc, COLORREF color);
VUVEZA_PLATFORM_EXTERN COLORREF SetBkColor(HDC dc, COLORREF color);
VUVEZA_PLATFORM_EXTERN int SetBkMode(HDC dc, int mode);
VUVEZA_PLATFORM_EXTERN COLORREF GetTextColor(HDC dc);
VUVEZA_PLATFORM_EXTERN COLORREF GetBkColor(HDC dc);
VUVEZA_PLATFORM_EXTERN int GetBkMode(HDC dc);

// One line, no line-break processing (CR and LF have no advance): the sum of the shaped
// advances and the cell height. A negative count fails.
VUVEZA_PLATFORM_EXTERN BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);

// DrawTextW formats. An empty text has no lines: DT_CALCRECT gives it no width and no height. CR,
// LF and CR LF start a new line unless DT_SINGLELINE; nothing wraps. DT_VCENTER and DT_BOTTOM apply
// to single-line text, as in GDI. Ampersands are drawn as they stand (no mnemonic prefixes), tabs
// advance as ordinary characters.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
// A count of -1 means NUL-terminated. With DT_CALCRECT the rectangle's right and bottom become
// left + widest line and top + text height and nothing is drawn. Otherwise the text is drawn in
// the rectangle, clipped to it (unless DT_NOCLIP) and to the context's clip region. The result
// is the text height, 0 on failure.
VUVEZA_PLATFORM_EXTERN int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);

// Clipping: one rectangle per context.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
VUVEZA_PLATFORM_EXTERN HRGN CreateRectRgnIndirect(const RECT* rect);
VUVEZA_PLATFORM_EXTERN HRGN CreateRectRgn(int left, int top, int right, int bottom);
// Copies the context's clip into an existing region: 1 when there is a clip, 0 when there is
// none, -1 on failure.
VUVEZA_PLATFORM_EXTERN int GetClipRgn(HDC dc, HRGN region);
// A null region removes the clip. The region is copied; the caller still owns and deletes it.
// The result is the new clip's type, RGN_ERROR on failure.
VUVEZA_PLATFORM_EXTERN int SelectClipRgn(HDC dc, HRGN region);
VUVEZA_PLATFORM_EXTERN BOOL SetRectEmpty(LPRECT rect);

// DIB sections: 24 bits per pixel, BI_RGB, rows of blue-green-red padded to 4 bytes, bottom row
// first for a positive height (top row first for a negative one). The bits start zeroed and
// live until the bitmap is deleted.
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
// Drawing here is never batched; the call exists so the same code flushes on Windows before it
// reads a DIB section's bits.
VUVEZA_PLATFORM_EXTERN BOOL GdiFlush();
VUVEZA_PLATFORM_EXTERN HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                                void** bits, HANDLE section, DWORD offset);
