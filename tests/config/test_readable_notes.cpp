// The keys that make notes readable, through the Info object and the recording display list:
// HideWhenEmpty, Decimals and Suffix of an entry, and the shadow style of General.
#include "ConfigurationFixture.h"
#include "vuveza/test/GdiCanvas.h"
#include "vuveza/test/RecordingDisplayList.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

namespace vuveza::test {
namespace {

using ORN_image::iNOTE;
using Pixels = std::set<std::pair<int, int>>;

// The list's display note of one text in one colour: the component hands only notes to it.
iNOTE* EntityOf(const RecordingDisplayList& list, const std::u16string& text, COLORREF color) {
    for (ORN_image::iDISPLAY_ENTITY* entity : list.Entities()) {
        auto* note = static_cast<iNOTE*>(entity);
        if (AsU16(note->GetText()) == text && note->GetColor() == color)
            return note;
    }
    return nullptr;
}

// The pixels a note changes on a grey canvas, drawn in black so anti-aliased edges of any two
// notes round alike.
Pixels InkOf(iNOTE& note) {
    const COLORREF fill = RGB(128, 128, 128);
    Canvas canvas(120, 60, fill);
    const COLORREF color = note.GetColor();
    note.SetColor(0);
    EXPECT_TRUE(note.DrawClipped(canvas.dc(), RECT{0, 0, 120, 60}, 0));
    note.SetColor(color);
    Pixels changed;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.At(x, y) != fill)
                changed.insert({x, y});
    return changed;
}

Pixels Moved(const Pixels& pixels, int dx, int dy) {
    Pixels moved;
    for (const auto& [x, y] : pixels)
        moved.insert({x + dx, y + dy});
    return moved;
}

Pixels Halo(const Pixels& pixels) {
    Pixels halo;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                halo.merge(Moved(pixels, dx, dy));
    return halo;
}

// The ink of the name's text and shadow display notes (and their widths), as an Info object
// initialised with the configuration `ini` for `image` hands them to a recording display list.
struct NameInk {
    Pixels text, shadow;
    int textWidth = 0, shadowWidth = 0;
};
NameInk DrawnName(ORN_image_com::IVisualDicomInfoEx1& info, const std::string& ini, void* image) {
    NameInk ink;
    EXPECT_EQ(info.Initialize(10, 10, 620, 460, ini.c_str(), image), TRUE);
    RecordingDisplayList list;
    EXPECT_TRUE(info.Attach(list.Holder()));
    iNOTE* text = EntityOf(list, u"DOE JOHN", 0xFFFFFF);
    iNOTE* shadow = EntityOf(list, u"DOE JOHN", 0);
    EXPECT_NE(text, nullptr);
    EXPECT_NE(shadow, nullptr);
    if (text != nullptr && shadow != nullptr)
        ink = {InkOf(*text), InkOf(*shadow), text->GetWidth(), shadow->GetWidth()};
    EXPECT_FALSE(ink.text.empty());
    info.Uninitialize(); // the notes go back to the list before it goes
    return ink;
}

// The drop shadow is the text one pixel right and below; the outline is the text at the eight
// offsets around it, and the outlined note's text stands one pixel further in from its corner.
// A style that is neither, or not in quotes, keeps the drop shadow.
TEST_F(Configuration, ShadowStyleDropsAShadowOrOutlinesTheText) {
    const struct {
        const char* line;
        bool outline;
    } cases[] = {
        {"", false},
        {"ShadowStyle=\"drop\"", false},
        {"ShadowStyle=\"outline\"", true},
        {"ShadowStyle=\"halo\"", false},
        {"ShadowStyle=outline", false},
        {"ShadowStyle=\"\"", false},
    };
    Pixels dropText;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string ini =
            Ini(std::string("[General]\nFontName=\"Arial\"\nMaxFontHeight=16\n") + c.line +
                "\n[N]\nTag=0x00100010\nLocation=\"TLC\"\n");
        const NameInk ink = DrawnName(*info.get(), ini, data.Get());
        EXPECT_EQ(ink.shadow, c.outline ? Halo(ink.text) : Moved(ink.text, 1, 1));
        if (dropText.empty())
            dropText = ink.text;
        EXPECT_EQ(ink.text, c.outline ? Moved(dropText, 1, 1) : dropText);
    }
}

// Whether pixels fill their bounding box whole.
bool IsFilledRectangle(const Pixels& pixels) {
    if (pixels.empty())
        return false;
    int left = pixels.begin()->first, right = left, top = pixels.begin()->second, bottom = top;
    for (const auto& [x, y] : pixels) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return pixels.size() == static_cast<std::size_t>(right - left + 1) * (bottom - top + 1);
}

