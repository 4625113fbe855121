// Font creation. A font handle holds its LOGFONTA; the face behind it is realised on first use,
// from caches that outlive the handle.
#include "gdi_objects.h"
#include "gdi_outline.h"

#include <cstring>

using namespace vuveza::gdi;

// CreateFontA packs its arguments into a LOGFONTA and hands it to CreateFontIndirectA, so both
// ways of making a font share one set of checks. The description is copied into a FontObject,
// which Insert then puts behind a handle. No face is looked up here, so a name that nothing
// matches still yields a handle. Each failure returns null with the last error set.
HFONT CreateFontIndirectA(const LOGFONTA* description) {
    if (description == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (vuveza::fault::ShouldFail(vuveza::fault::Site::FontCreate)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto font = std::make_unique<FontObject>();
    font->logfont = *description;
    // Face names hold at most 31 characters; a longer or unterminated one is cut there.
    font->logfont.lfFaceName[LF_FACESIZE - 1] = '\0';
    StartFontconfig();
    // Insert takes no lock of its own, so this one is held until the function returns.
    const auto lock = Lock();
    HGDIOBJ handle = Insert(Kind::Font, std::move(font));
    if (handle == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<HFONT>(handle);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    // Zeroing matters for the name: strncpy writes no terminator after 31 characters, and a null
    // faceName leaves the name empty.
    LOGFONTA description{};
    description.lfHeight = height;
    description.lfWidth = width;
    description.lfEscapement = escapement;
    description.lfOrientation = orientation;
    description.lfWeight = weight;
    // The casts keep the low eight bits, so an italic of 256 becomes 0 and reads as upright.
    description.lfItalic = static_cast<BYTE>(italic);
    description.lfUnderline = static_cast<BYTE>(underline);
    description.lfStrikeOut = static_cast<BYTE>(strikeOut);
    description.lfCharSet = static_cast<BYTE>(charSet);
    description.lfOutPrecision = static_cast<BYTE>(outPrecision);
    description.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    description.lfQuality = static_cast<BYTE>(quality);
    description.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName != nullptr)
        std::strncpy(description.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&description);
}
