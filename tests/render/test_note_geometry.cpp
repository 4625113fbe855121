// Measuring and positioning of display notes: exact boxes on the deterministic face, and the
// relations that hold with any font (real GDI under wine).
#include "NoteCanvas.h"

#include "render/TgbImageNote.h"
#include "vuveza/test/FaultWalk.h"

#include <functional>

namespace vuveza::test {
namespace {

using ORN_image::iNOTE;
using ORN_image::TgbImageNote;

// A text whose widest line has `width` characters and which has `lines` lines; on the test face
// at height 1 (one pixel per character and per line) it measures width x lines.
std::u16string Block(int width, int lines) {
    std::u16string text(static_cast<std::size_t>(width), u'x');
    for (int i = 1; i < lines; ++i)
        text += u"\nx";
    return text;
}

struct Box {
    int x, y, width, height;
    bool operator==(const Box&) const = default;
};

Box BoxOf(const iNOTE& note) {
    const auto& image = static_cast<const TgbImageNote&>(note);
    return {image.GetBoxX(), image.GetBoxY(), note.GetWidth(), note.GetHeight()};
}

void PrintTo(const Box& box, std::ostream* out) {
    *out << "(" << box.x << ", " << box.y << ") " << box.width << " x " << box.height;
}

struct GeometryCase {
    const char* name;
    std::function<void(iNOTE&)> change;
    Box expected;
};

// A note centred on (100, 50) whose text measures 37 x 15, so 38 x 16 after rounding up.
TEST(NoteGeometry, BoxesOnTheTestFace) {
    VUVEZA_REQUIRE_TEST_FACE();
    const GeometryCase cases[] = {
        {"created", [](iNOTE&) {}, {81, 42, 38, 16}},
        {"moved", [](iNOTE& n) { n.MoveBy(5, -2); }, {86, 40, 38, 16}},
        {"new text stays centred",
         [](iNOTE& n) { n.SetText(AsWide(Block(60, 15).c_str())); },
         {70, 42, 60, 16}},
        {"align left", [](iNOTE& n) { n.AlignLeft(); }, {0, -8, 38, 16}},
        {"align right", [](iNOTE& n) { n.AlignRight(); }, {-38, -8, 38, 16}},
        {"align top", [](iNOTE& n) { n.AlignTop(); }, {-19, 0, 38, 16}},
        {"align bottom", [](iNOTE& n) { n.AlignBottom(); }, {-19, -16, 38, 16}},
        {"align left top", [](iNOTE& n) { n.AlignLeftTop(); }, {0, 0, 38, 16}},
        {"align right top", [](iNOTE& n) { n.AlignRightTop(); }, {-38, 0, 38, 16}},
        {"offset x", [](iNOTE& n) { n.SetOffsetX(10); }, {-9, 42, 38, 16}},
        {"offset y", [](iNOTE& n) { n.SetOffsetY(-3); }, {81, -11, 38, 16}},
        {"clear keeps the corner", [](iNOTE& n) { n.Clear(); }, {81, 42, 0, 0}},
        {"update returns to the centre",
         [](iNOTE& n) {
             n.MoveBy(7, 7);
             static_cast<TgbImageNote&>(n).Update();
         },
         {81, 42, 38, 16}},
        {"a font change re-measures",
         [](iNOTE& n) {
             Font bigger = MakeFont(-2);
             n.SetFont(bigger.get()); // 2-pixel lines, 1-pixel advances: 37 x 30
         },
         {81, 35, 38, 30}},
    };
    Font font = MakeFont(-1);
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Note note = MakeNote(font.get(), Block(37, 15), 100, 50);
        ASSERT_NE(note, nullptr);
        c.change(*note);
        EXPECT_EQ(BoxOf(*note), c.expected);
    }
}

TEST(NoteGeometry, OffsetsStartAtTheCentreAndAnchorKeepsTheBox) {
    VUVEZA_REQUIRE_TEST_FACE();
    Font font = MakeFont(-15);
    Note note = MakeNote(font.get(), u"Hello", 100, 50); // 40 x 15 -> 40 x 16
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(BoxOf(*note), (Box{80, 42, 40, 16}));
    EXPECT_EQ(note->GetOffsetX(), 100);
    EXPECT_EQ(note->GetOffsetY(), 50);
    EXPECT_TRUE(note->AnchorToBounds());
    EXPECT_EQ(note->GetOffsetX(), 20);
    EXPECT_EQ(note->GetOffsetY(), 8);
    EXPECT_EQ(BoxOf(*note), (Box{80, 42, 40, 16}));
}

// What holds with whichever face GDI picks.
TEST(NoteGeometry, CentredEvenAndMovedExactlyWithAnyFont) {
    for (const char* face : {kTestFace, "Arial", ""}) {
        SCOPED_TRACE(face);
        Font font = MakeFont(-17, face);
        Note note = MakeNote(font.get(), u"Patient^Name 12345", 100, 50);
        ASSERT_NE(note, nullptr);
        const Box created = BoxOf(*note);
        EXPECT_GT(created.width, 0);
        EXPECT_GT(created.height, 0);
        EXPECT_EQ(created.width % 2, 0);
        EXPECT_EQ(created.height % 2, 0);
        EXPECT_EQ(created.x + created.width / 2, 100);
        EXPECT_EQ(created.y + created.height / 2, 50);

        note->MoveBy(5, -2);
        EXPECT_EQ(BoxOf(*note), (Box{created.x + 5, created.y - 2, created.width, created.height}));

        note->SetText(AsWide(u"Patient^Name 12345 and a much longer tail"));
        const Box longer = BoxOf(*note);
        EXPECT_GT(longer.width, created.width);
        EXPECT_EQ(longer.x + longer.width / 2, 105);
        EXPECT_EQ(longer.y + longer.height / 2, 48);

        note->SetText(AsWide(u"two\nlines"));
        EXPECT_GT(note->GetHeight(), created.height);
    }
}

// Ampersands are text, not mnemonic prefixes: a doubled one is two characters wide.
TEST(NoteGeometry, AmpersandsCountAsTheyStand) {
    for (const char* face : {kTestFace, "Arial"}) {
        SCOPED_TRACE(face);
        Font font = MakeFont(-20, face);
        Note single = MakeNote(font.get(), u"Smith & Jones", 0, 0);
        Note doubled = MakeNote(font.get(), u"Smith && Jones", 0, 0);
        Note none = MakeNote(font.get(), u"Smith  Jones", 0, 0);
        ASSERT_NE(single, nullptr);
        ASSERT_NE(doubled, nullptr);
        ASSERT_NE(none, nullptr);
        EXPECT_GT(doubled->GetWidth(), single->GetWidth());
        EXPECT_GT(single->GetWidth(), none->GetWidth());
    }
}

TEST(NoteGeometry, ExtentsGrowWithTheHeight) {
    for (const char* face : {kTestFace, "Arial"}) {
        SCOPED_TRACE(face);
        int previousWidth = 0;
        int previousHeight = 0;
        int firstWidth = 0;
        for (int height = 8; height <= 48; height += 4) {
            Font font = MakeFont(-height, face);
            Note note = MakeNote(font.get(), u"Zoom: 1.25", 0, 0);
            ASSERT_NE(note, nullptr);
            EXPECT_GE(note->GetWidth(), previousWidth) << height;
            EXPECT_GE(note->GetHeight(), previousHeight) << height;
            previousWidth = note->GetWidth();
            previousHeight = note->GetHeight();
            if (firstWidth == 0)
                firstWidth = previousWidth;
        }
        EXPECT_GT(previousWidth, firstWidth);
    }
}

TEST(NoteFactory, RefusesWhatCannotMakeANote) {
    Font font = MakeFont(-12);
    EXPECT_EQ(MakeNote(nullptr, u"text", 0, 0), nullptr);
    EXPECT_EQ(ORN_image::TgbNoteFactory().Create(font.get(), nullptr, 0, 0), nullptr);

    // A handle that is no longer a font cannot be read: the note is made without a font, and
    // a note without a font has no text.
    HFONT stale = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kTestFace);
    DeleteObject(stale);
    Note fontless = MakeNote(stale, u"text", 10, 10);
    ASSERT_NE(fontless, nullptr);
    EXPECT_EQ(std::u16string(AsU16(fontless->GetText())), u"");
    EXPECT_EQ(fontless->GetWidth(), 0);
    EXPECT_EQ(fontless->SetText(AsWide(u"still nothing")).GetWidth(), 0);
}

