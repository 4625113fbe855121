// A display entity that draws one text in one font inside its box: the three drawing
// operations shared by every note.
#pragma once

#include "render/TgbDisplayEntity.h"

#include <string>

namespace ORN_image {

// What a display note draws of its text: the text, a halo around it, or a box behind it.
enum class NoteShape { Text, Halo, Box };

// How notes lay out text, for measuring and drawing alike: left and top aligned, new lines only
// at line breaks, and every character as it stands. Without DT_NOPREFIX, GDI would take an
// ampersand for a mnemonic prefix, so "Smith & Jones" would lose it on screen and measure
// differently from the text notes' own GetTextExtentPoint32W.
inline constexpr UINT kNoteTextFormat = DT_NOPREFIX;

class TgbDisplayNote : public TgbDisplayEntity<iNOTE> {
public:
    bool DrawClipped(HDC dc, const RECT& clip, int reserved) override;
    bool Draw(HDC dc, int reserved) override;
    bool RenderToBuffer(void* destination, int reserved) override;

    // Bytes in one row of RenderToBuffer's image: 3 per pixel, padded to 4.
    static std::size_t StrideOf(int width) {
        return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    }

protected:
    // Draws the text with the box's size at (x, y) of the context, in the note's colours and
    // mode, and puts back what it changed on the context. A halo or box note's box is one pixel
    // larger on each side than its text. A halo draws the text at the eight one-pixel offsets
    // around the text's own place, without background, transparent or not; a box fills its
    // whole box with its colour, opaque or not.
    bool DrawAt(HDC dc, int x, int y);

    int boxX_ = 0;
    int boxY_ = 0;
    int boxWidth_ = 0;
    int boxHeight_ = 0;
    COLORREF textColor_ = 0xFFFFFF;
    HFONT font_ = nullptr;
    std::u16string text_;
    NoteShape shape_ = NoteShape::Text;
};

} // namespace ORN_image
