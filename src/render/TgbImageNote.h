// The note the factory makes: a display note that measures its text with GDI and keeps its box
// centred on a point, or placed relative to its bounds by offsets and alignments.
#pragma once

#include "render/TgbDisplayNote.h"

namespace ORN_image {

class TgbImageNote final : public TgbDisplayNote {
public:
    // Takes its own copy of the font and a copy of the text and centres the text on
    // (centreX, centreY); a halo or box note draws the halo around that text or the box behind
    // it instead (its box is then 2 pixels wider and higher). Throws std::runtime_error("Note
    // initialization error") for a none font or text, having released what it made.
    TgbImageNote(HFONT font, const WCHAR* text, int centreX, int centreY,
                 NoteShape shape = NoteShape::Text);
    TgbImageNote(const TgbImageNote&) = delete;
    TgbImageNote& operator=(const TgbImageNote&) = delete;
    ~TgbImageNote() override;

    bool SetFont(HFONT font) override;
    int GetWidth() const override { return boxWidth_; }
    int GetHeight() const override { return boxHeight_; }
    int GetOffsetX() const override { return offsetX_; }
    iNOTE& SetOffsetX(int x) override;
    int GetOffsetY() const override { return offsetY_; }
    iNOTE& SetOffsetY(int y) override;
    iNOTE& MoveBy(int dx, int dy) override;
    bool AnchorToBounds() override;
    const WCHAR* GetText() const override { return AsWide(text_.c_str()); }
    iNOTE& SetText(const WCHAR* text) override;
    COLORREF GetColor() const override { return textColor_; }
    iNOTE& SetColor(COLORREF color) override;
    iNOTE& AlignLeft() override;
    iNOTE& AlignRight() override;
    iNOTE& AlignTop() override;
    iNOTE& AlignBottom() override;
    iNOTE& AlignLeftTop() override;
    iNOTE& AlignRightTop() override;
    void Clear() override;
    void Update() override;

    // The box, for hosts and tests that place other things next to it.
    int GetBoxX() const { return boxX_; }
    int GetBoxY() const { return boxY_; }

private:
    void Measure();
    void PositionByBounds();
    void PositionByCentre();
    void ReleaseFont();

    int offsetX_ = 0;
    int offsetY_ = 0;
    int measuredWidth_ = 0;
    int measuredHeight_ = 0;
    int centreX_;
    int centreY_;
};

} // namespace ORN_image
