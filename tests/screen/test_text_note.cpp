// Text notes: composition, measuring, corner anchoring, the callback and the two display notes
// in the host's list (shadow always first), with the failures a note must survive.
#include "ScreenTestSupport.h"

#include "overlay/TanVisualTextObjectNote.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace vuveza::test {
namespace {

using ORN_image::iNOTE;
using ORN_image_impl::TanVisualTextObjectNote;
using ORN_image_impl::TanVisualTextObjectNoteBLC;
using ORN_image_impl::TanVisualTextObjectNoteBRC;
using ORN_image_impl::TanVisualTextObjectNoteTLC;
using ORN_image_impl::TanVisualTextObjectNoteTRC;

constexpr COLORREF kYellow = 0x0000FFFF;

struct Relayouts {
    int calls = 0;
    void Count() { ++calls; }
};

template <class tNote = TanVisualTextObjectNoteTLC>
std::unique_ptr<TanVisualTextObjectNote> MakeNote(Relayouts& relayouts, const OwnedFont& font,
                                                  const char16_t* descriptor = u"Zoom",
                                                  const char16_t* delimiter = u": ") {
    return std::make_unique<tNote>(&relayouts, &Relayouts::Count, kYellow, font.Location(), true,
                                   descriptor, delimiter);
}

TEST(TextNote, ComposesItsTextAndReportsEvenSizes) {
    struct Case {
        const char16_t* descriptor;
        const char16_t* delimiter;
        const char16_t* value;
        LONG height;
        const char16_t* text;
        bool empty;
        int width;
        int reportedHeight;
    };
    const Case cases[] = {
        // The delimiter stays when the value is empty; it does not make a note non-empty.
        {u"Zoom", u": ", nullptr, -15, u"Zoom: ", false, 48, 14},
        {nullptr, u": ", nullptr, -14, u": ", true, 14, 14},
        {nullptr, nullptr, u"12", -13, u"12", false, 14, 12},
        // 5 units of 7 pixels measure 35 x 13 and report 34 x 12.
        {u"ab", u"c", u"de", -13, u"abcde", false, 34, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height);
        Relayouts relayouts;
        OwnedFont font = TestFont(c.height);
        auto note = MakeNote(relayouts, font, c.descriptor, c.delimiter);
        if (c.value != nullptr)
            note->SetValue(c.value);
        EXPECT_EQ(note->Text(), c.text);
        EXPECT_EQ(note->IsEmpty(), c.empty);
        EXPECT_EQ(note->GetWidth() % 2, 0);
        EXPECT_EQ(note->GetHeight() % 2, 0);
        if (TestFacePresent()) {
            EXPECT_EQ(note->GetWidth(), c.width);
            EXPECT_EQ(note->GetHeight(), c.reportedHeight);
        }
    }
}

TEST(TextNote, CornerClassesCentreTextAwayFromTheAnchor) {
    using Maker = std::unique_ptr<TanVisualTextObjectNote> (*)(Relayouts&, const OwnedFont&);
    // The text centre is the anchor plus (sx * hw + dx, sy * hh + dy); the shadow one pixel
    // right of and below it. With the test face "abcde" at -15 is 40 x 15 (hw 20, hh 7).
    struct Case {
        const char* name;
        Maker make;
        int sx, dx, sy, dy;
        POINT exact; // text centre for the anchor (639, 0) on the test face
    };
    const Case cases[] = {
        {"centre",
         [](Relayouts& r, const OwnedFont& f) {
             return MakeNote<TanVisualTextObjectNote>(r, f, u"abcde", nullptr);
         },
         0,
         0,
         0,
         0,
         {639, 0}},
        {"TLC",
         [](Relayouts& r, const OwnedFont& f) {
             return MakeNote<TanVisualTextObjectNoteTLC>(r, f, u"abcde", nullptr);
         },
         1,
         0,
         1,
         0,
         {659, 7}},
        {"TRC",
         [](Relayouts& r, const OwnedFont& f) {
             return MakeNote<TanVisualTextObjectNoteTRC>(r, f, u"abcde", nullptr);
         },
         -1,
         -1,
         1,
         0,
         {618, 7}},
        {"BLC",
         [](Relayouts& r, const OwnedFont& f) {
             return MakeNote<TanVisualTextObjectNoteBLC>(r, f, u"abcde", nullptr);
         },
         1,
         0,
         -1,
         -1,
         {659, -8}},
        {"BRC",
         [](Relayouts& r, const OwnedFont& f) {
             return MakeNote<TanVisualTextObjectNoteBRC>(r, f, u"abcde", nullptr);
         },
         -1,
         -1,
         -1,
         -1,
         {618, -8}},
    };
    OwnedFont font = TestFont(-15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Relayouts relayouts;
        auto note = c.make(relayouts, font);
        ASSERT_TRUE(note->MoveTo(639, 0));
        EXPECT_EQ(note->AnchorX(), 639);
        EXPECT_EQ(note->AnchorY(), 0);
        const int hw = note->GetWidth() / 2;
        const int hh = note->GetHeight() / 2;
        EXPECT_GT(hw, 0);
        const POINT text = note->TextCenter();
        EXPECT_EQ(text.x, 639 + c.sx * hw + c.dx);
        EXPECT_EQ(text.y, c.sy * hh + c.dy);
        EXPECT_EQ(note->ShadowCenter().x, text.x + 1);
        EXPECT_EQ(note->ShadowCenter().y, text.y + 1);
        if (TestFacePresent()) {
            EXPECT_EQ(text.x, c.exact.x);
            EXPECT_EQ(text.y, c.exact.y);
        }
    }
}

TEST(TextNote, CallsBackOnlyWhenItsSizeMayHaveChanged) {
    Relayouts relayouts;
    OwnedFont font = TestFont(-12);
    auto note = MakeNote(relayouts, font);
    note->SetDescriptor(u"Zoom").SetColor(0x123456).SetVisible(false);
    note->MoveTo(5, 5);
    note->SetMPR(1);
    EXPECT_EQ(relayouts.calls, 0);
    note->SetDescriptor(u"PS");
    EXPECT_EQ(relayouts.calls, 1);

    // The same font under another handle measures nothing, but the note must hold the live
    // handle: the old one is about to be deleted by its owner.
    OwnedFont same = TestFont(-12);
    note->SetFont(same.Location());
    EXPECT_EQ(relayouts.calls, 1);
    EXPECT_EQ(*note->GetFont(), same.Get());
    OwnedFont bigger = TestFont(-13);
    note->SetFont(bigger.Location());
    EXPECT_EQ(relayouts.calls, 2);
    // Another face of the same size measures differently: it is a change.
    OwnedFont otherFace = FaceFont("Arial", -13);
    note->SetFont(otherFace.Location());
    EXPECT_EQ(relayouts.calls, 3);

    // The combined setters call back whether or not anything changed.
    EXPECT_TRUE(note->SetAll(note->GetColor(), otherFace.Location(), true, u"PS", u": ", u""));
    EXPECT_TRUE(note->SetEntry(1, u"PS", u"", true));
    EXPECT_EQ(relayouts.calls, 5);
    EXPECT_EQ(note->GetMPR(), 1);
}

TEST(TextNote, KeepsShadowAndTextInTheListShadowFirst) {
    Relayouts relayouts;
    OwnedFont font = TestFont(-12);
    RecordingDisplayList list;
    auto note = MakeNote(relayouts, font);

    ASSERT_TRUE(note->Attach(list.Holder()));
    ASSERT_EQ(list.Calls().size(), 2u);
    iNOTE* shadow = note->ShadowEntity();
    iNOTE* text = note->TextEntity();
    EXPECT_EQ(list.Calls()[0].added, shadow);
    EXPECT_EQ(list.Calls()[1].added, text);
    EXPECT_EQ(list.Calls()[0].removed, nullptr);
    EXPECT_EQ(shadow->GetColor(), 0u);
    EXPECT_EQ(text->GetColor(), kYellow);
    EXPECT_TRUE(text->IsTransparent() && shadow->IsTransparent());
    EXPECT_EQ(std::u16string(AsU16(text->GetText())), u"Zoom: ");
    EXPECT_EQ(std::u16string(AsU16(shadow->GetText())), u"Zoom: ");

    // A change replaces both, shadow first, each in the old one's place.
    list.ClearCalls();
    note->SetValue(u"2.0");
    ASSERT_EQ(list.Calls().size(), 2u);
    EXPECT_EQ(list.Calls()[0].removed, shadow);
    EXPECT_EQ(list.Calls()[0].added, note->ShadowEntity());
    EXPECT_EQ(list.Calls()[1].removed, text);
    EXPECT_EQ(list.Calls()[1].added, note->TextEntity());
    EXPECT_EQ(std::u16string(AsU16(note->TextEntity()->GetText())), u"Zoom: 2.0");

    // Colour goes to the text only; the same holder again changes nothing.
    list.ClearCalls();
    note->SetColor(0x00FF00);
    EXPECT_EQ(note->TextEntity()->GetColor(), 0x00FF00u);
    EXPECT_EQ(note->ShadowEntity()->GetColor(), 0u);
    EXPECT_TRUE(note->Attach(list.Holder()));
    EXPECT_TRUE(list.Calls().empty());

    // Detaching hands the text back first, then the shadow.
    shadow = note->ShadowEntity();
    text = note->TextEntity();
    EXPECT_TRUE(note->Attach(nullptr));
    ASSERT_EQ(list.Calls().size(), 2u);
    EXPECT_EQ(list.Calls()[0].removed, text);
    EXPECT_EQ(list.Calls()[1].removed, shadow);
    EXPECT_EQ(note->TextEntity(), nullptr);
    EXPECT_TRUE(list.Entities().empty());

    // Detached, changes make no list calls; a destroyed attached note hands both back.
    list.ClearCalls();
    note->SetDescriptor(u"WW").SetValue(u"400");
    EXPECT_TRUE(list.Calls().empty());
    ASSERT_TRUE(note->Attach(list.Holder()));
    note.reset();
    ASSERT_EQ(list.Calls().size(), 4u);
    EXPECT_EQ(list.Calls()[2].removed, list.Calls()[1].added);
    EXPECT_EQ(list.Calls()[3].removed, list.Calls()[0].added);
    EXPECT_TRUE(list.Entities().empty());
}

TEST(TextNote, AnEmptyNoteIsNeverShown) {
    Relayouts relayouts;
    OwnedFont font = TestFont(-12);
    RecordingDisplayList list;
    auto note = MakeNote(relayouts, font, nullptr, u": ");
    ASSERT_TRUE(note->Attach(list.Holder()));
    EXPECT_TRUE(note->IsEmpty());
    EXPECT_FALSE(note->TextEntity()->IsShown());
    EXPECT_FALSE(note->ShadowEntity()->IsShown());
    note->SetValue(u"1");
    EXPECT_TRUE(note->TextEntity()->IsShown() && note->ShadowEntity()->IsShown());
    note->SetVisible(false);
    EXPECT_FALSE(note->TextEntity()->IsShown() || note->ShadowEntity()->IsShown());
    EXPECT_FALSE(note->IsVisible());
}

TEST(TextNote, MovingMovesBothEntities) {
    Relayouts relayouts;
    OwnedFont font = TestFont(-12);
    RecordingDisplayList list;
    auto note = MakeNote(relayouts, font);
    ASSERT_TRUE(note->Attach(list.Holder()));
    const int textX = note->TextEntity()->GetOffsetX();
    const int shadowY = note->ShadowEntity()->GetOffsetY();
    ASSERT_TRUE(note->MoveTo(30, -7));
    EXPECT_EQ(note->AnchorX(), 30);
    EXPECT_EQ(note->AnchorY(), -7);
    EXPECT_EQ(note->TextEntity()->GetOffsetX(), textX + 30);
    EXPECT_EQ(note->ShadowEntity()->GetOffsetY(), shadowY - 7);
}

// A refused replacement in one of the text setters: the exception names the setter, the new
// text stays, the refused entity is gone (ASan), the accepted ones stay current, no callback.
TEST(TextNote, RefusedReplacementRaisesAndKeepsTheCurrentEntities) {
    using Setter = void (*)(TanVisualTextObjectNote&);
    struct Case {
        Setter set;
        const char* message;
        int refuseFrom; // 1: the shadow, 2: the text
    };
    const Case cases[] = {
        {[](TanVisualTextObjectNote& n) { n.SetDescriptor(u"PS"); },
         "TanVisualTextObjectNote::I_VNoteSetDescriptor(...) error", 1},
        {[](TanVisualTextObjectNote& n) { n.SetDelimiter(u" = "); },
         "TanVisualTextObjectNote::I_VNoteSetDelimiter(...) error", 2},
        {[](TanVisualTextObjectNote& n) { n.SetValue(u"9"); },
         "TanVisualTextObjectNote::I_VNoteSetValue(...) error", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Relayouts relayouts;
        OwnedFont font = TestFont(-12);
        RecordingDisplayList list;
        auto note = MakeNote(relayouts, font);
        ASSERT_TRUE(note->Attach(list.Holder()));
        iNOTE* shadow = note->ShadowEntity();
        iNOTE* text = note->TextEntity();
        list.ClearCalls();
        list.RefuseFrom(c.refuseFrom);
        try {
            c.set(*note);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(relayouts.calls, 0);
        EXPECT_EQ(list.Calls().size(), static_cast<std::size_t>(c.refuseFrom));
        EXPECT_NE(note->Text(), u"Zoom: ");
        EXPECT_EQ(note->TextEntity(), text);
        if (c.refuseFrom == 1)
            EXPECT_EQ(note->ShadowEntity(), shadow);
        else
            EXPECT_TRUE(list.Holds(note->ShadowEntity()) && note->ShadowEntity() != shadow);
        EXPECT_TRUE(list.Holds(note->TextEntity()));
    }
}

TEST(TextNote, BoolOperationsReportFailureWithoutRaising) {
    Relayouts relayouts;
    OwnedFont font = TestFont(-12);
    OwnedFont other = TestFont(-14);
    {
        // A list refusing the shadow: the text entity is not even made.
        RecordingDisplayList list;
        list.RefuseFrom(1);
        auto note = MakeNote(relayouts, font);
        EXPECT_FALSE(note->Attach(list.Holder()));
        EXPECT_EQ(list.Calls().size(), 1u);
        EXPECT_EQ(note->ShadowEntity(), nullptr);
        EXPECT_FALSE(note->SetAll(1, other.Location(), true, u"a", u"b", u"c"));
        EXPECT_EQ(note->Text(), u"abc");
        EXPECT_FALSE(note->SetEntry(0, u"d", u"e", false));
        EXPECT_EQ(note->Text(), u"dbe");
        EXPECT_FALSE(note->IsVisible());
    }
    {
        // A host whose list pointer is null refuses as well.
        ORN_image::iDISPLAY_LIST* none = nullptr;
        auto note = MakeNote(relayouts, font);
        EXPECT_FALSE(note->Attach(&none));
        EXPECT_THROW(note->SetValue(u"x"), std::runtime_error);
    }
}

// A setter that changes what a note shows measures the note and makes its two display notes
// anew. When the measurement fails, or a display note cannot be made, the setter fails: the
// single setters raise (and call no relayout), SetEntry and SetAll give false; the note keeps
// its last size, and the list gets only the display notes made before the failure.
TEST(TextNote, MeasuringAndCreationFailuresFailTheSetters) {
    VUVEZA_NEED_FAULTS();
    OwnedFont font = TestFont(-12);
    OwnedFont other = TestFont(-16);
    const struct {
        const char* name;
        std::function<bool(TanVisualTextObjectNote&)> set;
        const char* raises; // the message of a setter that raises
    } setters[] = {
        {"SetDescriptor",
         [](TanVisualTextObjectNote& note) {
             note.SetDescriptor(u"Longer descriptor");
             return true;
         },
         "TanVisualTextObjectNote::I_VNoteSetDescriptor(...) error"},
        {"SetValue",
         [](TanVisualTextObjectNote& note) {
             note.SetValue(u"value");
             return true;
         },
         "TanVisualTextObjectNote::I_VNoteSetValue(...) error"},
        {"SetFont",
         [&](TanVisualTextObjectNote& note) {
             note.SetFont(other.Location());
             return true;
         },
         "TanVisualTextObjectNote::I_VNoteSetFont(...) error"},
        {"SetEntry",
         [](TanVisualTextObjectNote& note) { return note.SetEntry(0, u"x", u"y", true); }, nullptr},
        {"SetAll",
         [&](TanVisualTextObjectNote& note) {
             return note.SetAll(kYellow, other.Location(), true, u"D", u": ", u"v");
         },
         nullptr},
    };
    for (const auto& setter : setters) {
        SCOPED_TRACE(setter.name);
        Relayouts relayouts;
        std::optional<RecordingDisplayList> list; // outlives the note, as a host's list must
        std::unique_ptr<TanVisualTextObjectNote> note;
        int width = 0;
        bool succeeded = false;
        std::optional<std::string> raised;
        const auto attachedNote = [&] {
            note.reset();
            list.emplace();
            note = MakeNote(relayouts, font);
            ASSERT_TRUE(note->Attach(list->Holder()));
            width = note->GetWidth();
            list->ClearCalls();
            relayouts.calls = 0;
        };
        const auto set = [&] {
            succeeded = false;
            raised = RaisedBy([&] { succeeded = setter.set(*note); });
            succeeded = succeeded && !raised;
        };
        // The note measures first (call 1); both display notes measure too, without failing it.
        const auto failedWhereMeasured = [&](const InjectedFault& fault) {
            EXPECT_EQ(succeeded, !fault.Failed(1));
            EXPECT_STREQ(raised ? raised->c_str() : nullptr, succeeded ? nullptr : setter.raises);
            EXPECT_EQ(note->GetWidth() == width, !succeeded)
                << "a failed measurement keeps the size";
            EXPECT_EQ(list->Calls().size(), succeeded ? 2u : 0u);
            EXPECT_EQ(relayouts.calls, raised ? 0 : 1);
        };
        WalkFaults(vuveza::fault::Site::TextMeasure,
                   {.prepare = attachedNote, .body = set, .check = failedWhereMeasured});
        // The shadow is made first (call 1), then the text; a new one replaces its old one.
        const auto failedWhereCreated = [&](const InjectedFault& fault) {
            EXPECT_EQ(succeeded, !fault.reached);
            EXPECT_STREQ(raised ? raised->c_str() : nullptr, succeeded ? nullptr : setter.raises);
            EXPECT_EQ(list->Calls().size(), fault.Failed(1) ? 0u : fault.Failed(2) ? 1u : 2u);
            EXPECT_EQ(list->Entities().size(), 2u);
            EXPECT_EQ(relayouts.calls, raised ? 0 : 1);
        };
        WalkFaults(vuveza::fault::Site::NoteCreate,
                   {.prepare = attachedNote, .body = set, .check = failedWhereCreated});
    }
}

} // namespace
} // namespace vuveza::test
