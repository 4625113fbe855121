// The methods through which a host initialises the Info object, drives its info screen and
// reads its notes back. Each is a failure-proof shell around one operation of the wrapper, the
// info screen, a corner set or a note: it checks the state, calls, and reports through the
// status text; no exception leaves it.
#include "com/TanCOMVisualDICOMInfoObject.h"

#include "memory/TanMSMemoryHeapAllocator.h"
#include "overlay/VisualInfoScreen.h"
#include "platform/text.h"
#include "screen/TanVisualInfoScreenWrapper.h"
#include "vuveza/HostDataSet.h"
#include "vuveza/ViewerNotes.h"

namespace ORN_image_com_impl {

using ORN_image::iDISPLAY_LIST;
using ORN_image::iVISUAL_NOTE;
using ORN_image::iVISUAL_NOTE_SET;
using ORN_image_impl::TanVisualInfoScreenWrapper;
using vuveza::config::kViewerNotes;
using vuveza::config::ViewerNote;
using vuveza::platform::UserDecimalSeparator;

namespace {

// Serves the host through one wrapper that Initialize builds and that Uninitialize or the next
// Initialize destroys. Font, visibility and size calls run inside Change, which turns a missing
// wrapper or an exception into a neutral result and a status. Viewer values such as the zoom are
// notes at the end of the bottom-left corner, written as text and parsed again on reading. The
// read-back of the corners shares helpers that subtract those viewer notes, so a host sees only
// the configured ones.
constexpr int kViewerNoteCount = static_cast<int>(kViewerNotes.size());

// An empty text reads the same as a missing one: the host gets null for both.
const WCHAR* TextOrNull(const char16_t* text) {
    return text != nullptr && *text != u'\0' ? AsWide(text) : nullptr;
}

} // namespace

void TanCOMVisualDICOMInfoObject::DestroyWrapper() {
    nalloc::DeleteInPrivateHeap(wrapper_);
    // A null wrapper_ is what the other methods take to mean not initialised, so the pointer must
    // not outlive the object.
    wrapper_ = nullptr;
}

// A null ini file or data set fails like an exception from the constructor. After FALSE the object
// is uninitialised, even if it held a working wrapper before the call.
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::Initialize(int left, int top, int width,
                                                               int height, const char* iniFile,
                                                               void* dataSet) {
    TanVisualInfoScreenWrapper* built = nullptr;
    try {
        if (iniFile != nullptr && dataSet != nullptr)
            built = nalloc::NewInPrivateHeap<TanVisualInfoScreenWrapper>(
                left, top, width, height, iniFile,
                *static_cast<const ORN_dicom::TanDicomDataSet*>(dataSet));
    } catch (...) {
        built = nullptr;
    }
    // The old wrapper goes only after the attempt, so both exist side by side while the new one is
    // built.
    DestroyWrapper();
    if (built == nullptr)
        return Fail(Status::InitializationError, FALSE);
    wrapper_ = built;
    ClearStatus();
    return TRUE;
}

void STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::Uninitialize() {
    DestroyWrapper();
}

bool STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::Attach(iDISPLAY_LIST** holder) {
    if (wrapper_ == nullptr)
        return Fail(Status::NotInitialized, attached_);
    bool result = false;
    try {
        result = wrapper_->Screen().Attach(holder);
    } catch (...) {
        result = false;
    }
    // The screen is given null to detach, as Detach does below, so a call that succeeds with a
    // null holder still leaves the object unattached.
    attached_ = result && holder != nullptr;
    if (attached_)
        ClearStatus();
    else
        SetStatus(Status::CannotBeAttached);
    return attached_;
}

bool STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsAttached() {
    return attached_;
}

BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::Detach() {
    if (wrapper_ == nullptr)
        return Fail(Status::NotInitialized, FALSE);
    bool result = false;
    try {
        result = wrapper_->Screen().Attach(nullptr);
    } catch (...) {
        result = false;
    }
    // The flag drops even when the screen refuses or throws; the return value alone tells the host
    // which it was.
    attached_ = false;
    return result ? TRUE : FALSE;
}

// Runs one operation on the wrapper and turns its outcome into a result and a status. Without a
// wrapper the operation is not run and the caller gets neutral with not-initialized; an exception
// gives neutral with cannot-be-changed. The type of neutral alone fixes T, and the operation's
// result is converted to it.
template <typename T, typename Operation>
T TanCOMVisualDICOMInfoObject::Change(T neutral, Operation operation) {
    if (wrapper_ == nullptr)
        return Fail(Status::NotInitialized, neutral);
    try {
        T result = operation(*wrapper_);
        // Reads come through here as well, so even GetWidth wipes the text of an earlier failure:
        // a host has to ask for the status right after the call it cares about.
        ClearStatus();
        return result;
    } catch (...) {
        return Fail(Status::CannotBeChanged, neutral);
    }
}

int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMinFontHeight() {
    return Change(0, [](TanVisualInfoScreenWrapper& w) { return w.GetMinFontHeight(); });
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMaxFontHeight() {
    return Change(0, [](TanVisualInfoScreenWrapper& w) { return w.GetMaxFontHeight(); });
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetFontWeight() {
    return Change(0, [](TanVisualInfoScreenWrapper& w) { return w.GetFontWeight(); });
}
// Returns what the wrapper holds after the write rather than echoing the argument, so the host
// learns of it if the wrapper settled on another height. The two setters below do the same.
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetMinFontHeight(int height) {
    return Change(0, [height](TanVisualInfoScreenWrapper& w) {
        w.SetMinFontHeight(height);
        return w.GetMinFontHeight();
    });
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetMaxFontHeight(int height) {
    return Change(0, [height](TanVisualInfoScreenWrapper& w) {
        w.SetMaxFontHeight(height);
        return w.GetMaxFontHeight();
    });
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetFontWeight(int weight) {
    return Change(0, [weight](TanVisualInfoScreenWrapper& w) {
        w.SetFontWeight(weight);
        return w.GetFontWeight();
    });
}
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsVisible() {
    return Change(
        FALSE, [](TanVisualInfoScreenWrapper& w) { return w.Screen().IsVisible() ? TRUE : FALSE; });
}
// The result is the visibility afterwards, not success. Hiding the screen gives FALSE when it
// worked, the same value as a failure; the status text, empty after a success, tells the two
// apart.
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetVisible(bool visible) {
    return Change(FALSE, [visible](TanVisualInfoScreenWrapper& w) {
        w.Screen().SetVisible(visible);
        return w.Screen().IsVisible() ? TRUE : FALSE;
    });
}
HFONT STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetFont() {
    // HFONT{} rather than nullptr, because T is deduced from this argument and nullptr has a type
    // of its own that cannot hold the handle.
    return Change(HFONT{}, [](TanVisualInfoScreenWrapper& w) { return w.Screen().GetFont(); });
}
HFONT STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetFont(HFONT* font) {
    return Change(HFONT{}, [font](TanVisualInfoScreenWrapper& w) {
        // A null location holds no handle, like a location holding none: nothing changes.
        if (font != nullptr)
            w.Screen().SetFont(font);
        return w.Screen().GetFont();
    });
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetWidth() {
    return Change(0, [](TanVisualInfoScreenWrapper& w) { return w.Screen().GetWidth(); });
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetHeight() {
    return Change(0, [](TanVisualInfoScreenWrapper& w) { return w.Screen().GetHeight(); });
}
bool STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetRect(int left, int top, int width,
                                                            int height) {
    // A false from FitToRect is an ordinary result to Change and leaves the status empty; only a
    // missing wrapper or an exception sets one.
    return Change(false, [=](TanVisualInfoScreenWrapper& w) {
        return w.FitToRect(left, top, width, height);
    });
}
void STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::Refresh() {
    // Change needs a value to pass on, so the operation returns a 0 that is dropped here. A
    // failure shows in the status text alone.
    Change(0, [](TanVisualInfoScreenWrapper& w) {
        w.ReapplyRect();
        return 0;
    });
}

// Viewer notes ------------------------------------------------------------------------------

iVISUAL_NOTE* TanCOMVisualDICOMInfoObject::ViewerNoteOf(ViewerNote viewerNote) {
    if (wrapper_ == nullptr)
        return nullptr;
    iVISUAL_NOTE_SET& set = *wrapper_->Screen().BottomLeft;
    const int count = set.GetCount();
    // With fewer notes than this the subtraction below could go under zero, so such a set is
    // answered like a missing wrapper.
    if (count < kViewerNoteCount)
        return nullptr;
    // Counted from the back because the configured notes come first and vary in number. In a set
    // of 9, position 1 is At(8), the last note, and position 3 is At(6).
    return &set.At(count - vuveza::config::PositionFromBack(viewerNote));
}

// The number is parsed from the note's text with the user's current decimal separator, so digits
// that the text does not carry are lost to the reader.
double TanCOMVisualDICOMInfoObject::ReadViewerNumber(ViewerNote viewerNote) {
    iVISUAL_NOTE* note = ViewerNoteOf(viewerNote);
    if (note == nullptr)
        return Fail(Status::NotInitialized, 0.0);
    return vuveza::config::ViewerNumberOf(viewerNote, note->GetValue(), UserDecimalSeparator());
}

// Text and number setters both end here. The note is looked up anew for each write, so no pointer
// goes stale when Initialize replaces the wrapper. The bool lets a setter stop before reading
// back.
bool TanCOMVisualDICOMInfoObject::WriteViewerText(ViewerNote viewerNote, const char16_t* text) {
    iVISUAL_NOTE* note = ViewerNoteOf(viewerNote);
    if (note == nullptr) {
        SetStatus(Status::NotInitialized);
        return false;
    }
    try {
        // A note that takes no line while empty changes its stack's height when it takes or
        // gives back its line: the font is fitted to the taller or shorter stack.
        const int stack = wrapper_->Screen().BottomLeft->GetHeight();
        note->SetValue(text != nullptr ? text : u"");
        if (wrapper_->Screen().BottomLeft->GetHeight() != stack)
            wrapper_->FitAgain();
        return true;
    } catch (...) {
        SetStatus(Status::CannotBeChanged);
        return false;
    }
}

// Leaves the check for a wrapper to WriteViewerText: without one the text is formatted with no
// digit count, then dropped, and the status becomes not-initialized.
bool TanCOMVisualDICOMInfoObject::WriteViewerNumber(ViewerNote viewerNote, double number) {
    const std::u16string text = vuveza::config::ViewerNumberText(
        viewerNote, number, UserDecimalSeparator(),
        wrapper_ != nullptr ? wrapper_->WindowSignificantDigits() : std::nullopt);
    return WriteViewerText(viewerNote, text.c_str());
}

// A note without text gives null too, but only a missing note sets the status.
const WCHAR* TanCOMVisualDICOMInfoObject::ReadViewerText(ViewerNote viewerNote) {
    iVISUAL_NOTE* note = ViewerNoteOf(viewerNote);
    if (note == nullptr)
        return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
    return TextOrNull(note->GetValue());
}

double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetZoom() {
    return ReadViewerNumber(ViewerNote::Zoom);
}
// Answers with the zoom as parsed back from the note, which may differ from the argument by the
// rounding of the text. 0.0 stands for a failed write, with the reason in the status. SetWC and
// SetWW follow the same pattern.
double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetZoom(double zoom) {
    if (!WriteViewerNumber(ViewerNote::Zoom, zoom))
        return 0.0;
    return GetZoom();
}
double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetWC() {
    return ReadViewerNumber(ViewerNote::WC);
}
double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetWC(double center) {
    if (!WriteViewerNumber(ViewerNote::WC, center))
        return 0.0;
    return GetWC();
}
double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetWW() {
    return ReadViewerNumber(ViewerNote::WW);
}
double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetWW(double width) {
    if (!WriteViewerNumber(ViewerNote::WW, width))
        return 0.0;
    return GetWW();
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetPS() {
    return ReadViewerText(ViewerNote::PS);
}
// Null means a failed write, but it is also the read-back of a note left empty, so the pointer
// alone does not prove failure. SetVOI behaves alike.
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetPS(const WCHAR* text) {
    if (!WriteViewerText(ViewerNote::PS, AsU16(text)))
        return nullptr;
    return GetPS();
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetVOI() {
    return ReadViewerText(ViewerNote::VOI);
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetVOI(const WCHAR* text) {
    if (!WriteViewerText(ViewerNote::VOI, AsU16(text)))
        return nullptr;
    return GetVOI();
}

// Read-back of the corners --------------------------------------------------------------------

iVISUAL_NOTE_SET* TanCOMVisualDICOMInfoObject::CornerSet(Corner corner) {
    if (wrapper_ == nullptr)
        return nullptr;
    // The qualified name is needed: inside the class a plain CornerSet would find this member,
    // which hides the overlay function.
    return &vuveza::overlay::CornerSet(wrapper_->Screen(), corner);
}

// The configured notes of a corner; the bottom-left one leaves out the viewer notes.
int TanCOMVisualDICOMInfoObject::ConfiguredCount(Corner corner) {
    iVISUAL_NOTE_SET* set = CornerSet(corner);
    if (set == nullptr)
        return 0;
    const int count = set->GetCount();
    if (corner != Corner::BottomLeft)
        return count;
    // If there are five viewer notes, a set of 8 gives 3 and a set of 5 gives 0. The test keeps a
    // smaller set from giving a negative count.
    return count > kViewerNoteCount ? count - kViewerNoteCount : 0;
}

// Tells two failures apart: no wrapper or a set without notes is not-initialized, an index outside
// the configured notes is out-of-range. A bottom-left set holding just its viewer notes is not
// empty, so index 0 there is out-of-range. Indices count from the front and need no shift, since
// the viewer notes stand last.
iVISUAL_NOTE* TanCOMVisualDICOMInfoObject::ConfiguredNote(Corner corner, int index) {
    iVISUAL_NOTE_SET* set = CornerSet(corner);
    if (set == nullptr || set->IsEmpty()) {
        SetStatus(Status::NotInitialized);
        return nullptr;
    }
    if (index < 0 || index >= ConfiguredCount(corner)) {
        SetStatus(Status::OutOfRange);
        return nullptr;
    }
    return &set->At(index);
}

// A missing wrapper counts as empty too, because ConfiguredCount gives 0 for it; no status is set.
BOOL TanCOMVisualDICOMInfoObject::IsCornerEmpty(Corner corner) {
    return ConfiguredCount(corner) == 0 ? TRUE : FALSE;
}

// Joins the three parts in returnedText_, so descriptor "A", delimiter ": " and value "5" come
// back as "A: 5". One buffer serves all corners: the next call overwrites it, and a host must copy
// a text before asking for another.
const WCHAR* TanCOMVisualDICOMInfoObject::NoteText(Corner corner, int index) {
    iVISUAL_NOTE* note = ConfiguredNote(corner, index);
    if (note == nullptr)
        return nullptr;
    try {
        returnedText_ = note->GetDescriptor();
        returnedText_ += note->GetDelimiter();
        returnedText_ += note->GetValue();
    } catch (...) {
        return nullptr;
    }
    return TextOrNull(returnedText_.c_str());
}

// Gives 0 when there is no such note; ConfiguredNote has then set the status.
int TanCOMVisualDICOMInfoObject::NoteMPR(Corner corner, int index) {
    iVISUAL_NOTE* note = ConfiguredNote(corner, index);
    return note == nullptr ? 0 : note->GetMPR();
}

// The methods from here on differ only in the corner they name. Their rules live in the helpers
// above, so a change there reaches all four corners.
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsEmptyTLC() {
    return IsCornerEmpty(Corner::TopLeft);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetCountTLC() {
    return ConfiguredCount(Corner::TopLeft);
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetNoteTextTLC(int index) {
    return NoteText(Corner::TopLeft, index);
}
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsEmptyTRC() {
    return IsCornerEmpty(Corner::TopRight);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetCountTRC() {
    return ConfiguredCount(Corner::TopRight);
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetNoteTextTRC(int index) {
    return NoteText(Corner::TopRight, index);
}
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsEmptyBRC() {
    return IsCornerEmpty(Corner::BottomRight);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetCountBRC() {
    return ConfiguredCount(Corner::BottomRight);
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetNoteTextBRC(int index) {
    return NoteText(Corner::BottomRight, index);
}
// Can be TRUE while viewer notes stand in this corner, as they are not counted.
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsEmptyBLC() {
    return IsCornerEmpty(Corner::BottomLeft);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetCountBLC() {
    return ConfiguredCount(Corner::BottomLeft);
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetNoteTextBLC(int index) {
    return NoteText(Corner::BottomLeft, index);
}

const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetDescription() {
    if (wrapper_ == nullptr)
        return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
    return TextOrNull(wrapper_->GetDescription().c_str());
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetDescription(const WCHAR* text) {
    if (wrapper_ == nullptr)
        return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
    try {
        // Null clears the description like an empty text. It is tested first because a
        // std::u16string cannot be built from a null pointer.
        wrapper_->SetDescription(text != nullptr ? std::u16string(AsU16(text)) : std::u16string());
    } catch (...) {
        return Fail(Status::CannotBeChanged, static_cast<const WCHAR*>(nullptr));
    }
    return GetDescription();
}

int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMPRTLC(int index) {
    return NoteMPR(Corner::TopLeft, index);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMPRTRC(int index) {
    return NoteMPR(Corner::TopRight, index);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMPRBRC(int index) {
    return NoteMPR(Corner::BottomRight, index);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMPRBLC(int index) {
    return NoteMPR(Corner::BottomLeft, index);
}

} // namespace ORN_image_com_impl
