// The info screen: corner points from the rectangle, the fit test and its gaps, showing and
// hiding, the one font it owns and hands to every note, and attaching the four sets.
#include "ScreenTestSupport.h"

#include "overlay/TanVisualTextObjectNote.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vuveza::test {
namespace {

using ORN_image::iVISUAL_NOTE_SET;
using ORN_image_impl::TanVisualTextObjectNote;

std::unique_ptr<Screen> MakeScreen(const OwnedFont& font, int width = 640, int height = 480,
                                   int spaceX = 10, int spaceY = 10) {
    auto screen = std::make_unique<Screen>(0, 0, width, height, 3, spaceX, spaceY, true, 0xFFFFFF,
                                           font.Location(), nullptr);
    screen->SetRect(0, 0, width, height);
    return screen;
}

const TanVisualTextObjectNote& Concrete(const iVISUAL_NOTE_SET& set, int index) {
    return dynamic_cast<const TanVisualTextObjectNote&>(set.At(index));
}

TEST(InfoScreen, PlacesTheCornerSetsOnTheRectangle) {
    OwnedFont font = TestFont(-12);
    auto screen = MakeScreen(font);
    for (iVISUAL_NOTE_SET* set :
         {screen->TopLeft, screen->TopRight, screen->BottomLeft, screen->BottomRight})
        set->AddNote(-1).SetDescriptor(u"note");
    ASSERT_TRUE(screen->SetRect(10, 20, 640, 480));
    EXPECT_EQ(screen->GetWidth(), 640);
    EXPECT_EQ(screen->GetHeight(), 480);
    const int expected[4][2] = {{10, 20}, {650, 20}, {10, 500}, {650, 500}};
    const iVISUAL_NOTE_SET* sets[4] = {screen->TopLeft, screen->TopRight, screen->BottomLeft,
                                       screen->BottomRight};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sets[i]->GetX(), expected[i][0]);
        EXPECT_EQ(sets[i]->GetY(), expected[i][1]);
        EXPECT_EQ(Concrete(*sets[i], 0).AnchorX(), expected[i][0]);
        EXPECT_EQ(Concrete(*sets[i], 0).AnchorY(), expected[i][1]);
    }
    // Hostile rectangles wrap instead of overflowing.
    EXPECT_TRUE(screen->SetRect(0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF));
}

