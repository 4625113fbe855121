// The state every display entity keeps, whatever it draws: bounds, flags, background colour,
// the last error text and the device context it works with while measuring or rendering.
#pragma once

#include "vuveza/DisplayEntity.h"

#include <string>

namespace ORN_image {

template <typename Interface> class TgbDisplayEntity : public Interface {
public:
    COLORREF GetBackgroundColor() const override { return backgroundColor_; }
    iDISPLAY_ENTITY& SetBackgroundColor(COLORREF color) override {
        backgroundColor_ = color;
        return *this;
    }
    bool IsTransparent() const override { return transparent_; }
    void SetTransparent(bool transparent) override { transparent_ = transparent; }
    bool IsShown() const override { return shown_; }
    void SetShown(bool shown) override { shown_ = shown; }
    const char* GetLastErrorText() const override { return lastErrorText_.c_str(); }
    // The host frees an entity through this slot, so the entity goes back to the heap that made
    // it, whichever module or runtime the host uses.
    void* ScalarDeletingDestructor(unsigned flags) final {
        return vuveza::ScalarDelete(this, flags);
    }

    // Positions the entity again from its own anchor.
    virtual void Update() = 0;
    // Outside the interface's slots: slot 10 above is the one hosts call.
    virtual ~TgbDisplayEntity() = default;

protected:
    // Held only while an operation measures or renders; released before it returns.
    HDC deviceContext_ = nullptr;
    // Clips Draw and anchors the alignments; nothing in the component sets it, so it stays empty.
    RECT bounds_{0, 0, 0, 0};
    std::string lastErrorText_;
    COLORREF backgroundColor_ = 0x000000;
    bool transparent_ = false;
    bool shown_ = true;
};

} // namespace ORN_image
