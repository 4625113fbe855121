// GDI font and measuring helpers of the info screen.
#include "gdi/GdiText.h"

#include <cstring>

namespace vuveza::gdi {

// Turns font handles into LOGFONTA descriptions and back, and measures text with them. Copying and
// comparing both go through ReadFont, so an unreadable handle ends them before a font is created
// or a field compared. MeasureLine selects the handle itself into a borrowed screen context.
bool ReadFont(HFONT font, LOGFONTA& description) {
    if (font == nullptr)
        return false;
    return GetObjectA(font, sizeof(LOGFONTA), &description) == sizeof(LOGFONTA);
}

HFONT CopyFont(HFONT font) {
    LOGFONTA description{};
    if (!ReadFont(font, description))
        return nullptr;
    return CreateFontIndirectA(&description);
}

HFONT CreateFontWithHeight(const LOGFONTA& description, LONG height) {
    LOGFONTA sized = description;
    sized.lfHeight = height;
    return CreateFontIndirectA(&sized);
}

bool SameFont(HFONT first, HFONT second) {
    LOGFONTA a{};
    LOGFONTA b{};
    if (!ReadFont(first, a) || !ReadFont(second, b))
        return false;
    // Compared field by field because bytes after the face name's terminator may differ between
    // equal fonts; strncmp stops at that terminator.
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight &&
           a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
           a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

bool MeasureLine(HFONT font, const char16_t* text, int length, SIZE& size) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return false;
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE measured{};
    const bool measuredOk = GetTextExtentPoint32W(screen, AsWide(text), length, &measured) != 0;
    // The caller's font has to leave the context before the release: a font still selected into a
    // context cannot be deleted properly by its owner.
    if (previous != nullptr)
        SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    if (measuredOk)
        size = measured;
    return measuredOk;
}

} // namespace vuveza::gdi