// The box behind the text is a filled rectangle over the text and its halo. BurnedInShadowStyle
// takes the place of ShadowStyle only where Burned In Annotation (0028,0301) reads "YES",
// trimmed, in capitals.
TEST_F(Configuration, BurnedInShadowStyleBoxesTheNotesOfImagesWithBurnedInText) {
    enum Shape { Drop, Outline, Box };
    const struct {
        const char* keys;
        const char* burnedIn; // null: no element
        Shape shape;
    } cases[] = {
        {"BurnedInShadowStyle=\"box\"", "YES", Box},
        {"BurnedInShadowStyle=\"box\"", "YES ", Box},
        {"BurnedInShadowStyle=\"box\"", "NO", Drop},
        {"BurnedInShadowStyle=\"box\"", "yes", Drop},
        {"BurnedInShadowStyle=\"box\"", nullptr, Drop},
        {"BurnedInShadowStyle=\"box\"\nShadowStyle=\"outline\"", "NO", Outline},
        {"BurnedInShadowStyle=\"outline\"", "YES", Outline},
        {"BurnedInShadowStyle=\"boxed\"", "YES", Drop},
        {"", "YES", Drop},
        {"ShadowStyle=\"box\"", nullptr, Box},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << " / " << (c.burnedIn ? c.burnedIn : "none"));
        TestDataSet image;
        image.Set(0x00100010, "PN", "DOE^JOHN");
        if (c.burnedIn != nullptr)
            image.Set(0x00280301, "CS", c.burnedIn);
        const std::string ini =
            Ini(std::string("[General]\nFontName=\"Arial\"\nMaxFontHeight=16\n") + c.keys +
                "\n[N]\nTag=0x00100010\nLocation=\"TLC\"\n");
        const NameInk ink = DrawnName(*info.get(), ini, image.Get());
        switch (c.shape) {
        case Drop:
            EXPECT_EQ(ink.shadow, Moved(ink.text, 1, 1));
            break;
        case Outline:
            EXPECT_EQ(ink.shadow, Halo(ink.text));
            break;
        case Box:
            EXPECT_TRUE(IsFilledRectangle(ink.shadow));
            EXPECT_TRUE(std::includes(ink.shadow.begin(), ink.shadow.end(), ink.text.begin(),
                                      ink.text.end()));
            EXPECT_GT(ink.shadow.size(), Halo(ink.text).size());
            EXPECT_EQ(ink.shadowWidth, ink.textWidth + 2);
            break;
        }
    }
}

// The fit test sees an outlined note one pixel larger on each side: on the test face "DOE JOHN"
// at height 10 is 40 pixels wide, 42 with its outline.
TEST_F(Configuration, TheFitLeavesRoomForTheOutline) {
    VUVEZA_REQUIRE_TEST_FACE();
    const struct {
        const char* style;
        int width;
        bool visible;
    } cases[] = {
        {"drop", 40, true},     {"drop", 39, false}, {"outline", 42, true},
        {"outline", 41, false}, {"box", 42, true},   {"box", 41, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " at " << c.width);
        ASSERT_TRUE(Initialize(Ini(std::string("[General]\nFontName=\"VUVEZA Test Box\"\n"
                                               "MinFontHeight=10\nMaxFontHeight=10\n"
                                               "SpaceBetweenColumns=0\nSpaceBetweenRows=0\n"
                                               "ShadowStyle=\"") +
                                   c.style + "\"\n[N]\nTag=0x00100010\nLocation=\"TLC\"\n"),
                               c.width, 480));
        EXPECT_EQ(info->IsVisible(), c.visible ? TRUE : FALSE);
    }
}

using Texts = std::vector<std::u16string>;

