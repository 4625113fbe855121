// A text note: one line descriptor + delimiter + value, measured with GDI, anchored by the
// corner it belongs to, and shown in the host's display list by two display notes: a black
// shadow one pixel right of and below the text, or a black outline around it.
#pragma once

#include "overlay/VisualNote.h"
#include "vuveza/ShadowStyle.h"

#include <memory>
#include <optional>
#include <string>

namespace ORN_image_impl {

// The configured style of the black shadow entity. An outlined or boxed note is one pixel larger
// on each side than its text, so layout and fitting leave room for the halo or the box.
using vuveza::config::ShadowStyle;

// The note's link back to its set: the set's relayout, called after every change of size.
class vton_callback_interface {
public:
    virtual void Invoke() = 0;
    virtual void Reset() = 0;
    virtual bool IsNull() const = 0;
    virtual vton_callback_interface* Clone() const = 0;
    virtual ~vton_callback_interface() = default;
};

template <class tSet> class vton_callback_impl final : public vton_callback_interface {
public:
    using Operation = void (tSet::*)();
    vton_callback_impl(tSet* set, Operation operation) : set_(set), operation_(operation) {}

    void Invoke() override {
        if (!IsNull())
            (set_->*operation_)();
    }
    void Reset() override {
        set_ = nullptr;
        operation_ = nullptr;
    }
    bool IsNull() const override { return set_ == nullptr || operation_ == nullptr; }
    vton_callback_interface* Clone() const override {
        return new vton_callback_impl(set_, operation_);
    }

private:
    tSet* set_;
    Operation operation_;
};

// The note proper; its anchor is the centre of the text. The corner classes below anchor it
// by one of its corners instead.
class TanVisualTextObjectNote : public ORN_image::iVISUAL_NOTE {
public:
    template <class tSet>
    TanVisualTextObjectNote(tSet* set, void (tSet::*operation)(), COLORREF color, const HFONT* font,
                            bool visible, const char16_t* descriptor, const char16_t* delimiter,
                            ShadowStyle shadowStyle = ShadowStyle::Drop)
        : TanVisualTextObjectNote(std::make_unique<vton_callback_impl<tSet>>(set, operation), color,
                                  font, visible, descriptor, delimiter, shadowStyle) {}

    TanVisualTextObjectNote(std::unique_ptr<vton_callback_interface> callback, COLORREF color,
                            const HFONT* font, bool visible, const char16_t* descriptor,
                            const char16_t* delimiter, ShadowStyle shadowStyle = ShadowStyle::Drop);
    TanVisualTextObjectNote(const TanVisualTextObjectNote&) = delete;
    TanVisualTextObjectNote& operator=(const TanVisualTextObjectNote&) = delete;
    ~TanVisualTextObjectNote() override;

    // Where the text display note and its drop shadow are centred; an outline is centred on
    // the text.
    virtual POINT TextCenter() const;
    virtual POINT ShadowCenter() const;

    int AnchorX() const { return anchorX_; }
    int AnchorY() const { return anchorY_; }
    // The composed text, descriptor + delimiter + value.
    std::u16string Text() const { return descriptor_ + delimiter_ + value_; }
    bool IsAttached() const { return holder_ != nullptr; }
    ORN_image::iNOTE* TextEntity() const { return text_; }
    ORN_image::iNOTE* ShadowEntity() const { return shadow_; }

    // A note cut to fit shows another text in place of its composed one until its text changes;
    // the first LabelLength() units of the composed text, its descriptor unless told otherwise,
    // are never cut. ShownText is what the note measures and draws. ShowCut raises as the text
    // setters do; nothing shows the composed text again.
    void SetLabelLength(std::size_t units) { labelLength_ = units; }
    std::size_t LabelLength() const;
    void ShowCut(std::optional<std::u16string> shown);
    bool IsCut() const { return cut_.has_value(); }
    std::u16string ShownText() const { return cut_ ? *cut_ : Text(); }
    // The width the note would have showing `text`; nothing when it cannot be measured.
    std::optional<int> WidthShowing(const std::u16string& text) const;