TEST(InfoScreen, ConstructionChecksTheSpacesAgainstTheRectangle) {
    OwnedFont font = TestFont(-12);
    struct Case {
        int width, height, spaceX, spaceY;
        bool builds;
    };
    const Case cases[] = {
        {10, 480, 10, 10, false},
        {11, 480, 10, 10, true},
        {640, 10, 10, 10, false},
        {640, 11, 10, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        try {
            Screen screen(0, 0, c.width, c.height, 3, c.spaceX, c.spaceY, true, 0, font.Location(),
                          nullptr);
            EXPECT_TRUE(c.builds);
            EXPECT_NE(screen.GetFont(), font.Get()) << "the screen owns a copy";
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(c.builds);
            EXPECT_STREQ(error.what(), "TanVisualInfoScreenImpl<...> incorrect-initialization");
        }
    }
    // Without a font the system's default font of height 0 is made.
    Screen screen(0, 0, 640, 480, 3, 10, 10, true, 0, nullptr, nullptr);
    ASSERT_NE(screen.GetFont(), nullptr);
    EXPECT_EQ(HeightOf(screen.GetFont()), 0);
}

// One note per corner at most, in its own font: {height, units}; height 0 means no note.
struct CornerNote {
    LONG height = 0;
    int units = 1;
};

TEST(InfoScreen, FitTestLeavesTheConfiguredGaps) {
    VUVEZA_NEED_TEST_FACE();
    struct Case {
        const char* name;
        int width, height, spaceX, spaceY;
        CornerNote tl, tr, bl, br;
        bool fits;
    };
    const Case cases[] = {
        // 480 x 10 %: a row gap of 48 leaves 432 for the two stacks of a column.
        {"left column 432", 640, 480, 10, 10, {-216}, {}, {-216}, {}, true},
        {"left column 434", 640, 480, 10, 10, {-216}, {}, {-218}, {}, false},
        {"right column 434", 640, 480, 10, 10, {}, {-218}, {}, {-216}, false},
        // 640 x 10 %: a column gap of 64 leaves 576 for the two stacks of a row.
        {"top row 576", 640, 480, 10, 10, {-2, 300}, {-2, 276}, {}, {}, true},
        {"top row 578", 640, 480, 10, 10, {-2, 578}, {}, {}, {}, false},
        {"bottom row 578", 640, 480, 10, 10, {}, {}, {-2, 300}, {-2, 278}, false},
        // 15 x 10 %: a row gap of 1.
        {"height 15, 14 used", 640, 15, 10, 10, {-8}, {}, {-6}, {}, true},
        {"height 15, 16 used", 640, 15, 10, 10, {-8}, {}, {-8}, {}, false},
        // Four empty sets fit while both spaces are at most 100 percent.
        {"empty, 100 %", 640, 480, 100, 100, {}, {}, {}, {}, true},
        {"empty, 101 % across", 640, 480, 101, 10, {}, {}, {}, {}, false},
        {"empty, 101 % down", 640, 480, 10, 101, {}, {}, {}, {}, false},
    };
    OwnedFont font = TestFont(-12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = MakeScreen(font, c.width, c.height, 5, 5);
        screen->SetSpaceX(c.spaceX);
        screen->SetSpaceY(c.spaceY);
        std::vector<OwnedFont> fonts;
        const std::pair<iVISUAL_NOTE_SET*, CornerNote> notes[] = {{screen->TopLeft, c.tl},
                                                                  {screen->TopRight, c.tr},
                                                                  {screen->BottomLeft, c.bl},
                                                                  {screen->BottomRight, c.br}};
        for (const auto& [set, note] : notes) {
            if (note.height == 0)
                continue;
            fonts.push_back(TestFont(note.height));
            set->AddNote(-1)
                .SetDescriptor(Repeat(u'x', note.units).c_str())
                .SetFont(fonts.back().Location());
        }
        EXPECT_EQ(screen->Fits(), c.fits);
    }
}

TEST(InfoScreen, HidesEverythingWhenCrowdedAndShowsEverythingAgain) {
    OwnedFont font = TestFont(-20);
    auto screen = MakeScreen(font);
    screen->TopLeft->AddNote(-1).SetDescriptor(Repeat(u'x', 40).c_str());
    screen->BottomRight->AddNote(-1).SetDescriptor(u"right");
    screen->BottomRight->AddNote(-1).SetDescriptor(u"hidden by the host");
    screen->BottomRight->At(1).SetVisible(false);
    // A rectangle no wider than the top-left stack cannot fit; one ten times the widest row can.
    const int crowded = screen->TopLeft->GetWidth();
    const int roomy = 10 * (screen->TopLeft->GetWidth() + screen->BottomRight->GetWidth());
    ASSERT_TRUE(screen->SetRect(0, 0, roomy, 480));
    EXPECT_TRUE(screen->IsVisible());

    // Narrowing hides every note; widening shows every note, also the one the host hid.
    EXPECT_TRUE(screen->SetRect(0, 0, crowded, 480));
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_FALSE(screen->BottomRight->IsVisible());
    EXPECT_TRUE(screen->SetRect(0, 0, roomy, 480));
    EXPECT_TRUE(screen->BottomRight->At(1).IsVisible());

    // After the host hid the screen, each of these shows it again when the stacks fit.
    using Operation = void (*)(Screen&, const OwnedFont&, int);
    const Operation operations[] = {
        [](Screen& s, const OwnedFont&, int width) { s.SetRect(0, 0, width, 480); },
        [](Screen& s, const OwnedFont& f, int) { s.SetFont(f.Location()); },
        [](Screen& s, const OwnedFont&, int) { s.SetSpaceX(11); },
        [](Screen& s, const OwnedFont&, int) { s.SetSpaceY(11); },
    };
    for (Operation operation : operations) {
        screen->SetVisible(false);
        EXPECT_FALSE(screen->IsVisible());
        operation(*screen, font, roomy);
        EXPECT_TRUE(screen->IsVisible());
    }
}

TEST(InfoScreen, WithoutTopLeftNotesNothingIsEverHidden) {
    OwnedFont font = TestFont(-20);
    auto screen = MakeScreen(font);
    screen->TopRight->AddNote(-1).SetDescriptor(Repeat(u'x', 100).c_str());
    ASSERT_TRUE(screen->SetRect(0, 0, screen->TopRight->GetWidth(), 480));
    EXPECT_FALSE(screen->Fits());
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_TRUE(screen->TopRight->IsVisible());
}

TEST(InfoScreen, OwnsOneFontAndHandsItToEveryNote) {
    OwnedFont font = TestFont(-12);
    auto screen = MakeScreen(font);
    for (iVISUAL_NOTE_SET* set : {screen->TopLeft, screen->BottomRight})
        for (const char16_t* name : {u"a", u"b"})
            set->AddNote(-1).SetDescriptor(name);
    OwnedFont larger = TestFont(-15);
    screen->SetFont(larger.Location());
    const HFONT owned = screen->GetFont();
    EXPECT_NE(owned, larger.Get());
    EXPECT_EQ(HeightOf(owned), -15);
    for (iVISUAL_NOTE_SET* set : {screen->TopLeft, screen->BottomRight})
        for (int i = 0; i < set->GetCount(); ++i)
            EXPECT_EQ(*set->At(i).GetFont(), owned);

    // The screen's own font handed back: every note must end on the new copy, never on the
    // handle that was deleted.
    HFONT current = screen->GetFont();
    screen->SetFont(&current);
    const HFONT copied = screen->GetFont();
    for (iVISUAL_NOTE_SET* set : {screen->TopLeft, screen->BottomRight})
        for (int i = 0; i < set->GetCount(); ++i)
            EXPECT_EQ(*set->At(i).GetFont(), copied);
    LOGFONTA description{};
    EXPECT_TRUE(vuveza::gdi::ReadFont(*screen->TopLeft->At(0).GetFont(), description));

    // A none handle is ignored; a handle that cannot be copied raises and keeps the font.
    HFONT none = nullptr;
    screen->SetFont(&none);
    screen->SetFont(nullptr);
    EXPECT_EQ(screen->GetFont(), copied);
    HFONT deleted = TestFont(-30).Get(); // deleted at the end of the statement
    try {
        screen->SetFont(&deleted);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "TanVisualInfoScreenImpl<tA>::I_VInfoScreenSetFont(...) error");
    }
    EXPECT_EQ(screen->GetFont(), copied);

    // SetAll: colour, spacing, font and delimiter for every note; an unreadable font keeps
    // the current one.
    EXPECT_TRUE(screen->SetAll(0x0000FF, 7, deleted, u" - "));
    EXPECT_EQ(screen->GetFont(), copied);
    EXPECT_TRUE(screen->SetAll(0x0000FF, 7, font.Get(), u" - "));
    EXPECT_EQ(HeightOf(screen->GetFont()), -12);
    EXPECT_EQ(screen->TopLeft->At(1).GetColor(), 0x0000FFu);
    EXPECT_EQ(std::u16string(screen->BottomRight->At(0).GetDelimiter()), u" - ");
    EXPECT_EQ(screen->TopLeftSet().Spacing(), 7);
}

