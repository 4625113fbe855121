// Text notes: measuring, corner anchoring and keeping the two display notes in the host's list.
#include "overlay/TanVisualTextObjectNote.h"

#include "gdi/GdiText.h"
#include "geometry/Coordinates.h"
#include "render/TgbNoteFactory.h"

#include <stdexcept>

namespace ORN_image_impl {

using ORN_image::iDISPLAY_LIST;
using ORN_image::iNOTE;
using vuveza::gdi::MeasureLine;
using vuveza::gdi::SameFont;
using vuveza::geometry::WrappingAdd;
using vuveza::geometry::WrapToInt;

namespace {

// Null text becomes an empty string, so the stored fields can be assigned and compared without a
// null check.
const char16_t* OrEmpty(const char16_t* text) {
    return text != nullptr ? text : u"";
}

POINT At(int x, std::int64_t dx, int y, std::int64_t dy) {
    return POINT{WrappingAdd(x, dx), WrappingAdd(y, dy)};
}

// The one call into the host's display list. The list is the host's object, laid out by the
// binary contract and not necessarily a C++ object with type information (a C host's table, a
// Visual C++ host's class), so the sanitizers' check of its dynamic C++ type is left out here.
#if defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
bool Replace(iDISPLAY_LIST* list, ORN_image::iDISPLAY_ENTITY* fresh,
             ORN_image::iDISPLAY_ENTITY* old) {
    return list != nullptr && list->ReplaceEntity(fresh, old);
}

} // namespace

// The font handle is copied, not owned. The value starts empty, and no display note exists until
// I_VNoteAttach. The callback must not be null: the setters call Invoke on it unchecked.
TanVisualTextObjectNote::TanVisualTextObjectNote(std::unique_ptr<vton_callback_interface> callback,
                                                 COLORREF color, const HFONT* font, bool visible,
                                                 const char16_t* descriptor,
                                                 const char16_t* delimiter, ShadowStyle shadowStyle)
    : descriptor_(OrEmpty(descriptor)), delimiter_(OrEmpty(delimiter)),
      font_(font != nullptr ? *font : nullptr), visible_(visible), color_(color),
      callback_(std::move(callback)), shadowStyle_(shadowStyle) {
    // A note that cannot be measured yet still exists; its size stays 0 until it can.
    Measure();
}

// HandBack reaches the list through holder_, so the host's list pointer must outlive every
// attached note. Whatever the list refuses stays with the list; nothing is deleted here.
TanVisualTextObjectNote::~TanVisualTextObjectNote() {
    if (holder_ != nullptr) {
        HandBack(text_);
        HandBack(shadow_);
    }
}

POINT TanVisualTextObjectNote::TextCenter() const {
    return POINT{anchorX_, anchorY_};
}
POINT TanVisualTextObjectNote::ShadowCenter() const {
    return At(anchorX_, 1, anchorY_, 1);
}
// The half sizes push the centre right and down from the corner. With anchor (100, 50) and half
// sizes 20 and 8 the text is centred at (120, 58) and its shadow at (121, 59).
POINT TanVisualTextObjectNoteTLC::TextCenter() const {
    return At(anchorX_, halfWidth_, anchorY_, halfHeight_);
}
POINT TanVisualTextObjectNoteTLC::ShadowCenter() const {
    return At(anchorX_, halfWidth_ + 1LL, anchorY_, halfHeight_ + 1LL);
}
// The extra pixel to the left leaves room for the drop shadow, which then ends at the anchor's
// edge. With anchor (100, 50) and half sizes 20 and 8 the text centre is (79, 58) and the shadow
// centre (80, 59).
POINT TanVisualTextObjectNoteTRC::TextCenter() const {
    return At(anchorX_, -halfWidth_ - 1LL, anchorY_, halfHeight_);
}
POINT TanVisualTextObjectNoteTRC::ShadowCenter() const {
    return At(anchorX_, -halfWidth_, anchorY_, halfHeight_ + 1LL);
}
// Here the spare shadow pixel is taken from the vertical side: anchor (100, 50) with half sizes 20
// and 8 gives the text (120, 41) and the shadow (121, 42).
POINT TanVisualTextObjectNoteBLC::TextCenter() const {
    return At(anchorX_, halfWidth_, anchorY_, -halfHeight_ - 1LL);
}
POINT TanVisualTextObjectNoteBLC::ShadowCenter() const {
    return At(anchorX_, halfWidth_ + 1LL, anchorY_, -halfHeight_);
}
// Both sides give up a pixel to the shadow: anchor (100, 50) with half sizes 20 and 8 gives the
// text (79, 41) and the shadow (80, 42).
POINT TanVisualTextObjectNoteBRC::TextCenter() const {
    return At(anchorX_, -halfWidth_ - 1LL, anchorY_, -halfHeight_ - 1LL);
}
POINT TanVisualTextObjectNoteBRC::ShadowCenter() const {
    return At(anchorX_, -halfWidth_, anchorY_, -halfHeight_);
}

// The delimiter does not count, so a note holding nothing but its delimiter is empty and
// ShownState keeps it hidden.
bool TanVisualTextObjectNote::I_VNoteIsEmpty() const {
    return descriptor_.empty() && value_.empty();
}
bool TanVisualTextObjectNote::I_VNoteIsVisible() const {
    return visible_;
}
// No callback here: hiding a note leaves its size alone, so its line in the stack stays reserved.
void TanVisualTextObjectNote::I_VNoteSetVisible(bool visible) {
    visible_ = visible;
    ApplyShownState();
}
// Built from the halved size, so the result is even: a text measured 41 wide reports 40.
int TanVisualTextObjectNote::I_VNoteGetWidth() const {
    return 2 * halfWidth_;
}
int TanVisualTextObjectNote::I_VNoteGetHeight() const {
    return 2 * halfHeight_;
}
COLORREF TanVisualTextObjectNote::I_VNoteGetColor() const {
    return color_;
}
// Recolours the existing entity in place, with no measuring or relayout. The shadow stays black.
void TanVisualTextObjectNote::I_VNoteSetColor(COLORREF color) {
    if (color == color_)
        return;
    color_ = color;
    if (text_ != nullptr)
        text_->SetColor(color);
}
// Points at the note's own field; a handle written through it is neither measured nor redrawn.
HFONT* TanVisualTextObjectNote::I_VNoteGetFont() {
    return &font_;
}

void TanVisualTextObjectNote::I_VNoteSetFont(const HFONT* font) {
    HFONT requested = font != nullptr ? *font : nullptr;
    if (SameFont(requested, font_)) {
        // Nothing to measure or redraw, but the owner may delete the handle we hold as soon
        // as every note has the new one: keep the live handle, never a stale one.
        font_ = requested;
        return;
    }
    font_ = requested;
    // Measure must come first, since the new entities are centred with the half sizes it stores.
    // On failure the new font stays stored and the set is not called back.
    if (!(Measure() && RefreshEntities()))
        throw std::runtime_error("TanVisualTextObjectNote::I_VNoteSetFont(...) error");
    callback_->Invoke();
}

// The pointer refers to the stored string and lasts only until that text is next changed.
const char16_t* TanVisualTextObjectNote::I_VNoteGetDescriptor() const {
    return descriptor_.c_str();
}
void TanVisualTextObjectNote::I_VNoteSetDescriptor(const char16_t* text) {
    SetOneText(descriptor_, text, "TanVisualTextObjectNote::I_VNoteSetDescriptor(...) error");
}
const char16_t* TanVisualTextObjectNote::I_VNoteGetDelimiter() const {
    return delimiter_.c_str();
}
void TanVisualTextObjectNote::I_VNoteSetDelimiter(const char16_t* text) {
    SetOneText(delimiter_, text, "TanVisualTextObjectNote::I_VNoteSetDelimiter(...) error");
}
const char16_t* TanVisualTextObjectNote::I_VNoteGetValue() const {
    return value_.c_str();
}
void TanVisualTextObjectNote::I_VNoteSetValue(const char16_t* text) {
    SetOneText(value_, text, "TanVisualTextObjectNote::I_VNoteSetValue(...) error");
}
int TanVisualTextObjectNote::I_VNoteGetMPR() const {
    return mpr_;
}
void TanVisualTextObjectNote::I_VNoteSetMPR(int mpr) {
    mpr_ = mpr;
}

void TanVisualTextObjectNote::SetOneText(std::u16string& field, const char16_t* text,
                                         const char* failure) {
    const char16_t* wanted = OrEmpty(text);
    if (field == wanted)
        return;
    field = wanted;
    cut_.reset();
    if (!(Measure() && RefreshEntities()))
        throw std::runtime_error(failure);
    ApplyShownState();
    callback_->Invoke();
}

bool TanVisualTextObjectNote::I_VNoteSetAll(COLORREF color, const HFONT* font, bool visible,
                                            const char16_t* descriptor, const char16_t* delimiter,
                                            const char16_t* value) {
    try {
        HFONT requested = font != nullptr ? *font : nullptr;
        const bool unchanged = color == color_ && descriptor_ == OrEmpty(descriptor) &&
                               delimiter_ == OrEmpty(delimiter) && value_ == OrEmpty(value) &&
                               SameFont(requested, font_);
        bool succeeded = true;
        if (unchanged) {
            font_ = requested;
        } else {
            color_ = color;
            font_ = requested;
            descriptor_ = OrEmpty(descriptor);
            delimiter_ = OrEmpty(delimiter);
            value_ = OrEmpty(value);
            cut_.reset();
            succeeded = Measure() && RefreshEntities();
        }
        visible_ = visible;
        ApplyShownState();
        callback_->Invoke();
        return succeeded;
    } catch (...) {
        return false;
    }
}

bool TanVisualTextObjectNote::I_VNoteSetEntry(int mpr, bool visible, const char16_t* descriptor,
                                              const char16_t* value) {
    try {
        bool succeeded = true;
        if (descriptor_ != OrEmpty(descriptor) || value_ != OrEmpty(value)) {
            descriptor_ = OrEmpty(descriptor);
            value_ = OrEmpty(value);
            cut_.reset();
            succeeded = Measure() && RefreshEntities();
        }
        visible_ = visible;
        ApplyShownState();
        mpr_ = mpr;
        callback_->Invoke();
        return succeeded;
    } catch (...) {
        return false;
    }
}

// Anchor and entities shift by the same amount, so nothing is measured or rebuilt. If an entity
// throws, the anchor keeps its new position and the result is false.
bool TanVisualTextObjectNote::I_VNoteMoveBy(int dx, int dy) {
    anchorX_ = WrappingAdd(anchorX_, dx);
    anchorY_ = WrappingAdd(anchorY_, dy);
    try {
        if (text_ != nullptr)
            text_->MoveBy(dx, dy);
        if (shadow_ != nullptr)
            shadow_->MoveBy(dx, dy);
        return true;
    } catch (...) {
        return false;
    }
}

// Turns the target into a shift from the current anchor: from x 10 to x 25 is a move by 15. The
// difference is taken in 64 bits because two distant ints can overflow one.
bool TanVisualTextObjectNote::I_VNoteMoveTo(int x, int y) {
    return I_VNoteMoveBy(WrapToInt(static_cast<std::int64_t>(x) - anchorX_),
                         WrapToInt(static_cast<std::int64_t>(y) - anchorY_));
}

bool TanVisualTextObjectNote::I_VNoteAttach(iDISPLAY_LIST** holder) {
    // Compares the address of the host's pointer, not the list behind it; List() reads that
    // pointer afresh at each use.
    if (holder == holder_)
        return true;
    bool succeeded = true;
    try {
        if (holder_ != nullptr) {
            // The old list keeps whatever it did not take back: it owns what it accepted.
            succeeded = HandBack(text_);
            if (succeeded)
                succeeded = HandBack(shadow_);
            // HandBack clears the slots it reaches, but the shadow is skipped when the text was
            // refused, so both are cleared here before the holder changes.
            text_ = nullptr;
            shadow_ = nullptr;
        }
        // Must be set before AddEntity, which finds the new list through it.
        holder_ = holder;
        if (succeeded && holder != nullptr)
            succeeded = AddEntity(shadow_, true) && AddEntity(text_, false);
    } catch (...) {
        holder_ = holder;
        succeeded = false;
    }
    return succeeded;
}

void TanVisualTextObjectNote::SetTakesNoLineWhenEmpty(bool takesNoLine) {
    if (takesNoLine == noLineWhenEmpty_)
        return;
    noLineWhenEmpty_ = takesNoLine;
    if (!(Measure() && RefreshEntities()))
        throw std::runtime_error("TanVisualTextObjectNote::SetTakesNoLineWhenEmpty(...) error");
    ApplyShownState();
    callback_->Invoke();
}

std::size_t TanVisualTextObjectNote::LabelLength() const {
    return labelLength_.value_or(descriptor_.size() + delimiter_.size());
}

void TanVisualTextObjectNote::ShowCut(std::optional<std::u16string> shown) {
    if (shown == cut_)
        return;
    cut_ = std::move(shown);
    if (!(Measure() && RefreshEntities()))
        throw std::runtime_error("TanVisualTextObjectNote::ShowCut(...) error");
    ApplyShownState();
    callback_->Invoke();
}

std::optional<SIZE> TanVisualTextObjectNote::HalvesShowing(const std::u16string& text) const {
    SIZE size{};
    if (!MeasureLine(font_, text.c_str(), static_cast<int>(text.size()), size))
        return std::nullopt;
    const int halo = shadowStyle_ == ShadowStyle::Drop ? 0 : 2;
    return SIZE{WrapToInt(static_cast<std::int64_t>(size.cx) + halo) / 2,
                WrapToInt(static_cast<std::int64_t>(size.cy) + halo) / 2};
}

std::optional<int> TanVisualTextObjectNote::WidthShowing(const std::u16string& text) const {
    const auto halves = HalvesShowing(text);
    return halves ? std::optional<int>(2 * halves->cx) : std::nullopt;
}

bool TanVisualTextObjectNote::Measure() {
    if (!TakesLine()) {
        halfWidth_ = 0;
        halfHeight_ = 0;
        return true;
    }
    const auto halves = HalvesShowing(ShownText());
    if (!halves)
        return false;
    halfWidth_ = halves->cx;
    halfHeight_ = halves->cy;
    return true;
}

void TanVisualTextObjectNote::ApplyShownState() {
    const bool shown = ShownState();
    if (text_ != nullptr)
        text_->SetShown(shown);
    if (shadow_ != nullptr)
        shadow_->SetShown(shown);
}

iNOTE* TanVisualTextObjectNote::CreateEntity(bool shadow) const {
    const std::u16string text = ShownText();
    const ORN_image::TgbNoteFactory factory;
    iNOTE* entity = nullptr;
    if (shadow && shadowStyle_ != ShadowStyle::Drop) {
        const POINT center = TextCenter();
        entity = shadowStyle_ == ShadowStyle::Box
                     ? factory.CreateBox(font_, AsWide(text.c_str()), center.x, center.y)
                     : factory.CreateOutline(font_, AsWide(text.c_str()), center.x, center.y);
    } else {
        const POINT center = shadow ? ShadowCenter() : TextCenter();
        entity = factory.Create(font_, AsWide(text.c_str()), center.x, center.y);
    }
    if (entity == nullptr)
        return nullptr;
    entity->SetColor(shadow ? 0 : color_);
    entity->SetShown(ShownState());
    entity->SetTransparent(true);
    return entity;
}

bool TanVisualTextObjectNote::RefreshEntity(iNOTE*& current, bool shadow) {
    if (holder_ == nullptr)
        return true;
    iNOTE* fresh = CreateEntity(shadow);
    if (fresh == nullptr)
        return false;
    iDISPLAY_LIST* list = List();
    if (Replace(list, fresh, current)) {
        current = fresh;
        return true;
    }
    DeleteEntity(fresh);
    return false;
}

// The shadow goes first, and if it fails the text entity is left as it was.
bool TanVisualTextObjectNote::RefreshEntities() {
    return RefreshEntity(shadow_, true) && RefreshEntity(text_, false);
}

bool TanVisualTextObjectNote::AddEntity(iNOTE*& slot, bool shadow) {
    iNOTE* fresh = CreateEntity(shadow);
    if (fresh == nullptr)
        return false;
    iDISPLAY_LIST* list = List();
    if (Replace(list, fresh, nullptr)) {
        slot = fresh;
        return true;
    }
    DeleteEntity(fresh);
    return false;
}

bool TanVisualTextObjectNote::HandBack(iNOTE*& entity) {
    if (entity == nullptr)
        return true;
    iDISPLAY_LIST* list = List();
    const bool taken = Replace(list, nullptr, entity);
    entity = nullptr;
    return taken;
}

} // namespace ORN_image_impl