    // A note that takes no line while its value is empty: it has no size, shows nothing and its
    // set leaves no gap for it. Raises as the text setters do.
    void SetTakesNoLineWhenEmpty(bool takesNoLine);
    bool TakesLine() const { return !(noLineWhenEmpty_ && value_.empty()); }

protected:
    bool I_VNoteIsEmpty() const override;
    bool I_VNoteIsVisible() const override;
    void I_VNoteSetVisible(bool visible) override;
    int I_VNoteGetWidth() const override;
    int I_VNoteGetHeight() const override;
    COLORREF I_VNoteGetColor() const override;
    void I_VNoteSetColor(COLORREF color) override;
    HFONT* I_VNoteGetFont() override;
    void I_VNoteSetFont(const HFONT* font) override;
    const char16_t* I_VNoteGetDescriptor() const override;
    void I_VNoteSetDescriptor(const char16_t* text) override;
    const char16_t* I_VNoteGetDelimiter() const override;
    void I_VNoteSetDelimiter(const char16_t* text) override;
    const char16_t* I_VNoteGetValue() const override;
    void I_VNoteSetValue(const char16_t* text) override;
    int I_VNoteGetMPR() const override;
    void I_VNoteSetMPR(int mpr) override;
    bool I_VNoteSetAll(COLORREF color, const HFONT* font, bool visible, const char16_t* descriptor,
                       const char16_t* delimiter, const char16_t* value) override;
    bool I_VNoteSetEntry(int mpr, bool visible, const char16_t* descriptor,
                         const char16_t* value) override;
    bool I_VNoteMoveBy(int dx, int dy) override;
    bool I_VNoteMoveTo(int x, int y) override;
    bool I_VNoteAttach(ORN_image::iDISPLAY_LIST** holder) override;

    int halfWidth_ = 0;
    int halfHeight_ = 0;
    int anchorX_ = 0;
    int anchorY_ = 0;

private:
    void SetOneText(std::u16string& field, const char16_t* text, const char* failure);
    // Half the note's size showing `text`, its halo included; nothing when it cannot be measured.
    std::optional<SIZE> HalvesShowing(const std::u16string& text) const;
    bool Measure();
    bool ShownState() const { return visible_ && !I_VNoteIsEmpty() && TakesLine(); }
    void ApplyShownState();
    ORN_image::iNOTE* CreateEntity(bool shadow) const;
    bool RefreshEntity(ORN_image::iNOTE*& current, bool shadow);
    bool RefreshEntities();
    bool AddEntity(ORN_image::iNOTE*& slot, bool shadow);
    bool HandBack(ORN_image::iNOTE*& entity);
    ORN_image::iDISPLAY_LIST* List() const { return holder_ != nullptr ? *holder_ : nullptr; }

    std::u16string descriptor_;
    std::u16string delimiter_;
    std::u16string value_;
    int mpr_ = 0;
    HFONT font_ = nullptr;
    bool visible_ = false;
    COLORREF color_ = 0;
    ORN_image::iNOTE* text_ = nullptr;
    ORN_image::iNOTE* shadow_ = nullptr;
    ORN_image::iDISPLAY_LIST** holder_ = nullptr;
    std::unique_ptr<vton_callback_interface> callback_;
    ShadowStyle shadowStyle_;
    bool noLineWhenEmpty_ = false;
    std::optional<std::u16string> cut_;
    std::optional<std::size_t> labelLength_;
};

// Anchored at the top-left corner of the text: the text runs right and down.
class TanVisualTextObjectNoteTLC : public TanVisualTextObjectNote {
public:
    using TanVisualTextObjectNote::TanVisualTextObjectNote;
    POINT TextCenter() const override;
    POINT ShadowCenter() const override;
};

// Anchored at the top-right corner: the text runs left and down.
class TanVisualTextObjectNoteTRC : public TanVisualTextObjectNote {
public:
    using TanVisualTextObjectNote::TanVisualTextObjectNote;
    POINT TextCenter() const override;
    POINT ShadowCenter() const override;
};

// Anchored at the bottom-left corner: the text runs right and up.
class TanVisualTextObjectNoteBLC : public TanVisualTextObjectNote {
public:
    using TanVisualTextObjectNote::TanVisualTextObjectNote;
    POINT TextCenter() const override;
    POINT ShadowCenter() const override;
};

// Anchored at the bottom-right corner: the text runs left and up.
class TanVisualTextObjectNoteBRC : public TanVisualTextObjectNote {
public:
    using TanVisualTextObjectNote::TanVisualTextObjectNote;
    POINT TextCenter() const override;
    POINT ShadowCenter() const override;
};

} // namespace ORN_image_impl
