// The keys that make notes readable, through the Info object and the recording display list:
// the shadow style of General.
#include "ConfigurationFixture.h"
#include "support/GdiCanvas.h"
#include "support/RecordingDisplayList.h"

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
        ASSERT_EQ(info->Initialize(10, 10, 620, 460, ini.c_str(), data.Get()), TRUE);
        RecordingDisplayList list;
        ASSERT_TRUE(info->Attach(list.Holder()));
        iNOTE* text = EntityOf(list, u"DOE JOHN", 0xFFFFFF);
        iNOTE* shadow = EntityOf(list, u"DOE JOHN", 0);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(shadow, nullptr);
        const Pixels textInk = InkOf(*text);
        ASSERT_FALSE(textInk.empty());
        EXPECT_EQ(InkOf(*shadow), c.outline ? Halo(textInk) : Moved(textInk, 1, 1));
        if (dropText.empty())
            dropText = textInk;
        EXPECT_EQ(textInk, c.outline ? Moved(dropText, 1, 1) : dropText);
        info->Uninitialize();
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
        {"drop", 40, true},
        {"drop", 39, false},
        {"outline", 42, true},
        {"outline", 41, false},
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

} // namespace
} // namespace vuveza::test
