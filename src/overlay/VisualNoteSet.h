// iVISUAL_NOTE_SET: the ordered notes of one corner of the overlay, top to bottom.
#pragma once

#include "overlay/VisualNote.h"

namespace ORN_image {

// The operations in slot order, the destructor last.
class iVISUAL_NOTE_SET_PROTECTED {
protected:
    virtual int I_VNoteSetGetX() const = 0;
    virtual void I_VNoteSetSetX(int x) = 0;
    virtual int I_VNoteSetGetY() const = 0;
    virtual void I_VNoteSetSetY(int y) = 0;
    virtual void I_VNoteSetMoveX(int dx) = 0;
    virtual void I_VNoteSetMoveY(int dy) = 0;
    virtual void I_VNoteSetMoveBy(int dx, int dy) = 0;
    virtual int I_VNoteSetGetWidth() const = 0;
    virtual int I_VNoteSetGetHeight() const = 0;
    virtual bool I_VNoteSetIsVisible() const = 0;
    virtual void I_VNoteSetSetVisible(bool visible) = 0;
    virtual void I_VNoteSetSetColor(COLORREF color) = 0;
    virtual void I_VNoteSetSetFont(const HFONT* font) = 0;
    virtual void I_VNoteSetSetDelimiter(const char16_t* delimiter) = 0;
    virtual bool I_VNoteSetSetAll(COLORREF color, int spacing, const HFONT* font,
                                  const char16_t* delimiter) = 0;
    virtual bool I_VNoteSetAttach(iDISPLAY_LIST** holder) = 0;
    virtual bool I_VNoteSetIsEmpty() const = 0;
    virtual int I_VNoteSetGetCount() const = 0;
    virtual iVISUAL_NOTE& I_VNoteSetAt(int index) = 0;
    virtual const iVISUAL_NOTE& I_VNoteSetAt(int index) const = 0;
    virtual iVISUAL_NOTE& I_VNoteSetFront() = 0;
    virtual const iVISUAL_NOTE& I_VNoteSetFront() const = 0;
    virtual iVISUAL_NOTE& I_VNoteSetBack() = 0;
    virtual const iVISUAL_NOTE& I_VNoteSetBack() const = 0;
    virtual iVISUAL_NOTE& I_VNoteSetAddNote(int index) = 0;
    virtual void I_VNoteSetRemoveNote(int index) = 0;
    virtual void I_VNoteSetResize(int count) = 0;
    virtual void I_VNoteSetClear() = 0;

public:
    virtual ~iVISUAL_NOTE_SET_PROTECTED() = default;
};

// At raises std::out_of_range("deque") for an index outside 0 .. count - 1. Front, Back and
// RemoveNote need a set that has notes. SetFont, SetDelimiter and SetAll pass a note's
// runtime_error on; the notes before it have the change, the ones after it do not.
class iVISUAL_NOTE_SET : public iVISUAL_NOTE_SET_PROTECTED {
public:
    int GetX() const { return I_VNoteSetGetX(); }
    void SetX(int x) { I_VNoteSetSetX(x); }
    int GetY() const { return I_VNoteSetGetY(); }
    void SetY(int y) { I_VNoteSetSetY(y); }
    void MoveX(int dx) { I_VNoteSetMoveX(dx); }
    void MoveY(int dy) { I_VNoteSetMoveY(dy); }
    iVISUAL_NOTE_SET& MoveBy(int dx, int dy) {
        I_VNoteSetMoveBy(dx, dy);
        return *this;
    }
    int GetWidth() const { return I_VNoteSetGetWidth(); }
    int GetHeight() const { return I_VNoteSetGetHeight(); }
    bool IsVisible() const { return I_VNoteSetIsVisible(); }
    iVISUAL_NOTE_SET& SetVisible(bool visible) {
        I_VNoteSetSetVisible(visible);
        return *this;
    }
    void SetColor(COLORREF color) { I_VNoteSetSetColor(color); }
    iVISUAL_NOTE_SET& SetFont(const HFONT* font) {
        I_VNoteSetSetFont(font);
        return *this;
    }
    void SetDelimiter(const char16_t* delimiter) { I_VNoteSetSetDelimiter(delimiter); }
    bool SetAll(COLORREF color, int spacing, const HFONT* font, const char16_t* delimiter) {
        return I_VNoteSetSetAll(color, spacing, font, delimiter);
    }
    bool Attach(iDISPLAY_LIST** holder) { return I_VNoteSetAttach(holder); }
    bool IsEmpty() const { return I_VNoteSetIsEmpty(); }
    int GetCount() const { return I_VNoteSetGetCount(); }
    iVISUAL_NOTE& At(int index) { return I_VNoteSetAt(index); }
    const iVISUAL_NOTE& At(int index) const { return I_VNoteSetAt(index); }
    iVISUAL_NOTE& Front() { return I_VNoteSetFront(); }
    const iVISUAL_NOTE& Front() const { return I_VNoteSetFront(); }
    iVISUAL_NOTE& Back() { return I_VNoteSetBack(); }
    const iVISUAL_NOTE& Back() const { return I_VNoteSetBack(); }
    // -1 appends; any other index is the new note's index.
    iVISUAL_NOTE& AddNote(int index) { return I_VNoteSetAddNote(index); }
    // -1 removes the last note.
    void RemoveNote(int index) { I_VNoteSetRemoveNote(index); }
    void Resize(int count) { I_VNoteSetResize(count); }
    void Clear() { I_VNoteSetClear(); }
};

} // namespace ORN_image
