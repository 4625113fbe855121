// iVISUAL_INFO_SCREEN: the four-corner overlay of one image, with its fit test and its one font.
#pragma once

#include "overlay/VisualNoteSet.h"
#include "vuveza/Corner.h"

namespace ORN_image_impl {

// The operations in slot order, the destructor last.
class iVISUAL_INFO_SCREEN_PROTECTED {
protected:
    virtual bool I_VInfoScreenIsVisible() const = 0;
    virtual void I_VInfoScreenSetVisible(bool visible) = 0;
    virtual int I_VInfoScreenGetSpaceX() const = 0;
    virtual int I_VInfoScreenGetSpaceY() const = 0;
    virtual bool I_VInfoScreenSetSpaceX(int percent) = 0;
    virtual bool I_VInfoScreenSetSpaceY(int percent) = 0;
    virtual HFONT I_VInfoScreenGetFont() const = 0;
    virtual void I_VInfoScreenSetFont(const HFONT* font) = 0;
    virtual int I_VInfoScreenGetWidth() const = 0;
    virtual int I_VInfoScreenGetHeight() const = 0;
    virtual bool I_VInfoScreenSetRect(int left, int top, int width, int height) = 0;
    virtual bool I_VInfoScreenSetAll(COLORREF color, int spacing, HFONT font,
                                     const char16_t* delimiter) = 0;
    virtual bool I_VInfoScreenAttach(ORN_image::iDISPLAY_LIST** holder) = 0;

public:
    virtual ~iVISUAL_INFO_SCREEN_PROTECTED() = default;
};

} // namespace ORN_image_impl

namespace ORN_image {

// The corner sets are reached through the four references, which never change. SetFont copies
// the caller's font (the caller keeps its handle) and raises runtime_error when the copy
// cannot be made or a note cannot take the font; SetRect, SetAll and Attach never raise.
class iVISUAL_INFO_SCREEN : public ORN_image_impl::iVISUAL_INFO_SCREEN_PROTECTED {
public:
    iVISUAL_NOTE_SET* const TopLeft;
    iVISUAL_NOTE_SET* const TopRight;
    iVISUAL_NOTE_SET* const BottomLeft;
    iVISUAL_NOTE_SET* const BottomRight;

    bool IsVisible() const { return I_VInfoScreenIsVisible(); }
    iVISUAL_INFO_SCREEN& SetVisible(bool visible) {
        I_VInfoScreenSetVisible(visible);
        return *this;
    }
    int GetSpaceX() const { return I_VInfoScreenGetSpaceX(); }
    int GetSpaceY() const { return I_VInfoScreenGetSpaceY(); }
    bool SetSpaceX(int percent) { return I_VInfoScreenSetSpaceX(percent); }
    bool SetSpaceY(int percent) { return I_VInfoScreenSetSpaceY(percent); }
    // Still owned by the info screen.
    HFONT GetFont() const { return I_VInfoScreenGetFont(); }
    iVISUAL_INFO_SCREEN& SetFont(const HFONT* font) {
        I_VInfoScreenSetFont(font);
        return *this;
    }
    int GetWidth() const { return I_VInfoScreenGetWidth(); }
    int GetHeight() const { return I_VInfoScreenGetHeight(); }
    bool SetRect(int left, int top, int width, int height) {
        return I_VInfoScreenSetRect(left, top, width, height);
    }
    bool SetAll(COLORREF color, int spacing, HFONT font, const char16_t* delimiter) {
        return I_VInfoScreenSetAll(color, spacing, font, delimiter);
    }
    bool Attach(iDISPLAY_LIST** holder) { return I_VInfoScreenAttach(holder); }

protected:
    iVISUAL_INFO_SCREEN(iVISUAL_NOTE_SET* topLeft, iVISUAL_NOTE_SET* topRight,
                        iVISUAL_NOTE_SET* bottomLeft, iVISUAL_NOTE_SET* bottomRight)
        : TopLeft(topLeft), TopRight(topRight), BottomLeft(bottomLeft), BottomRight(bottomRight) {}
};

} // namespace ORN_image

namespace vuveza::overlay {

// The set of a corner, reached through the screen's references.
inline ORN_image::iVISUAL_NOTE_SET& CornerSet(ORN_image::iVISUAL_INFO_SCREEN& screen,
                                              config::Corner corner) {
    switch (corner) {
    case config::Corner::TopLeft:
        return *screen.TopLeft;
    case config::Corner::TopRight:
        return *screen.TopRight;
    case config::Corner::BottomLeft:
        return *screen.BottomLeft;
    case config::Corner::BottomRight:
        break;
    }
    return *screen.BottomRight;
}

} // namespace vuveza::overlay
