// iVISUAL_NOTE: one text line of the overlay, descriptor + delimiter + value, as the corner
// note sets and the Info object see it.
#pragma once

#include "platform/win32.h"
#include "vuveza/DisplayEntity.h"

namespace ORN_image {

// The operations in slot order, the destructor last.
class iVISUAL_NOTE_PROTECTED {
protected:
    virtual bool I_VNoteIsEmpty() const = 0;
    virtual bool I_VNoteIsVisible() const = 0;
    virtual void I_VNoteSetVisible(bool visible) = 0;
    virtual int I_VNoteGetWidth() const = 0;
    virtual int I_VNoteGetHeight() const = 0;
    virtual COLORREF I_VNoteGetColor() const = 0;
    virtual void I_VNoteSetColor(COLORREF color) = 0;
    virtual HFONT* I_VNoteGetFont() = 0;
    virtual void I_VNoteSetFont(const HFONT* font) = 0;
    virtual const char16_t* I_VNoteGetDescriptor() const = 0;
    virtual void I_VNoteSetDescriptor(const char16_t* text) = 0;
    virtual const char16_t* I_VNoteGetDelimiter() const = 0;
    virtual void I_VNoteSetDelimiter(const char16_t* text) = 0;
    virtual const char16_t* I_VNoteGetValue() const = 0;
    virtual void I_VNoteSetValue(const char16_t* text) = 0;
    virtual int I_VNoteGetMPR() const = 0;
    virtual void I_VNoteSetMPR(int mpr) = 0;
    virtual bool I_VNoteSetAll(COLORREF color, const HFONT* font, bool visible,
                               const char16_t* descriptor, const char16_t* delimiter,
                               const char16_t* value) = 0;
    virtual bool I_VNoteSetEntry(int mpr, bool visible, const char16_t* descriptor,
                                 const char16_t* value) = 0;
    virtual bool I_VNoteMoveBy(int dx, int dy) = 0;
    virtual bool I_VNoteMoveTo(int x, int y) = 0;
    virtual bool I_VNoteAttach(iDISPLAY_LIST** holder) = 0;

public:
    virtual ~iVISUAL_NOTE_PROTECTED() = default;
};

// Strings passed in are NUL-terminated UTF-16, null meaning empty; strings returned stay valid
// until that text changes or the note is destroyed. The text setters and SetFont raise
// runtime_error when the note cannot be measured or shown; the bool operations never raise.
class iVISUAL_NOTE : public iVISUAL_NOTE_PROTECTED {
public:
    bool IsEmpty() const { return I_VNoteIsEmpty(); }
    bool IsVisible() const { return I_VNoteIsVisible(); }
    iVISUAL_NOTE& SetVisible(bool visible) {
        I_VNoteSetVisible(visible);
        return *this;
    }
    int GetWidth() const { return I_VNoteGetWidth(); }
    int GetHeight() const { return I_VNoteGetHeight(); }
    COLORREF GetColor() const { return I_VNoteGetColor(); }
    iVISUAL_NOTE& SetColor(COLORREF color) {
        I_VNoteSetColor(color);
        return *this;
    }
    HFONT* GetFont() { return I_VNoteGetFont(); }
    iVISUAL_NOTE& SetFont(const HFONT* font) {
        I_VNoteSetFont(font);
        return *this;
    }
    const char16_t* GetDescriptor() const { return I_VNoteGetDescriptor(); }
    iVISUAL_NOTE& SetDescriptor(const char16_t* text) {
        I_VNoteSetDescriptor(text);
        return *this;
    }
    const char16_t* GetDelimiter() const { return I_VNoteGetDelimiter(); }
    iVISUAL_NOTE& SetDelimiter(const char16_t* text) {
        I_VNoteSetDelimiter(text);
        return *this;
    }
    const char16_t* GetValue() const { return I_VNoteGetValue(); }
    iVISUAL_NOTE& SetValue(const char16_t* text) {
        I_VNoteSetValue(text);
        return *this;
    }
    int GetMPR() const { return I_VNoteGetMPR(); }
    void SetMPR(int mpr) { I_VNoteSetMPR(mpr); }
    bool SetAll(COLORREF color, const HFONT* font, bool visible, const char16_t* descriptor,
                const char16_t* delimiter, const char16_t* value) {
        return I_VNoteSetAll(color, font, visible, descriptor, delimiter, value);
    }
    bool SetEntry(int mpr, const char16_t* descriptor, const char16_t* value, bool visible) {
        return I_VNoteSetEntry(mpr, visible, descriptor, value);
    }
    bool MoveBy(int dx, int dy) { return I_VNoteMoveBy(dx, dy); }
    bool MoveTo(int x, int y) { return I_VNoteMoveTo(x, y); }
    // holder is the location of the host's display list pointer, read at every call; null
    // detaches.
    bool Attach(iDISPLAY_LIST** holder) { return I_VNoteAttach(holder); }
};

} // namespace ORN_image
