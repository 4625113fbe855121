// Measuring and positioning of the factory's notes.
//
// Coordinates are host pixels; sums of a host's offsets can leave the 32-bit range, so they are
// formed in 64 bits and wrap on the way back, as the 32-bit arithmetic of GDI hosts does.
#include "render/TgbImageNote.h"

#include "geometry/Coordinates.h"

#include <cstdint>
#include <stdexcept>

namespace ORN_image {

namespace {

using vuveza::geometry::WrapToInt;

// An odd extent grows by one, 37 to 38, and an even one stays. Half of an even size is exact, so a
// text that changes its width keeps its centre.
int RoundedUpToEven(LONG value) {
    return WrapToInt(static_cast<long long>(value) + (value & 1));
}

} // namespace

TgbImageNote::TgbImageNote(HFONT font, const WCHAR* text, int centreX, int centreY, NoteShape shape)
    : centreX_(centreX), centreY_(centreY) {
    shape_ = shape;
    // A constructor that throws gets no destructor call, so the font copy SetFont may have made is
    // released by hand, here and in the catch below.
    if (!SetFont(font) || text == nullptr) {
        ReleaseFont();
        throw std::runtime_error("Note initialization error");
    }
    try {
        SetText(text);
    } catch (...) {
        ReleaseFont();
        throw;
    }
    // SetText has placed the box by the bounds with offsets of zero; this moves it to the
    // requested centre and derives the offsets that keep it there.
    PositionByCentre();
}

TgbImageNote::~TgbImageNote() {
    ReleaseFont();
}

void TgbImageNote::ReleaseFont() {
    if (font_ != nullptr)
        DeleteObject(font_);
    font_ = nullptr;
}

// Without a screen context the earlier sizes stay and the box is only placed again.
void TgbImageNote::Measure() {
    deviceContext_ = GetDC(nullptr);
    if (deviceContext_ != nullptr) {
        const HGDIOBJ previousFont = SelectObject(deviceContext_, font_);
        RECT extent;
        SetRectEmpty(&extent);
        DrawTextW(deviceContext_, AsWide(text_.c_str()), static_cast<int>(text_.size()), &extent,
                  DT_CALCRECT | kNoteTextFormat);
        // A halo or box reaches one pixel past the text on each side: an extent of 37 by 15
        // becomes 38 by 16 and then 40 by 18.
        const int halo = shape_ == NoteShape::Text ? 0 : 2;
        measuredWidth_ = WrapToInt(static_cast<long long>(RoundedUpToEven(extent.right)) + halo);
        measuredHeight_ = WrapToInt(static_cast<long long>(RoundedUpToEven(extent.bottom)) + halo);
        // ReleaseFont deletes the font later, which GDI does not do properly while a context still
        // has it selected.
        if (previousFont != nullptr)
            SelectObject(deviceContext_, previousFont);
    }
    PositionByBounds();
    if (deviceContext_ != nullptr)
        ReleaseDC(nullptr, deviceContext_);
    deviceContext_ = nullptr;
}

// Centres the box in the bounds, then shifts it: bounds from 0 to 200, a width of 40 and an offset
// of 10 give (200 - 40) / 2 + 10 = 90.
void TgbImageNote::PositionByBounds() {
    boxX_ = WrapToInt((static_cast<long long>(bounds_.left) + bounds_.right - measuredWidth_) / 2 +
                      offsetX_);
    boxY_ = WrapToInt((static_cast<long long>(bounds_.top) + bounds_.bottom - measuredHeight_) / 2 +
                      offsetY_);
    boxWidth_ = measuredWidth_;
    boxHeight_ = measuredHeight_;
}

void TgbImageNote::PositionByCentre() {
    boxX_ = WrapToInt(static_cast<long long>(centreX_) - measuredWidth_ / 2);
    boxY_ = WrapToInt(static_cast<long long>(centreY_) - measuredHeight_ / 2);
    // The same halving as in PositionByBounds, so that a later call there with unchanged bounds
    // and size finds exactly this box. In bounds from 0 to 200 a width of 40 centred on 150 starts
    // at 130, and the offset is 130 - 80 = 50.
    offsetX_ = WrapToInt(
        boxX_ - (static_cast<long long>(bounds_.left) + bounds_.right - measuredWidth_) / 2);
    offsetY_ = WrapToInt(
        boxY_ - (static_cast<long long>(bounds_.top) + bounds_.bottom - measuredHeight_) / 2);
    boxWidth_ = measuredWidth_;
    boxHeight_ = measuredHeight_;
}

bool TgbImageNote::SetFont(HFONT font) {
    if (font == nullptr)
        return false;
    LOGFONTA description;
    if (GetObjectA(font, sizeof description, &description) == 0)
        return true; // not a font we can read: the note keeps what it has
    // The description is already copied, so even the note's own font may be passed in.
    ReleaseFont();
    font_ = CreateFontIndirectA(&description);
    if (font_ != nullptr)
        Measure();
    return true;
}

iNOTE& TgbImageNote::SetText(const WCHAR* text) {
    if (text == nullptr || font_ == nullptr) {
        Clear();
        return *this;
    }
    try {
        text_ = AsU16(text);
    } catch (const std::bad_alloc&) {
        // A host calls this directly; running out of memory leaves an empty note, not an
        // exception in the host.
        Clear();
        return *this;
    }
    Measure();
    return *this;
}

iNOTE& TgbImageNote::SetOffsetX(int x) {
    offsetX_ = x;
    PositionByBounds();
    return *this;
}

iNOTE& TgbImageNote::SetOffsetY(int y) {
    offsetY_ = y;
    PositionByBounds();
    return *this;
}

iNOTE& TgbImageNote::MoveBy(int dx, int dy) {
    offsetX_ = WrapToInt(static_cast<long long>(offsetX_) + dx);
    offsetY_ = WrapToInt(static_cast<long long>(offsetY_) + dy);
    PositionByBounds();
    return *this;
}

// Sets the offsets only; the box moves at the next call that positions by the bounds. In bounds
// from 0 to 200 a box of 240 gives 20, while a box of 40 gives -160, halved as 4294967136 to
// 2147483568.
bool TgbImageNote::AnchorToBounds() {
    // Halved as unsigned 32-bit numbers, as hosts written against this operation expect.
    offsetX_ =
        static_cast<int>(static_cast<std::uint32_t>(WrapToInt(static_cast<long long>(boxWidth_) +
                                                              bounds_.left - bounds_.right)) /
                         2u);
    offsetY_ =
        static_cast<int>(static_cast<std::uint32_t>(WrapToInt(static_cast<long long>(boxHeight_) +
                                                              bounds_.top - bounds_.bottom)) /
                         2u);
    measuredWidth_ = boxWidth_;
    measuredHeight_ = boxHeight_;
    return true;
}

iNOTE& TgbImageNote::SetColor(COLORREF color) {
    textColor_ = color;
    return *this;
}

// With bounds from 0 to 200 and a width of 40 the offset is -80, which takes the box from 80 to 0;
// vertically it is centred. The alignment is not remembered: a later text of another width keeps
// the offset, and so the centre, not the edge.
iNOTE& TgbImageNote::AlignLeft() {
    offsetX_ =
        WrapToInt((static_cast<long long>(bounds_.left) + measuredWidth_ - bounds_.right) / 2);
    offsetY_ = 0;
    PositionByBounds();
    return *this;
}

iNOTE& TgbImageNote::AlignRight() {
    offsetX_ =
        WrapToInt((static_cast<long long>(bounds_.right) - bounds_.left - measuredWidth_) / 2);
    offsetY_ = 0;
    PositionByBounds();
    return *this;
}

iNOTE& TgbImageNote::AlignTop() {
    offsetX_ = 0;
    offsetY_ =
        WrapToInt((static_cast<long long>(bounds_.top) + measuredHeight_ - bounds_.bottom) / 2);
    PositionByBounds();
    return *this;
}

iNOTE& TgbImageNote::AlignBottom() {
    offsetX_ = 0;
    offsetY_ =
        WrapToInt((static_cast<long long>(bounds_.bottom) - bounds_.top - measuredHeight_) / 2);
    PositionByBounds();
    return *this;
}

iNOTE& TgbImageNote::AlignLeftTop() {
    offsetX_ =
        WrapToInt((static_cast<long long>(bounds_.left) + measuredWidth_ - bounds_.right) / 2);
    offsetY_ =
        WrapToInt((static_cast<long long>(bounds_.top) + measuredHeight_ - bounds_.bottom) / 2);
    PositionByBounds();
    return *this;
}

iNOTE& TgbImageNote::AlignRightTop() {
    offsetX_ =
        WrapToInt((static_cast<long long>(bounds_.right) - bounds_.left - measuredWidth_) / 2);
    offsetY_ =
        WrapToInt((static_cast<long long>(bounds_.top) + measuredHeight_ - bounds_.bottom) / 2);
    PositionByBounds();
    return *this;
}

// Font, colour and offsets stay, so the next SetText shows its text around the same centre.
void TgbImageNote::Clear() {
    text_.clear();
    boxWidth_ = 0;
    boxHeight_ = 0;
    measuredWidth_ = 0;
    measuredHeight_ = 0;
}

// Goes back to the centre given at construction, replacing offsets set since by moves or
// alignments.
void TgbImageNote::Update() {
    PositionByCentre();
}

} // namespace ORN_image