// A font change that a note's measuring interrupts passes the error out; every note still
// holds a font that is a font, and the next complete change reaches every note and deletes
// the fonts they held. SetAll never raises: a note's failure gives false.
TEST(InfoScreen, AnInterruptedFontChangeLeavesNoNoteWithADeletedFont) {
    VUVEZA_NEED_FAULTS();
    OwnedFont font = TestFont(-12);
    OwnedFont larger = TestFont(-15);
    std::unique_ptr<Screen> screen;
    const auto threeNotes = [&] {
        screen = MakeScreen(font);
        for (iVISUAL_NOTE_SET* set : {screen->TopLeft, screen->TopRight, screen->BottomLeft})
            set->AddNote(-1).SetDescriptor(u"note");
    };
    const auto heldFonts = [&] {
        std::vector<HFONT> held;
        for (iVISUAL_NOTE_SET* set : {screen->TopLeft, screen->TopRight, screen->BottomLeft})
            held.push_back(*set->At(0).GetFont());
        return held;
    };
    const auto everyNoteHoldsAFont = [&] {
        LOGFONTA description{};
        const std::vector<HFONT> held = heldFonts();
        for (HFONT note : held)
            EXPECT_TRUE(vuveza::gdi::ReadFont(note, description));
        screen->SetFont(font.Location());
        for (HFONT note : heldFonts())
            EXPECT_EQ(note, screen->GetFont());
        for (HFONT note : held)
            EXPECT_FALSE(vuveza::gdi::ReadFont(note, description)) << "a retired font stays";
    };

    std::optional<std::string> raised;
    WalkFaults(vuveza::fault::Site::TextMeasure,
               {.prepare = threeNotes,
                .body = [&] { raised = RaisedBy([&] { screen->SetFont(larger.Location()); }); },
                .check =
                    [&](const InjectedFault& fault) {
                        EXPECT_EQ(raised.has_value(), fault.reached);
                        everyNoteHoldsAFont();
                    }});

    bool all = false;
    WalkFaults(vuveza::fault::Site::TextMeasure,
               {.prepare = threeNotes,
                .body = [&] { all = screen->SetAll(0, 3, larger.Get(), nullptr); },
                .check =
                    [&](const InjectedFault& fault) {
                        EXPECT_EQ(all, !fault.reached);
                        everyNoteHoldsAFont();
                    }});
}

