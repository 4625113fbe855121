// An Info object without a configuration: every method answers as the status-text protocol
// says for an uninitialised object, and the two frame methods leave that text alone.
#include "vuveza/test/ComponentFixture.h"

#include <functional>
#include <string>

using namespace vuveza::test;
using ORN_image_com::IVisualDicomInfoEx1;

namespace {

// Checks an Info object on which Initialize has not succeeded. The fixture builds one fresh object
// per test, and Status() reads its status text, the channel through which calls report why they
// returned nothing. A new object starts with an empty text; a call that needs the configuration
// returns a zero, FALSE or null and sets "not-initialized", which then stays readable until
// something else is written. The last test shows that a failed Initialize writes its own text and
// leaves the object uninitialised.
class UninitialisedInfoObject : public testing::Test {
protected:
    ComRef<IVisualDicomInfoEx1> info{NewInfoObject()};
    std::string Status() { return info->GetStatusText(); }
};

TEST_F(UninitialisedInfoObject, StartsEmpty) {
    EXPECT_EQ(info->IsInitialized(), FALSE);
    EXPECT_EQ(Status(), "");
    EXPECT_FALSE(info->IsAttached());
}

TEST_F(UninitialisedInfoObject, MethodsNeedingTheConfigurationReportNotInitialized) {
    // Stays null throughout: SetFont takes the address of a font handle, so the call needs a
    // variable to point at, though no font is ever made here.
    HFONT font = nullptr;
    ORN_image::iDISPLAY_LIST* list = nullptr;
    // Spelled as single characters because a wide string literal has the width of wchar_t, which
    // is not 16 bits on every platform, while WCHAR text is.
    const WCHAR text[] = {'x', 0};
    const struct {
        const char* name;
        // Each callable makes the call and compares the result with the neutral value of its own
        // return type, so methods returning numbers, pointers and flags fit one table.
        std::function<bool()> callIsNeutral;
    } methods[] = {
        {"Attach", [&] { return !info->Attach(&list); }},
        {"Detach", [&] { return info->Detach() == FALSE; }},
        {"GetMinFontHeight", [&] { return info->GetMinFontHeight() == 0; }},
        {"GetMaxFontHeight", [&] { return info->GetMaxFontHeight() == 0; }},
        {"GetFontWeight", [&] { return info->GetFontWeight() == 0; }},
        {"SetMinFontHeight", [&] { return info->SetMinFontHeight(9) == 0; }},
        {"SetMaxFontHeight", [&] { return info->SetMaxFontHeight(9) == 0; }},
        {"SetFontWeight", [&] { return info->SetFontWeight(700) == 0; }},
        {"IsVisible", [&] { return info->IsVisible() == FALSE; }},
        {"SetVisible", [&] { return info->SetVisible(true) == FALSE; }},
        {"GetFont", [&] { return info->GetFont() == nullptr; }},
        {"SetFont", [&] { return info->SetFont(&font) == nullptr; }},
        {"GetWidth", [&] { return info->GetWidth() == 0; }},
        {"GetHeight", [&] { return info->GetHeight() == 0; }},
        {"SetRect", [&] { return !info->SetRect(0, 0, 100, 100); }},
        {"Refresh",
         [&] {
             // Refresh has no result to compare, so the callable reports true and the status text
             // checked in the loop is what tests it.
             info->Refresh();
             return true;
         }},
        {"GetZoom", [&] { return info->GetZoom() == 0.0; }},
        {"SetZoom", [&] { return info->SetZoom(2.0) == 0.0; }},
        {"GetWC", [&] { return info->GetWC() == 0.0; }},
        {"SetWC", [&] { return info->SetWC(40.0) == 0.0; }},
        {"GetWW", [&] { return info->GetWW() == 0.0; }},
        {"SetWW", [&] { return info->SetWW(400.0) == 0.0; }},
        {"GetPS", [&] { return info->GetPS() == nullptr; }},
        {"SetPS", [&] { return info->SetPS(text) == nullptr; }},
        {"GetVOI", [&] { return info->GetVOI() == nullptr; }},
        {"SetVOI", [&] { return info->SetVOI(text) == nullptr; }},
        {"GetNoteTextTLC", [&] { return info->GetNoteTextTLC(0) == nullptr; }},
        {"GetNoteTextTRC", [&] { return info->GetNoteTextTRC(0) == nullptr; }},
        {"GetNoteTextBRC", [&] { return info->GetNoteTextBRC(0) == nullptr; }},
        {"GetNoteTextBLC", [&] { return info->GetNoteTextBLC(0) == nullptr; }},
        {"GetDescription", [&] { return info->GetDescription() == nullptr; }},
        {"SetDescription", [&] { return info->SetDescription(text) == nullptr; }},
        {"GetMPRTLC", [&] { return info->GetMPRTLC(0) == 0; }},
        {"GetMPRTRC", [&] { return info->GetMPRTRC(0) == 0; }},
        {"GetMPRBRC", [&] { return info->GetMPRBRC(0) == 0; }},
        {"GetMPRBLC", [&] { return info->GetMPRBLC(0) == 0; }},
    };
    for (const auto& method : methods) {
        SCOPED_TRACE(method.name);
        EXPECT_TRUE(method.callIsNeutral());
        EXPECT_EQ(Status(), "not-initialized");
        // The frame methods and the counters read without touching the status text.
        EXPECT_EQ(info->IsInitialized(), FALSE);
        EXPECT_EQ(info->IsEmptyTLC(), TRUE);
        EXPECT_EQ(info->GetCountBRC(), 0);
        EXPECT_EQ(info->IsEmptyBLC(), TRUE);
        EXPECT_FALSE(info->IsAttached());
        // Uninitialize on an object that was not initialised must be harmless. It runs in each
        // round, so the methods later in the table also meet an object that has already been
        // through it.
        info->Uninitialize();
        EXPECT_EQ(Status(), "not-initialized");
    }
}

TEST_F(UninitialisedInfoObject, InitialiseWithoutConfigurationFailsCleanly) {
    // Both the file name and the data set are null here. The rectangle is an ordinary one, so the
    // size is not what makes the call fail.
    EXPECT_EQ(info->Initialize(0, 0, 512, 512, nullptr, nullptr), FALSE);
    EXPECT_EQ(Status(), "initialization-error");
    EXPECT_EQ(info->IsInitialized(), FALSE);
}

} // namespace
