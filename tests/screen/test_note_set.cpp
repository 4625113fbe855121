// Corner note sets: stacking in the four corners, relayout after every change of size or
// corner point, the index operations, and attaching every note to the host's list.
#include "ScreenTestSupport.h"

#include "overlay/TanVisualTextObjectNoteSet.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vuveza::test {
namespace {

using Alloc = std::allocator<void*>;
using ORN_image::iVISUAL_NOTE_SET;
using ORN_image_impl::TanVisualTextObjectNote;
using ORN_image_impl::TanVisualTextObjectSetBLCImpl;
using ORN_image_impl::TanVisualTextObjectSetBRCImpl;
using ORN_image_impl::TanVisualTextObjectSetTLCImpl;
using ORN_image_impl::TanVisualTextObjectSetTRCImpl;

// Corner codes: 2 is top-left, 3 top-right, 4 bottom-left, and anything else, such as the 5 used
// below, falls to bottom-right. The set takes the location of the font's handle and its notes hold
// that same handle, not a copy, so the font must outlive the set; the tests declare their fonts
// first for that reason.
std::unique_ptr<iVISUAL_NOTE_SET> MakeSet(int corner, int x, int y, int spacing,
                                          const OwnedFont& font) {
    switch (corner) {
    case 2:
        return std::make_unique<TanVisualTextObjectSetTLCImpl<Alloc>>(x, y, spacing, true, 0xFFFFFF,
                                                                      font.Location(), nullptr, 0);
    case 3:
        return std::make_unique<TanVisualTextObjectSetTRCImpl<Alloc>>(x, y, spacing, true, 0xFFFFFF,
                                                                      font.Location(), nullptr, 0);
    case 4:
        return std::make_unique<TanVisualTextObjectSetBLCImpl<Alloc>>(x, y, spacing, true, 0xFFFFFF,
                                                                      font.Location(), nullptr, 0);
    default:
        return std::make_unique<TanVisualTextObjectSetBRCImpl<Alloc>>(x, y, spacing, true, 0xFFFFFF,
                                                                      font.Location(), nullptr, 0);
    }
}

// The anchors are not part of the set's interface, hence the cast. A note of another class throws
// std::bad_cast and a bad index throws out_of_range, so a wrong set fails the test instead of
// returning null.
const TanVisualTextObjectNote& Concrete(const iVISUAL_NOTE_SET& set, int index) {
    return dynamic_cast<const TanVisualTextObjectNote&>(set.At(index));
}

// The anchors a stack must have, from the notes' own measured heights: top corners hang the
// first note on the corner point, bottom corners stand the last one on it.
std::vector<int> ExpectedAnchorsY(const iVISUAL_NOTE_SET& set, int spacing, bool fromTop) {
    const int count = set.GetCount();
    std::vector<int> anchors(static_cast<std::size_t>(count));
    int offset = 0;
    for (int k = 0; k < count; ++k) {
        // The walk starts at the note on the corner point, the first for top corners and the last
        // for bottom ones, so that note gets offset 0.
        const int i = fromTop ? k : count - 1 - k;
        anchors[static_cast<std::size_t>(i)] = fromTop ? set.GetY() + offset : set.GetY() - offset;
        // Heights 14, 14, 20 with spacing 3: from the top at y 0 the offsets run 0, 17, 34. From
        // the bottom at y 479 the last note gets 479, then 479 - 23 = 456, then 479 - 40 = 439.
        offset += set.At(i).GetHeight() + spacing;
    }
    return anchors;
}

// Compares against heights the notes report themselves, so it holds with whatever face the system
// supplies. X is the corner's own x for right-hand corners too, since the shift away from the
// anchor is the note's work.
void ExpectStacked(const iVISUAL_NOTE_SET& set, int spacing, bool fromTop) {
    const std::vector<int> expected = ExpectedAnchorsY(set, spacing, fromTop);
    for (int i = 0; i < set.GetCount(); ++i) {
        SCOPED_TRACE(testing::Message() << "note " << i);
        EXPECT_EQ(Concrete(set, i).AnchorX(), set.GetX());
        EXPECT_EQ(Concrete(set, i).AnchorY(), expected[static_cast<std::size_t>(i)]);
    }
}

TEST(NoteSet, StacksNotesOfDifferentHeightsInEveryCorner) {
    // The pixel values in this test are exact only for the test face.
    VUVEZA_NEED_TEST_FACE();
    struct Case {
        int corner;
        int x, y;
        std::vector<int> anchorsY; // for notes 14, 14 and 20 pixels high, spacing 3
    };
    const Case cases[] = {
        {2, 0, 0, {0, 17, 34}},
        {3, 640, 0, {0, 17, 34}},
        {4, 0, 479, {439, 456, 479}},
        {5, 640, 479, {439, 456, 479}},
    };
    OwnedFont small = TestFont(-14);
    OwnedFont large = TestFont(-20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "corner " << c.corner);
        auto set = MakeSet(c.corner, c.x, c.y, 3, small);
        set->AddNote(-1).SetDescriptor(u"Patient").SetDelimiter(u": ");
        set->AddNote(-1).SetDescriptor(u"Study");
        set->AddNote(-1).SetDescriptor(u"Series").SetFont(large.Location());
        // Spacing counts between notes only: three notes have two gaps, which gives 54.
        EXPECT_EQ(set->GetHeight(), 14 + 14 + 20 + 2 * 3);
        // Sizes are reported even, so the odd 63 comes back as 62.
        EXPECT_EQ(set->GetWidth(), 62); // "Patient: ", 9 x 7 = 63, is the widest
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Concrete(*set, i).AnchorX(), c.x);
            EXPECT_EQ(Concrete(*set, i).AnchorY(), c.anchorsY[static_cast<std::size_t>(i)]);
        }
    }
}

