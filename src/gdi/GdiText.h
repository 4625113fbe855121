// The few GDI services the info screen needs: reading, comparing and copying font handles, an
// owner for a font handle, and measuring one line of text on the screen device context.
#pragma once

#include "platform/win32.h"

#include <utility>

namespace vuveza::gdi {

// Reads the font's description; false for a handle GDI does not recognise.
bool ReadFont(HFONT font, LOGFONTA& description);

// A new handle with the same description, or null when the handle cannot be read or the copy
// cannot be created. The caller owns the copy.
HFONT CopyFont(HFONT font);

// A new font from the description with another height, or null.
HFONT CreateFontWithHeight(const LOGFONTA& description, LONG height);

// Whether two handles describe the same font. A handle that cannot be read is never the same
// as anything, so a deleted font always counts as a change. The face name takes part: two
// faces of one size measure differently.
bool SameFont(HFONT first, HFONT second);

// One line measured with the font selected into the screen device context: (sum of advances,
// cell height). False when GDI cannot measure; size is then unchanged.
bool MeasureLine(HFONT font, const char16_t* text, int length, SIZE& size);

// Owns one font handle and deletes it at scope end.
class OwnedFont {
public:
    OwnedFont() = default;
    explicit OwnedFont(HFONT font) : font_(font) {}
    OwnedFont(OwnedFont&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
    OwnedFont& operator=(OwnedFont&& other) noexcept {
        Reset(std::exchange(other.font_, nullptr));
        return *this;
    }
    OwnedFont(const OwnedFont&) = delete;
    OwnedFont& operator=(const OwnedFont&) = delete;
    ~OwnedFont() { Reset(); }

    HFONT Get() const { return font_; }
    // Location of the handle, for the operations that take a font by its location.
    const HFONT* Location() const { return &font_; }
    explicit operator bool() const { return font_ != nullptr; }
    HFONT Release() { return std::exchange(font_, nullptr); }
    void Reset(HFONT font = nullptr) {
        if (font_ != nullptr)
            DeleteObject(font_);
        font_ = font;
    }

private:
    HFONT font_ = nullptr;
};

} // namespace vuveza::gdi