TEST(NoteFactory, SetFontKeepsTheFontOnNoneAndCopiesTheHandle) {
    Font font = MakeFont(-12);
    Note note = MakeNote(font.get(), u"copy", 0, 0);
    ASSERT_NE(note, nullptr);
    const int width = note->GetWidth();
    EXPECT_FALSE(note->SetFont(nullptr));
    EXPECT_EQ(note->GetWidth(), width);
    // The note holds its own copy: deleting the caller's font changes nothing.
    font.reset();
    note->SetText(AsWide(u"copy"));
    EXPECT_EQ(note->GetWidth(), width);
}

// A note that cannot be created is none; one whose font copy fails is an empty note; one whose
// measuring fails has its text and the size of its last measurement (0 x 0 when that failed).
TEST(NoteFactory, FailuresAtTheSeams) {
    VUVEZA_NEED_FAULTS();
    using vuveza::fault::Site;
    Font font = MakeFont(-12);
    const Box measured = BoxOf(*MakeNote(font.get(), u"text", 0, 0));
    Note note;
    const auto makeNote = [&] { note = MakeNote(font.get(), u"text", 0, 0); };

    WalkFaults(Site::NoteCreate, {.body = makeNote, .check = [&](const InjectedFault& fault) {
                                      EXPECT_EQ(note == nullptr, fault.reached);
                                  }});
    WalkFaults(Site::FontCreate, {.body = makeNote, .check = [&](const InjectedFault& fault) {
                                      ASSERT_NE(note, nullptr);
                                      EXPECT_EQ(std::u16string(AsU16(note->GetText())),
                                                fault.reached ? u"" : u"text");
                                  }});
    // The note measures twice: for its font, with no text yet, and for its text.
    WalkFaults(Site::TextMeasure,
               {.body = makeNote, .check = [&](const InjectedFault& fault) {
                    ASSERT_NE(note, nullptr);
                    EXPECT_EQ(std::u16string(AsU16(note->GetText())), u"text");
                    EXPECT_EQ(note->GetWidth(), fault.Failed(2) ? 0 : measured.width);
                    EXPECT_EQ(note->GetHeight(), fault.Failed(2) ? 0 : measured.height);
                }});
}

} // namespace
} // namespace vuveza::test