// Three entries in one corner, the middle one without a value: hidden, it takes no line and the
// stack closes up, in every corner (the bottom-left one above the viewer's notes); shown, it is
// its descriptor alone. A DefaultValue, or a present value, is never hidden.
TEST_F(Configuration, HideWhenEmptyClosesTheStackInEveryCorner) {
    const struct {
        const char* middle;
        Texts shown;
    } cases[] = {
        {"Tag=0x00080022\nDescriptor=\"Acq: \"\nHideWhenEmpty=1", {u"ID: 12345", u"DOE JOHN"}},
        {"Tag=0x00080022\nDescriptor=\"Acq: \"", {u"ID: 12345", u"Acq: ", u"DOE JOHN"}},
        {"Tag=0x00080022\nDescriptor=\"Acq: \"\nHideWhenEmpty=0",
         {u"ID: 12345", u"Acq: ", u"DOE JOHN"}},
        {"Tag=0x00080022\nDescriptor=\"Acq: \"\nDefaultValue=\"-\"\nHideWhenEmpty=1",
         {u"ID: 12345", u"Acq: -", u"DOE JOHN"}},
        {"NumberOfTags=2\nTag0=0x00080022\nTag1=0x00080030\nHideWhenEmpty=1",
         {u"ID: 12345", u"DOE JOHN"}}, // a date that formats to nothing is no value either
        {"Tag=0x00100020\nDescriptor=\"Again: \"\nHideWhenEmpty=1",
         {u"ID: 12345", u"Again: 12345", u"DOE JOHN"}},
        {"Tag=0\nHideWhenEmpty=1", {u"ID: 12345", u"DOE JOHN"}},
    };
    data.Set(0x00080030, "DA", "2004");
    for (const char* corner : {"TLC", "TRC", "BLC", "BRC"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << corner << ": " << c.middle);
            const std::string location = std::string("Location=\"") + corner + "\"\n";
            ASSERT_TRUE(
                Initialize(Ini("[A]\nTag=0x00100020\nDescriptor=\"ID: \"\n" + location + "[B]\n" +
                               c.middle + "\n" + location + "[C]\nTag=0x00100010\n" + location)));
            EXPECT_EQ(Corner(corner), c.shown);
        }
    }
}

