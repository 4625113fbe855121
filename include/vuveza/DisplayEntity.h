// The drawable text entities the component hands to a host's display list, and the one
// operation of that list the component calls. Host and component are built from this header.
#pragma once

#include "platform/win32.h"
#include "vuveza/DestructorSlot.h"

namespace ORN_image {

// Anything a host display list can draw.
class iDISPLAY_ENTITY {
public:
    virtual bool DrawClipped(HDC dc, const RECT& clip, int reserved) = 0;
    virtual bool Draw(HDC dc, int reserved) = 0;
    // Draw and DrawClipped return true without drawing for a hidden note or an empty text, and
    // false for a context that does not take the note's font (none, or not a context); the
    // host's clip region is put back afterwards.
    // RenderToBuffer draws into a 24-bit image of the box's size and copies its rows (blue,
    // green, red, padded to 4 bytes, bottom row first) to the destination, which must hold
    // height x stride bytes; a destination that cannot take them all gives false and the last
    // error text "Access violation", and is never written outside writable memory.
    virtual bool RenderToBuffer(void* destination, int reserved) = 0;
    virtual COLORREF GetBackgroundColor() const = 0;
    virtual iDISPLAY_ENTITY& SetBackgroundColor(COLORREF color) = 0;
    virtual bool IsTransparent() const = 0;
    virtual void SetTransparent(bool transparent) = 0;
    virtual bool IsShown() const = 0;
    virtual void SetShown(bool shown) = 0;
    virtual const char* GetLastErrorText() const = 0;
    // Slot 10: the destructor, one slot as Visual C++ lays it out (vuveza/DestructorSlot.h).
    // Free an entity with DeleteEntity below, whatever compiler built the host.
#if VUVEZA_VISUAL_CPP_ABI
    virtual ~iDISPLAY_ENTITY() = default;
#else
    virtual void* ScalarDeletingDestructor(unsigned flags) = 0;

protected:
    ~iDISPLAY_ENTITY() = default;
#endif
};

// A display entity that shows one text in one font.
class iNOTE : public iDISPLAY_ENTITY {
public:
    virtual bool SetFont(HFONT font) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetOffsetX() const = 0;
    virtual iNOTE& SetOffsetX(int x) = 0;
    virtual int GetOffsetY() const = 0;
    virtual iNOTE& SetOffsetY(int y) = 0;
    virtual iNOTE& MoveBy(int dx, int dy) = 0;
    virtual bool AnchorToBounds() = 0;
    virtual const WCHAR* GetText() const = 0;
    virtual iNOTE& SetText(const WCHAR* text) = 0;
    virtual COLORREF GetColor() const = 0;
    virtual iNOTE& SetColor(COLORREF color) = 0;
    virtual iNOTE& AlignLeft() = 0;
    virtual iNOTE& AlignRight() = 0;
    virtual iNOTE& AlignTop() = 0;
    virtual iNOTE& AlignBottom() = 0;
    virtual iNOTE& AlignLeftTop() = 0;
    virtual iNOTE& AlignRightTop() = 0;
    virtual void Clear() = 0;

#if !VUVEZA_VISUAL_CPP_ABI
protected:
    ~iNOTE() = default;
#endif
};

// Destroys and frees an entity: what `delete entity` does in a Visual C++ host, through the
// entity's own destructor slot, so the module that made the entity frees it.
inline void DeleteEntity(iDISPLAY_ENTITY* entity) {
#if VUVEZA_VISUAL_CPP_ABI
    delete entity;
#else
    if (entity != nullptr)
        entity->ScalarDeletingDestructor(vuveza::kFreeObject);
#endif
}

// For std::unique_ptr<iNOTE, EntityDeleter> and the like.
struct EntityDeleter {
    void operator()(iDISPLAY_ENTITY* entity) const { DeleteEntity(entity); }
};

// A host's display list. The component calls only ReplaceEntity, the 25th operation; the 24
// before it are the host's own and get empty bodies here so a host overrides what it has.
//   (new, none) adds, (none, old) takes away, (new, old) puts new in old's place.
// Once the list has accepted an entity it owns it; a refused entity stays the caller's.
class iDISPLAY_LIST {
public:
    virtual void HostOperation01() {}
    virtual void HostOperation02() {}
    virtual void HostOperation03() {}
    virtual void HostOperation04() {}
    virtual void HostOperation05() {}
    virtual void HostOperation06() {}
    virtual void HostOperation07() {}
    virtual void HostOperation08() {}
    virtual void HostOperation09() {}
    virtual void HostOperation10() {}
    virtual void HostOperation11() {}
    virtual void HostOperation12() {}
    virtual void HostOperation13() {}
    virtual void HostOperation14() {}
    virtual void HostOperation15() {}
    virtual void HostOperation16() {}
    virtual void HostOperation17() {}
    virtual void HostOperation18() {}
    virtual void HostOperation19() {}
    virtual void HostOperation20() {}
    virtual void HostOperation21() {}
    virtual void HostOperation22() {}
    virtual void HostOperation23() {}
    virtual void HostOperation24() {}
    virtual bool ReplaceEntity(iDISPLAY_ENTITY* newEntity, iDISPLAY_ENTITY* oldEntity) = 0;

protected:
    ~iDISPLAY_LIST() = default;
};

} // namespace ORN_image
