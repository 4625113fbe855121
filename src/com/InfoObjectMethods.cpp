// The methods through which a host initialises the Info object, drives its info screen and
// reads its notes back. Until a configuration has been built there is no wrapper, and each
// method answers as an uninitialised object does.
#include "com/TanCOMVisualDICOMInfoObject.h"

namespace ORN_image_com_impl {

using ORN_image::iDISPLAY_LIST;

BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::Initialize(int, int, int, int, const char*,
                                                               void*) {
    // Building a configuration comes with the wrapper; until then initialising cannot succeed.
    return Fail(Status::InitializationError, FALSE);
}

void STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::Uninitialize() {}

bool STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::Attach(iDISPLAY_LIST**) {
    return Fail(Status::NotInitialized, attached_);
}

bool STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsAttached() {
    return attached_;
}

BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::Detach() {
    return Fail(Status::NotInitialized, FALSE);
}

int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMinFontHeight() {
    return Fail(Status::NotInitialized, 0);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMaxFontHeight() {
    return Fail(Status::NotInitialized, 0);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetFontWeight() {
    return Fail(Status::NotInitialized, 0);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetMinFontHeight(int) {
    return Fail(Status::NotInitialized, 0);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetMaxFontHeight(int) {
    return Fail(Status::NotInitialized, 0);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetFontWeight(int) {
    return Fail(Status::NotInitialized, 0);
}
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsVisible() {
    return Fail(Status::NotInitialized, FALSE);
}
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetVisible(bool) {
    return Fail(Status::NotInitialized, FALSE);
}
HFONT STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetFont() {
    return Fail(Status::NotInitialized, HFONT{});
}
HFONT STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetFont(HFONT*) {
    return Fail(Status::NotInitialized, HFONT{});
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetWidth() {
    return Fail(Status::NotInitialized, 0);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetHeight() {
    return Fail(Status::NotInitialized, 0);
}
bool STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetRect(int, int, int, int) {
    return Fail(Status::NotInitialized, false);
}
void STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::Refresh() {
    SetStatus(Status::NotInitialized);
}

double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetZoom() {
    return Fail(Status::NotInitialized, 0.0);
}
double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetZoom(double) {
    return Fail(Status::NotInitialized, 0.0);
}
double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetWC() {
    return Fail(Status::NotInitialized, 0.0);
}
double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetWC(double) {
    return Fail(Status::NotInitialized, 0.0);
}
double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetWW() {
    return Fail(Status::NotInitialized, 0.0);
}
double STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetWW(double) {
    return Fail(Status::NotInitialized, 0.0);
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetPS() {
    return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetPS(const WCHAR*) {
    return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetVOI() {
    return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetVOI(const WCHAR*) {
    return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
}

// Read-back of the corners: emptiness and counts never report; texts and MPR flags do.
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsEmptyTLC() {
    return TRUE;
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetCountTLC() {
    return 0;
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetNoteTextTLC(int) {
    return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
}
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsEmptyTRC() {
    return TRUE;
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetCountTRC() {
    return 0;
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetNoteTextTRC(int) {
    return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
}
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsEmptyBRC() {
    return TRUE;
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetCountBRC() {
    return 0;
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetNoteTextBRC(int) {
    return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
}
BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsEmptyBLC() {
    return TRUE;
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetCountBLC() {
    return 0;
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetNoteTextBLC(int) {
    return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetDescription() {
    return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
}
const WCHAR* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::SetDescription(const WCHAR*) {
    return Fail(Status::NotInitialized, static_cast<const WCHAR*>(nullptr));
}

int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMPRTLC(int) {
    return Fail(Status::NotInitialized, 0);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMPRTRC(int) {
    return Fail(Status::NotInitialized, 0);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMPRBRC(int) {
    return Fail(Status::NotInitialized, 0);
}
int STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetMPRBLC(int) {
    return Fail(Status::NotInitialized, 0);
}

} // namespace ORN_image_com_impl