// The parts of one line: an empty part adds nothing, and when the line's first part is empty
// the next part begins the line, without the blanks that set it off from the first.
TEST_F(Configuration, HideWhenEmptyInTheLinesOfSamePosition) {
    const struct {
        const char* first;
        const char* second;
        Texts shown;
    } cases[] = {
        {"Tag=0x00100020\nDescriptor=\"ID: \"",
         "Tag=0x00080022\nDescriptor=\"  Acq: \"\nHideWhenEmpty=1",
         {u"DOE JOHN", u"ID: 12345"}},
        {"Tag=0x00100020\nDescriptor=\"ID: \"",
         "Tag=0x00080022\nDescriptor=\"  Acq: \"",
         {u"DOE JOHN", u"ID: 12345  Acq: "}},
        {"Tag=0x00080022\nDescriptor=\"Acq: \"\nHideWhenEmpty=1",
         "Tag=0x00100020\nDescriptor=\"  ID: \"",
         {u"DOE JOHN", u"ID: 12345"}},
        {"Tag=0x00080022\nDescriptor=\"Acq: \"\nHideWhenEmpty=1",
         "Tag=0x00080021\nDescriptor=\"  Se: \"\nHideWhenEmpty=1",
         {u"DOE JOHN"}},
        {"Tag=0x00080022\nDescriptor=\"Acq: \"",
         "Tag=0x00080021\nDescriptor=\"  Se: \"\nHideWhenEmpty=1",
         {u"DOE JOHN", u"Acq: "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
        ASSERT_TRUE(Initialize(Ini(std::string("[Name]\nTag=0x00100010\nLocation=\"TLC\"\n[A]\n") +
                                   c.first + "\nLocation=\"TLC\"\n[B]\n" + c.second +
                                   "\nLocation=\"TLC\"\nSamePosition=1\n[After]\nTag=0x00100010\n"
                                   "Location=\"TRC\"\nSamePosition=1\n")));
        EXPECT_EQ(TopLeft(), c.shown);
        EXPECT_EQ(Corner("TRC"), Texts{u"DOE JOHN"});
    }
    // Even the first entry of a corner may be an empty first part.
    ASSERT_TRUE(Initialize(Ini("[A]\nTag=0x00080022\nLocation=\"BRC\"\nHideWhenEmpty=1\n"
                               "[B]\nTag=0x00100010\nDescriptor=\" \"\nLocation=\"BRC\"\n"
                               "SamePosition=1\n")));
    EXPECT_EQ(Corner("BRC"), Texts{u"DOE JOHN"});
}

struct ValueCase {
    const char* vr;
    std::string stored;
    const char* keys;
    std::u16string shown;
};

// Decimals round the numbers of a value from the data set, each value of a list; a text that is
// no number, or a number beyond reason, stays as it is; a Decimals key that is not 0 to 6 is
// ignored. The suffix follows a value from the data set, never the DefaultValue.
TEST_F(Configuration, DecimalsAndSuffixMakeValuesReadable) {
    const std::string fourHundredDigits(400, '7');
    const ValueCase cases[] = {
        {"DS", "5.000000", "Decimals=1", u"ST: 5.0"},
        {"DS", "126.000000017126 ", "Decimals=1", u"ST: 126.0"},
        {"DS", "-0.04", "Decimals=1", u"ST: 0.0"},
        {"DS", "+125.0", "Decimals=0", u"ST: 125"},
        {"DS", "1\\2.5", "Decimals=1", u"ST: 1.0\\2.5"},
        {"DS", "2.675", "Decimals=2", u"ST: 2.68"},
        {"IS", "512", "Decimals=1", u"ST: 512.0"},
        {"LO", "HEAD", "Decimals=1", u"ST: HEAD"},
        {"DS", fourHundredDigits, "Decimals=1", u"ST: " + std::u16string(400, u'7')},
        {"DS", "1e10000", "Decimals=1", u"ST: 1e10000"},
        {"DS", "5.000000", "Decimals=7", u"ST: 5.000000"},
        {"DS", "5.000000", "Decimals=-1", u"ST: 5.000000"},
        {"DS", "5.000000", "Decimals=one", u"ST: 5.000000"},
        {"DS", "5.000000", "Decimals=", u"ST: 5.000000"},
        {"DS", "5.000000", "Decimals=0x2", u"ST: 5.00"},
        {"DS", "5.000000", "", u"ST: 5.000000"},
        {"DS", "5.000000", "Decimals=1\nSuffix=\" mm\"", u"ST: 5.0 mm"},
        {"DS", "1\\2", "Suffix=\" mm\"", u"ST: 1\\2 mm"},
        {"LO", "HEAD", "Suffix=\" mm\"", u"ST: HEAD mm"},
        {"DS", "5", "Suffix=\"\"", u"ST: 5"},
        {"DS", "5", "Suffix=(mm)", u"ST: 5mm"}, // unquoted: its first and last character go
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.vr << " " << c.stored.substr(0, 40) << " / " << c.keys);
        data.Set(0x00180050, c.vr, c.stored);
        ASSERT_TRUE(Initialize(Ini(std::string("[ST]\nTag=0x00180050\nDescriptor=\"ST: \"\n") +
                                   c.keys + "\nLocation=\"BRC\"\n")));
        EXPECT_EQ(Corner("BRC"), Texts{c.shown});
    }
    // The DefaultValue is shown as written: no rounding, no suffix.
    ASSERT_TRUE(Initialize(Ini("[ST]\nTag=0x00180088\nDescriptor=\"SP: \"\nDefaultValue=\"1.25\"\n"
                               "Decimals=0\nSuffix=\" mm\"\nLocation=\"BRC\"\n")));
    EXPECT_EQ(Corner("BRC"), Texts{u"SP: 1.25"});
}

// Run by the ctest entry UserLocale.GermanConfiguration, which makes the user German.
TEST_F(Configuration, GermanUserReadsDecimalsWithADecimalComma) {
    if (std::getenv("VUVEZA_EXPECT_GERMAN_USER") == nullptr)
        GTEST_SKIP() << "run through the ctest entry UserLocale.GermanConfiguration";
    data.Set(0x00180050, "DS", "5.000000\\-0.25");
    ASSERT_TRUE(Initialize(Ini("[ST]\nTag=0x00180050\nDecimals=1\nSuffix=\" mm\"\n"
                               "Location=\"BRC\"\n")));
    EXPECT_EQ(Corner("BRC"), Texts{u"5,0\\-0,3 mm"});
}

// Without HideWhenEmpty, Decimals and Suffix a number shows as written (its sign and zeros kept),
// a descriptor keeps its blanks, and an entry without a value shows its descriptor; the other
// tests of this program hold the rest of such notes.
TEST_F(Configuration, WithoutTheKeysValuesShowAsWrittenAndEmptyEntriesShow) {
    data.Set(0x00180050, "DS", " +5.000000 ").Set(0x00201041, "DS", "-0.0");
    ASSERT_TRUE(Initialize(Ini("[A]\nTag=0x00180050\nDescriptor=\"ST: \"\nLocation=\"BRC\"\n"
                               "[B]\nTag=0x00201041\nDescriptor=\"  SL: \"\nLocation=\"BRC\"\n"
                               "SamePosition=1\n[C]\nTag=0x00080022\nDescriptor=\"Acq: \"\n"
                               "Location=\"BRC\"\n")));
    EXPECT_EQ(Corner("BRC"), (Texts{u"ST: +5.000000  SL: -0.0", u"Acq: "}));
}

} // namespace
} // namespace vuveza::test