TEST(InfoScreen, AttachStopsAtTheFirstSetThatFails) {
    OwnedFont font = TestFont(-12);
    RecordingDisplayList list;
    std::vector<const void*> handedBackOrder; // text, shadow of BR, BL, TR, TL
    {
        auto screen = MakeScreen(font);
        for (iVISUAL_NOTE_SET* set :
             {screen->TopLeft, screen->TopRight, screen->BottomLeft, screen->BottomRight})
            set->AddNote(-1).SetDescriptor(u"note");
        list.RefuseFrom(3); // the top-right shadow
        EXPECT_FALSE(screen->Attach(list.Holder()));
        EXPECT_EQ(list.Calls().size(), 3u);
        EXPECT_FALSE(Concrete(*screen->BottomLeft, 0).IsAttached());
        EXPECT_TRUE(Concrete(*screen->TopLeft, 0).IsAttached());

        list.RefuseFrom(0);
        ASSERT_TRUE(screen->Attach(nullptr));
        ASSERT_TRUE(screen->Attach(list.Holder()));
        EXPECT_EQ(list.Entities().size(), 8u);
        for (iVISUAL_NOTE_SET* set :
             {screen->BottomRight, screen->BottomLeft, screen->TopRight, screen->TopLeft}) {
            handedBackOrder.push_back(Concrete(*set, 0).TextEntity());
            handedBackOrder.push_back(Concrete(*set, 0).ShadowEntity());
        }
        list.ClearCalls();
    }
    // Destruction hands back bottom-right first and top-left last, text before shadow.
    ASSERT_EQ(list.Calls().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(list.Calls()[i].removed, handedBackOrder[i]) << i;
    EXPECT_TRUE(list.Entities().empty());
}

} // namespace
} // namespace vuveza::test