TEST(NoteSet, RelaysOutAfterTextFontAndCornerChanges) {
    OwnedFont small = TestFont(-14);
    OwnedFont large = TestFont(-30);
    for (int corner : {2, 3, 4, 5}) {
        SCOPED_TRACE(testing::Message() << "corner " << corner);
        // Codes 2 and 3 are the top corners, 4 and 5 the bottom ones.
        const bool fromTop = corner < 4;
        auto set = MakeSet(corner, 100, 200, 3, small);
        for (const char16_t* name : {u"A", u"B", u"C"})
            set->AddNote(-1).SetDescriptor(name);
        ExpectStacked(*set, 3, fromTop);

        // Hiding keeps the line; a taller middle note moves the later (top) or earlier
        // (bottom) notes, and the corner's own note stays on the corner point.
        set->At(1).SetVisible(false);
        ExpectStacked(*set, 3, fromTop);
        const int cornerNote = fromTop ? 0 : 2;
        const int cornerY = Concrete(*set, cornerNote).AnchorY();
        // With the test face the middle note grows from 14 to 30. In a top corner the third anchor
        // goes from 234 to 250; in a bottom corner the first goes from 166 to 150.
        set->At(1).SetFont(large.Location());
        ExpectStacked(*set, 3, fromTop);
        EXPECT_EQ(Concrete(*set, cornerNote).AnchorY(), cornerY);

        // A longer value alters the width but not the height, so the anchors may change only
        // through the move that follows.
        set->At(2).SetValue(u"a much longer value than before");
        set->MoveBy(-7, 11);
        EXPECT_EQ(set->GetX(), 93);
        EXPECT_EQ(set->GetY(), 211);
        ExpectStacked(*set, 3, fromTop);

        // A new spacing relays out once; set-wide font changes reach every note.
        EXPECT_TRUE(set->SetAll(0x00FF00, 9, large.Location(), u" = "));
        ExpectStacked(*set, 9, fromTop);
        EXPECT_EQ(std::u16string(set->At(0).GetDelimiter()), u" = ");
        EXPECT_EQ(set->At(0).GetColor(), 0x00FF00u);
        set->SetFont(small.Location());
        // Changing the font must keep the spacing of 9 that SetAll put in place.
        ExpectStacked(*set, 9, fromTop);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(*set->At(i).GetFont(), small.Get());
    }
}

