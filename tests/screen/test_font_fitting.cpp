// Font fitting: the worked examples on the deterministic face, step by step; bounded work for
// any limits; and what remains when a font cannot be created or a note cannot be measured.
#include "ScreenTestSupport.h"

#include "overlay/FontFitting.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vuveza::test {
namespace {

using vuveza::overlay::FitToRect;
using vuveza::overlay::SetMaxFontHeight;
using vuveza::overlay::SetMinFontHeight;

enum class Action { Fit, SetMin, SetMax };

// A 640 x 480 screen with 10 % spaces: a row of stacks fits while it is at most 576 wide.
// At height h each unit is (h + 1) / 2 wide, so a top-left note of 65 units fits at 16 (520)
// and not at 17 (585).
struct Fitting {
    Fitting(LONG start, int topLeftUnits, int bottomRightUnits, int width = 640, int height = 480,
            int topLeftNotes = 1, const char* face = kTestFace)
        : font(FaceFont(face, start)),
          screen(0, 0, width, height, 3, 10, 10, true, 0xFFFFFF, font.Location(), nullptr),
          recording(screen) {
        for (int i = 0; topLeftUnits > 0 && i < topLeftNotes; ++i)
            screen.TopLeft->AddNote(-1).SetDescriptor(Repeat(u'x', topLeftUnits).c_str());
        if (bottomRightUnits > 0)
            screen.BottomRight->AddNote(-1).SetDescriptor(Repeat(u'y', bottomRightUnits).c_str());
        screen.SetRect(0, 0, width, height);
    }
    LONG Height() const { return HeightOf(screen.GetFont()); }

