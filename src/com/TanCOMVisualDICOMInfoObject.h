// The Info object: the one COM object of the component, with its three custom interfaces,
// aggregation through INondelegatingUnknown, its two states and its status text.
#pragma once

#include "com/RefCount.h"
#include "com/StatusText.h"
#include "vuveza/Corner.h"
#include "vuveza/ViewerNotes.h"
#include "vuveza/VisualDicomInfo.h"

#include <string>

namespace ORN_image_impl {
// Declares a COM object that can stand alone or be aggregated into another one. Its public
// IUnknown methods go to outer_, which is either the aggregating object or the object's own inner
// unknown, and the inner unknown leads to the non-delegating methods that really count and answer
// queries. The configuration sits behind wrapper_, and the object counts as initialized while that
// pointer is set. Failures are kept as a text that the caller can fetch afterwards.
class TanVisualInfoScreenWrapper;
}
namespace ORN_image {
class iVISUAL_NOTE;
class iVISUAL_NOTE_SET;
} // namespace ORN_image

namespace ORN_image_com_impl {

class TanCOMVisualDICOMInfoObject final : public ORN_image_com::IVisualDicomInfoEx1,
                                          public INondelegatingUnknown {
public:
    // outer is the aggregating object's unknown, or null.
    explicit TanCOMVisualDICOMInfoObject(IUnknown* outer);
    ~TanCOMVisualDICOMInfoObject();
    // A copy would carry an innerUnknown_ whose owner_ is still the source object, and a reference
    // count that belongs to other callers.
    TanCOMVisualDICOMInfoObject(const TanCOMVisualDICOMInfoObject&) = delete;
    TanCOMVisualDICOMInfoObject& operator=(const TanCOMVisualDICOMInfoObject&) = delete;

    // IUnknown: delegates to the outer unknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // Without an aggregating object the call runs through outer_ to innerUnknown_ and on to
    // NondelegatingAddRef, so it ends at references_. With one, the outer object's count changes
    // and references_ does not.
    ULONG STDMETHODCALLTYPE AddRef() override;
    // The object may be destroyed by the time this returns.
    ULONG STDMETHODCALLTYPE Release() override;

    // IVisualDicomInfo
    BOOL STDMETHODCALLTYPE Initialize(int left, int top, int width, int height, const char* iniFile,
                                      void* dataSet) override;
    void STDMETHODCALLTYPE Uninitialize() override;
    BOOL STDMETHODCALLTYPE IsInitialized() override;
    // The pointer leads into statusText_, so a later status change can overwrite or invalidate it;
    // callers that keep the text must copy it.
    const char* STDMETHODCALLTYPE GetStatusText() override;
    bool STDMETHODCALLTYPE Attach(ORN_image::iDISPLAY_LIST** holder) override;
    bool STDMETHODCALLTYPE IsAttached() override;
    BOOL STDMETHODCALLTYPE Detach() override;
    int STDMETHODCALLTYPE GetMinFontHeight() override;
    int STDMETHODCALLTYPE GetMaxFontHeight() override;
    int STDMETHODCALLTYPE GetFontWeight() override;
    int STDMETHODCALLTYPE SetMinFontHeight(int height) override;
    int STDMETHODCALLTYPE SetMaxFontHeight(int height) override;
    int STDMETHODCALLTYPE SetFontWeight(int weight) override;
    BOOL STDMETHODCALLTYPE IsVisible() override;
    BOOL STDMETHODCALLTYPE SetVisible(bool visible) override;
    HFONT STDMETHODCALLTYPE GetFont() override;
    HFONT STDMETHODCALLTYPE SetFont(HFONT* font) override;
    int STDMETHODCALLTYPE GetWidth() override;
    int STDMETHODCALLTYPE GetHeight() override;
    bool STDMETHODCALLTYPE SetRect(int left, int top, int width, int height) override;
    void STDMETHODCALLTYPE Refresh() override;
    double STDMETHODCALLTYPE GetZoom() override;
    double STDMETHODCALLTYPE SetZoom(double zoom) override;
    double STDMETHODCALLTYPE GetWC() override;
    double STDMETHODCALLTYPE SetWC(double center) override;
    double STDMETHODCALLTYPE GetWW() override;
    double STDMETHODCALLTYPE SetWW(double width) override;
    const WCHAR* STDMETHODCALLTYPE GetPS() override;
    const WCHAR* STDMETHODCALLTYPE SetPS(const WCHAR* text) override;
    const WCHAR* STDMETHODCALLTYPE GetVOI() override;
    const WCHAR* STDMETHODCALLTYPE SetVOI(const WCHAR* text) override;

    // IVisualDicomInfoEx
    BOOL STDMETHODCALLTYPE IsEmptyTLC() override;
    int STDMETHODCALLTYPE GetCountTLC() override;
    const WCHAR* STDMETHODCALLTYPE GetNoteTextTLC(int index) override;
    BOOL STDMETHODCALLTYPE IsEmptyTRC() override;
    int STDMETHODCALLTYPE GetCountTRC() override;
    const WCHAR* STDMETHODCALLTYPE GetNoteTextTRC(int index) override;
    BOOL STDMETHODCALLTYPE IsEmptyBRC() override;
    int STDMETHODCALLTYPE GetCountBRC() override;
    const WCHAR* STDMETHODCALLTYPE GetNoteTextBRC(int index) override;
    BOOL STDMETHODCALLTYPE IsEmptyBLC() override;
    int STDMETHODCALLTYPE GetCountBLC() override;
    const WCHAR* STDMETHODCALLTYPE GetNoteTextBLC(int index) override;
    const WCHAR* STDMETHODCALLTYPE GetDescription() override;
    const WCHAR* STDMETHODCALLTYPE SetDescription(const WCHAR* text) override;

    // IVisualDicomInfoEx1
    int STDMETHODCALLTYPE GetMPRTLC(int index) override;
    int STDMETHODCALLTYPE GetMPRTRC(int index) override;
    int STDMETHODCALLTYPE GetMPRBRC(int index) override;
    int STDMETHODCALLTYPE GetMPRBLC(int index) override;

    // INondelegatingUnknown: slots 52 to 54 of the main table, and the inner unknown.
    HRESULT STDMETHODCALLTYPE NondelegatingQueryInterface(REFIID iid, void** object) override;
    // Changes this object's own count, whoever the outer object is.
    ULONG STDMETHODCALLTYPE NondelegatingAddRef() override;
    // At 0 the object is destroyed and its memory returned, so the result comes from a local copy
    // of the count and no member is read afterwards.
    ULONG STDMETHODCALLTYPE NondelegatingRelease() override;

private:
    // Status-text protocol: report a failure and hand back the method's neutral result.
    using Status = vuveza::com::Status;
    template <typename T> T Fail(Status status, T neutral) {
        SetStatus(status);
        return neutral;
    }
    void SetStatus(Status status) { statusText_ = vuveza::com::StatusMessage(status); }
    void ClearStatus() { statusText_.clear(); }

    // Runs a wrapper operation under the protocol: "not-initialized" without a wrapper,
    // "cannot-be-changed" when it raises, an empty status when it succeeds.
    template <typename T, typename Operation> T Change(T neutral, Operation operation);
    // The destructor calls this unconditionally, so it has to accept a wrapper_ that is still
    // null.
    void DestroyWrapper();

    // The viewer notes, at the back of the bottom-left set.
    using ViewerNote = vuveza::config::ViewerNote;
    ORN_image::iVISUAL_NOTE* ViewerNoteOf(ViewerNote viewerNote);
    double ReadViewerNumber(ViewerNote viewerNote);
    bool WriteViewerNumber(ViewerNote viewerNote, double number);
    bool WriteViewerText(ViewerNote viewerNote, const char16_t* text);
    const WCHAR* ReadViewerText(ViewerNote viewerNote);

    using Corner = vuveza::config::Corner;
    ORN_image::iVISUAL_NOTE_SET* CornerSet(Corner corner);
    int ConfiguredCount(Corner corner);
    ORN_image::iVISUAL_NOTE* ConfiguredNote(Corner corner, int index);
    BOOL IsCornerEmpty(Corner corner);
    const WCHAR* NoteText(Corner corner, int index);
    int NoteMPR(Corner corner, int index);
    // The inner unknown handed to an aggregating object: a real IUnknown whose three slots
    // are this object's non-delegating ones, so every call through it is well-typed.
    class InnerUnknownTable final : public IUnknown {
    public:
        // Runs while the owner is still under construction, so it may only bind the reference and
        // must not call through it.
        explicit InnerUnknownTable(TanCOMVisualDICOMInfoObject& owner) : owner_(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
            return owner_.NondelegatingQueryInterface(iid, object);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return owner_.NondelegatingAddRef(); }
        // The last release destroys the owner and this table with it; nothing here may touch
        // owner_ after the call.
        ULONG STDMETHODCALLTYPE Release() override { return owner_.NondelegatingRelease(); }

    private:
        // Needs no count of its own, because the table is a member of its owner and lives exactly
        // as long.
        TanCOMVisualDICOMInfoObject& owner_;
    };

    ORN_image_impl::TanVisualInfoScreenWrapper* wrapper_ = nullptr;
    InnerUnknownTable innerUnknown_{*this};
    IUnknown* outer_; // not reference-counted
    vuveza::com::RefCount references_;
    std::string statusText_;
    bool attached_ = false;
    std::u16string returnedText_;
};

} // namespace ORN_image_com_impl