TEST(NoteSet, IndexOperations) {
    OwnedFont font = TestFont(-12);
    auto set = MakeSet(2, 0, 0, 3, font);
    EXPECT_TRUE(set->IsEmpty());
    // An empty set counts as not visible, although MakeSet passes true.
    EXPECT_FALSE(set->IsVisible());
    EXPECT_EQ(set->GetWidth(), 0);
    EXPECT_EQ(set->GetHeight(), 0);

    // Index -1 appends and other indexes insert before the note there, so the text grows b, ab,
    // abd, abcd.
    set->AddNote(-1).SetDescriptor(u"b");
    set->AddNote(0).SetDescriptor(u"a");
    set->AddNote(2).SetDescriptor(u"d"); // index == count appends
    set->AddNote(2).SetDescriptor(u"c");
    auto descriptors = [&] {
        std::u16string all;
        for (int i = 0; i < set->GetCount(); ++i)
            all += set->At(i).GetDescriptor();
        return all;
    };
    EXPECT_EQ(descriptors(), u"abcd");
    EXPECT_EQ(std::u16string(set->Front().GetDescriptor()), u"a");
    EXPECT_EQ(std::u16string(set->Back().GetDescriptor()), u"d");
    // 4 equals the count: AddNote accepts that as an append, but At must reject it.
    for (int bad : {-1, 4, 1000}) {
        try {
            set->At(bad);
            ADD_FAILURE() << "index " << bad;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "deque");
        }
    }
    // Here -1 means the last note: abcd becomes acd, then ac, then c.
    set->RemoveNote(1);
    set->RemoveNote(-1);
    set->RemoveNote(0);
    EXPECT_EQ(descriptors(), u"c");
    ExpectStacked(*set, 3, true);

    // The two notes Resize adds have no text, yet they must take their place in the stack.
    set->Resize(3);
    EXPECT_EQ(set->GetCount(), 3);
    ExpectStacked(*set, 3, true);
    set->Resize(0);
    EXPECT_TRUE(set->IsEmpty());
    EXPECT_THROW(set->Back(), std::out_of_range);
}

TEST(NoteSet, AttachesEveryNoteAndNewNotesAtOnce) {
    OwnedFont font = TestFont(-12);
    // Declared before the set so that it outlives the notes, which hand their entities back when
    // destroyed.
    RecordingDisplayList list;
    auto set = MakeSet(4, 0, 479, 3, font);
    set->AddNote(-1).SetDescriptor(u"first");
    set->AddNote(-1).SetDescriptor(u"second");
    ASSERT_TRUE(set->Attach(list.Holder()));
    // Two entities for each note, its shadow and its text.
    EXPECT_EQ(list.Entities().size(), 4u);
    list.ClearCalls();
    EXPECT_TRUE(set->Attach(list.Holder()));
    EXPECT_TRUE(list.Calls().empty());

    // Added to an attached set: already shown, at the bottom of the stack.
    auto& added = dynamic_cast<TanVisualTextObjectNote&>(set->AddNote(-1));
    EXPECT_NE(added.TextEntity(), nullptr);
    // In a bottom corner the appended note takes over the corner point and the earlier ones move
    // up.
    EXPECT_EQ(added.AnchorY(), 479);
    set->Resize(5);
    EXPECT_EQ(list.Entities().size(), 10u);

    // A list refusing part way: every note is still asked, the result tells.
    list.ClearCalls();
    list.RefuseFrom(3);
    EXPECT_FALSE(set->Attach(nullptr));
    // The first note hands back text and shadow, two accepted calls. Each of the other four is
    // refused at its first call and stops there, giving 2 + 4.
    EXPECT_EQ(list.Calls().size(), 2u + 4u);
    list.RefuseFrom(0);
    set->Clear();
    EXPECT_EQ(set->GetCount(), 0);
}

// The set hands a font to its notes in order; the note whose measuring fails holds the new font
// and raises, which passes out of the set, and the notes after it keep the old one.
TEST(NoteSet, ANoteFailurePassesOnAndLeavesLaterNotesUnchanged) {
    VUVEZA_NEED_FAULTS();
    OwnedFont font = TestFont(-12);
    OwnedFont other = TestFont(-18);
    std::unique_ptr<iVISUAL_NOTE_SET> set;
    std::optional<std::string> raised;
    const auto threeNotes = [&] {
        set = MakeSet(2, 0, 0, 3, font);
        for (const char16_t* name : {u"A", u"B", u"C"})
            set->AddNote(-1).SetDescriptor(name);
    };
    const auto changeFont = [&] { raised = RaisedBy([&] { set->SetFont(other.Location()); }); };
    // Each note measures once, in order: the nth measurement is note n - 1's.
    const auto laterNotesUnchanged = [&](const InjectedFault& fault) {
        EXPECT_STREQ(raised ? raised->c_str() : nullptr,
                     fault.reached ? "TanVisualTextObjectNote::I_VNoteSetFont(...) error"
                                   : nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(*set->At(i).GetFont(), i < fault.n ? other.Get() : font.Get())
                << "note " << i;
    };
    WalkFaults(vuveza::fault::Site::TextMeasure,
               {.prepare = threeNotes, .body = changeFont, .check = laterNotesUnchanged});
}

} // namespace
} // namespace vuveza::test