    OwnedFont font;
    Screen screen;
    RecordingScreen recording;
};

TEST(FontFitting, WorkedExamples) {
    VUVEZA_NEED_TEST_FACE();
    struct Case {
        const char* name;
        int topLeftUnits;
        int bottomRightUnits;
        LONG start;
        int minHeight, maxHeight;
        Action action;
        int argument;
        std::vector<LONG> steps;
        bool visible;
    };
    const Case cases[] = {
        {"shrinks from -20 to the first height that fits",
         65,
         3,
         -20,
         8,
         20,
         Action::Fit,
         0,
         {-19, -18, -17, -16},
         true},
        {"grows from -12, finds -17 too large and goes back",
         65,
         3,
         -12,
         8,
         20,
         Action::Fit,
         0,
         {-13, -14, -15, -16, -17, -16},
         true},
        {"a new maximum below a fitting height shrinks one step",
         10,
         3,
         -20,
         8,
         20,
         Action::SetMax,
         12,
         {-19},
         true},
        {"a new minimum above the maximum changes nothing",
         10,
         3,
         -20,
         8,
         20,
         Action::SetMin,
         25,
         {},
         true},
        {"the default height 0 shrinks to -1", 80, 0, 0, 1, 20, Action::Fit, 0, {-1}, true},
        {"-1 is below a minimum of 2, so 0 stays", 80, 0, 0, 2, 20, Action::Fit, 0, {}, false},
        {"the default height 0 grows through +1, +2",
         300,
         0,
         0,
         8,
         20,
         Action::SetMin,
         3,
         {1, 2, 3, 2},
         true},
        {"nothing fits at the minimum: stops there hidden",
         200,
         0,
         -20,
         8,
         20,
         Action::Fit,
         0,
         {-19, -18, -17, -16, -15, -14, -13, -12, -11, -10, -9, -8},
         false},
        {"no top-left notes: grows to the maximum whatever the fit",
         0,
         200,
         -16,
         8,
         20,
         Action::Fit,
         0,
         {-17, -18, -19, -20},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fitting fitting(c.start, c.topLeftUnits, c.bottomRightUnits);
        int minHeight = c.minHeight;
        int maxHeight = c.maxHeight;
        switch (c.action) {
        case Action::Fit:
            EXPECT_TRUE(FitToRect(fitting.recording, minHeight, maxHeight, 0, 0, 640, 480));
            break;
        case Action::SetMin:
            SetMinFontHeight(fitting.recording, minHeight, maxHeight, c.argument);
            EXPECT_EQ(minHeight, c.argument);
            break;
        case Action::SetMax:
            SetMaxFontHeight(fitting.recording, minHeight, maxHeight, c.argument);
            EXPECT_EQ(maxHeight, c.argument);
            break;
        }
        EXPECT_EQ(fitting.recording.heights, c.steps);
        EXPECT_EQ(fitting.Height(), c.steps.empty() ? c.start : c.steps.back());
        EXPECT_EQ(fitting.screen.IsVisible(), c.visible);
    }
}

// Limits that would make single steps run for hours or for ever: each ends after a bounded
// number of fonts, with the height single steps would reach where that is known.
TEST(FontFitting, EveryLimitEndsInBoundedWork) {
    struct Case {
        const char* name;
        int topLeftUnits, bottomRightUnits;
        int width, height;
        LONG start;
        int minHeight, maxHeight;
        LONG final;
        bool visible;
        bool faceOnly; // the result depends on the test face's metrics
        int topLeftNotes = 1;
    };
    const Case cases[] = {
        {"huge maximum, no top-left notes: straight to the limit", 0, 5, 640, 480, -16, 8, INT_MAX,
         -INT_MAX, true, false},
        {"starting at a huge maximum", 65, 3, 640, 480, -100000, 8, 100000, -16, true, true},
        {"starting at the largest height", 65, 3, 640, 480, INT_MIN, 8, INT_MAX, -16, true, true},
        {"negative minimum never reaches 0", 10000, 0, 640, 480, -3, -5, 20, -1, false, true},
        {"minimum of INT_MIN", 10000, 0, 640, 480, 5, INT_MIN, 20, 1, false, true},
        {"crossed limits, shrinking", 65, 3, 640, 480, -20, 30, 10, -20, false, true},
        {"crossed limits, growing", 10, 3, 640, 480, -12, 30, 10, -12, true, true},
        {"no notes at all", 0, 0, 640, 480, -20, INT_MIN, INT_MAX, -1, false, false},
        // A host's inverted rectangle fits nothing: straight to the minimum.
        {"negative width", 65, 3, -640, 480, -20, 8, 20, -8, false, false},
        {"negative height", 65, 3, 640, -480, -20, 8, INT_MAX, -8, false, false},
        // Ten notes of one unit fit while 10 * 2 * (m / 2) + 9 * 3 <= 20000 - 2000.
        {"large rectangle, growing far", 1, 0, 20000, 20000, -20, 8, INT_MAX, -1797, true, true,
         10},
        // 1000 units fit while 1000 * ((m + 1) / 2) <= 20000 - 2000.
        {"large rectangle, shrinking far", 1000, 0, 20000, 20000, -INT_MAX, 8, INT_MAX, -36, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built on a sound rectangle; the fitting gets the case's own.
        Fitting fitting(c.start, c.topLeftUnits, c.bottomRightUnits, std::max(c.width, 640),
                        std::max(c.height, 480), c.topLeftNotes);
        FitToRect(fitting.recording, c.minHeight, c.maxHeight, 0, 0, c.width, c.height);
        EXPECT_LE(fitting.recording.heights.size(), 140u);
        if (c.faceOnly && !TestFacePresent())
            continue;
        EXPECT_EQ(fitting.Height(), c.final);
        EXPECT_EQ(fitting.screen.IsVisible(), c.visible);
    }
}

// With real faces the exact heights are the platform's; the result must still be the largest
// height that fits: it fits, one pixel more does not (unless a limit stopped it).
TEST(FontFitting, RealFacesEndOnTheLargestHeightThatFits) {
    for (const char* face : {"Arial", ""}) {
        for (LONG start : {-40L, -7L}) {
            SCOPED_TRACE(testing::Message() << "face '" << face << "' from " << start);
            Fitting fitting(start, 0, 0, 640, 480, 0, face);
            fitting.screen.TopLeft->AddNote(-1).SetDescriptor(u"Patient: DOE^JOHN^Q^^ 1960-01-01");
            fitting.screen.TopRight->AddNote(-1).SetDescriptor(u"Study: CHEST PA AND LATERAL");
            for (const char16_t* name : {u"Zoom: 100%", u"WC: 40", u"WW: 400"})
                fitting.screen.BottomLeft->AddNote(-1).SetDescriptor(name);
            EXPECT_TRUE(FitToRect(fitting.recording, 6, 40, 0, 0, 640, 480));
            const LONG height = fitting.Height();
            ASSERT_LT(height, 0);
            EXPECT_TRUE(fitting.screen.IsVisible() || height == -6);
            if (height > -40) {
                OwnedFont larger = FaceFont(face, height - 1);
                fitting.screen.SetFont(larger.Location());
                EXPECT_FALSE(fitting.screen.Fits());
            }
        }
    }
}

// A font the fitting cannot create stops it silently; a copy the screen cannot make raises.
// Either way the fitting took the steps a fitting without the fault takes, up to the fault, the
// screen holds the last font it accepted, and the next fitting finishes the job.
TEST(FontFitting, AFontThatCannotBeCreatedStopsFittingSilently) {
    VUVEZA_NEED_FAULTS();
    VUVEZA_NEED_TEST_FACE();
    for (LONG start : {-20L, -12L}) { // shrinking to -16, growing to it
        SCOPED_TRACE(testing::Message() << "from " << start);
        std::optional<Fitting> fitting;
        const auto fresh = [&] { fitting.emplace(start, 65, 3); };
        fresh();
        ASSERT_TRUE(FitToRect(fitting->recording, 8, 20, 0, 0, 640, 480));
        const std::vector<LONG> steps = fitting->recording.heights;

        bool fitted = false;
        std::optional<std::string> raised;
        const auto fit = [&] {
            raised =
                RaisedBy([&] { fitted = FitToRect(fitting->recording, 8, 20, 0, 0, 640, 480); });
        };
        const auto stoppedWithTheLastFontAccepted = [&](const InjectedFault& fault) {
            const std::vector<LONG>& taken = fitting->recording.heights;
            ASSERT_LE(taken.size(), steps.size());
            EXPECT_TRUE(std::equal(taken.begin(), taken.end(), steps.begin()));
            ASSERT_TRUE(!raised || !taken.empty()) << "raised outside the screen: " << *raised;
            const std::size_t accepted = taken.size() - (raised ? 1 : 0);
            EXPECT_EQ(fitting->Height(), accepted > 0 ? taken[accepted - 1] : start);
            if (raised) {
                EXPECT_EQ(*raised, "TanVisualInfoScreenImpl<tA>::I_VInfoScreenSetFont(...) error");
            } else {
                EXPECT_TRUE(fitted);
            }
            if (!fault.reached) {
                EXPECT_EQ(taken, steps);
            }
            EXPECT_TRUE(FitToRect(fitting->recording, 8, 20, 0, 0, 640, 480));
            EXPECT_EQ(fitting->Height(), -16);
            EXPECT_TRUE(fitting->screen.IsVisible());
        };
        WalkFaults(vuveza::fault::Site::FontCreate,
                   {.prepare = fresh, .body = fit, .check = stoppedWithTheLastFontAccepted});
    }
}

TEST(FontFitting, ANoteFailureDuringFittingPassesOutAndLeavesAUsableScreen) {
    VUVEZA_NEED_FAULTS();
    VUVEZA_NEED_TEST_FACE();
    RecordingDisplayList list; // outlives the screen, as a host's list must
    std::optional<Fitting> fitting;
    const auto attachedFitting = [&] {
        fitting.emplace(-20, 65, 3);
        fitting->screen.BottomLeft->AddNote(-1).SetDescriptor(u"Zoom").SetDelimiter(u": ");
        ASSERT_TRUE(fitting->screen.Attach(list.Holder()));
    };
    const auto usableScreen = [&] {
        EXPECT_TRUE(FitToRect(fitting->recording, 8, 20, 0, 0, 640, 480));
        EXPECT_EQ(fitting->Height(), -16);
        EXPECT_TRUE(fitting->screen.IsVisible());
        for (ORN_image::iVISUAL_NOTE_SET* set :
             {fitting->screen.TopLeft, fitting->screen.BottomLeft, fitting->screen.BottomRight})
            EXPECT_EQ(*set->At(0).GetFont(), fitting->screen.GetFont());
        EXPECT_EQ(list.Entities().size(), 6u);
    };

    // The list refuses during the second step: the note's error passes out of the fitting.
    attachedFitting();
    list.RefuseFrom(6 + 3);
    EXPECT_THROW(FitToRect(fitting->recording, 8, 20, 0, 0, 640, 480), std::runtime_error);
    list.RefuseFrom(0);
    usableScreen();

    // A measurement that fails while a lower maximum shrinks the font: the same.
    int maxHeight = 20;
    std::optional<std::string> raised;
    const auto lowerTheMaximum = [&] {
        maxHeight = 20;
        raised = RaisedBy([&] { SetMaxFontHeight(fitting->recording, 8, maxHeight, 10); });
    };
    const auto passedOutAndUsable = [&](const InjectedFault& fault) {
        EXPECT_EQ(maxHeight, 10);
        if (raised) {
            EXPECT_EQ(*raised, "TanVisualTextObjectNote::I_VNoteSetFont(...) error");
        }
        if (!fault.reached || fault.n == 1) {
            EXPECT_EQ(raised.has_value(), fault.reached) << "the first measurement is a note's";
        }
        usableScreen();
    };
    WalkFaults(vuveza::fault::Site::TextMeasure,
               {.prepare =
                    [&] {
                        attachedFitting();
                        ASSERT_TRUE(FitToRect(fitting->recording, 8, 20, 0, 0, 640, 480));
                    },
                .body = lowerTheMaximum,
                .check = passedOutAndUsable});
}

} // namespace
} // namespace vuveza::test
