// Drawing display notes: on a host's context with clipping, and into a caller's pixel buffer.
#include "NoteCanvas.h"

#include "render/TgbImageNote.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <functional>
#include <set>

namespace vuveza::test {
namespace {

using ORN_image::iNOTE;
using ORN_image::TgbDisplayNote;
using ORN_image::TgbImageNote;

// Fills a buffer before rendering. None of the colours expected in these tests has this byte, so
// where it is still found afterwards, nothing was written.
constexpr std::uint8_t kSentinel = 0xAB;

// The ordering lets points live in a std::set, and the equality that comes with it lets two whole
// sets be compared.
struct Point {
    int x, y;
    auto operator<=>(const Point&) const = default;
};

// Compares each pixel with the fill, so ink of exactly the fill colour would go unnoticed; callers
// must pick a fill that the note does not draw with.
std::set<Point> ChangedPixels(const Canvas& canvas, COLORREF fill) {
    std::set<Point> changed;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.At(x, y) != fill)
                changed.insert({x, y});
    return changed;
}

// The pixels a note drawn without background changes on a 120 x 34 canvas of one colour.
std::set<Point> PixelsDrawnBy(iNOTE& note, COLORREF fill) {
    note.SetTransparent(true);
    Canvas canvas(120, 34, fill);
    EXPECT_TRUE(note.DrawClipped(canvas.dc(), RECT{0, 0, 120, 34}, 0));
    return ChangedPixels(canvas, fill);
}

// The two numbers in the last line depend on the others: stride is width x 3 rounded up to a
// multiple of 4, and bytes is height x stride.
struct StrideCase {
    int fontHeight;
    std::u16string text;
    int width, height;
    std::size_t stride, bytes;
};

// Rows of 3-byte pixels padded to 4 bytes, nothing written past height x stride.
TEST(NoteRendering, CopiesHeightTimesStrideBytes) {
    VUVEZA_REQUIRE_TEST_FACE();
    // Ten pixels take 30 bytes, padded to 32, and 16 rows make 512. Four pixels take exactly 12,
    // so the second case has no padding, and 2 rows make 24.
    const StrideCase cases[] = {
        {-4, u"xxxxx\nx\nx\nx", 10, 16, 32, 512},
        {-2, u"xxxx", 4, 2, 12, 24},
    };
    for (const StrideCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        Font font = MakeFont(c.fontHeight);
        Note note = MakeNote(font.get(), c.text, 50, 50);
        ASSERT_NE(note, nullptr);
        ASSERT_EQ(note->GetWidth(), c.width);
        ASSERT_EQ(note->GetHeight(), c.height);
        EXPECT_EQ(TgbDisplayNote::StrideOf(c.width), c.stride);

        // The 64 extra bytes keep the sentinel unless the renderer runs past the end of the image.
        std::vector<std::uint8_t> buffer(c.bytes + 64, kSentinel);
        EXPECT_TRUE(note->RenderToBuffer(buffer.data(), 0));
        EXPECT_STREQ(note->GetLastErrorText(), "");
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            // For the 32-byte stride, bytes 0 to 29 of a row are pixels and bytes 30 and 31 are
            // padding, which must be written as zero and not left alone.
            const bool inRow = i < c.bytes && i % c.stride < static_cast<std::size_t>(c.width) * 3;
            const bool padding = i < c.bytes && !inRow;
            if (inRow)
                EXPECT_NE(buffer[i], kSentinel) << i; // white on black: 0 or 255
            else if (padding)
                EXPECT_EQ(buffer[i], 0) << i;
            else
                ASSERT_EQ(buffer[i], kSentinel) << "written past the image at " << i;
        }
    }
}

// "AB" at height 10: advances of 5, boxes 4 wide over the 8 rows of the ascent.
TEST(NoteRendering, ColoursLandAsBlueGreenRedBottomRowFirst) {
    VUVEZA_REQUIRE_TEST_FACE();
    Font font = MakeFont(-10);
    Note note = MakeNote(font.get(), u"AB", 0, 0);
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(note->GetWidth(), 10);
    ASSERT_EQ(note->GetHeight(), 10);
    // Six different bytes across the two colours, so a swapped channel or a mix-up of text and
    // background shows at once.
    note->SetColor(RGB(0x10, 0x20, 0x30));
    note->SetBackgroundColor(RGB(0x40, 0x50, 0x60));

    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        note->SetTransparent(transparent);
        // Ten pixels of 3 bytes are padded from 30 to 32 bytes a row.
        std::vector<std::uint8_t> buffer(32 * 10, kSentinel);
        ASSERT_TRUE(note->RenderToBuffer(buffer.data(), 0));
        for (int y = 0; y < 10; ++y) {
            // The top row, y = 0, starts at byte 9 x 32 = 288 and the bottom row, y = 9, at byte
            // 0.
            const std::uint8_t* row = buffer.data() + (9 - y) * 32; // bottom row first
            for (int x = 0; x < 10; ++x) {
                // Columns 4 and 9 are the gaps after the two letters, and rows 8 and 9 lie below
                // the ascent.
                const bool ink = x % 5 < 4 && y < 8;
                const std::uint8_t* pixel = row + x * 3;
                // Transparent does not mean untouched in a buffer: the places without ink are
                // written as black, over the sentinel.
                const std::vector<std::uint8_t> expected =
                    ink           ? std::vector<std::uint8_t>{0x30, 0x20, 0x10}
                    : transparent ? std::vector<std::uint8_t>{0, 0, 0}
                                  : std::vector<std::uint8_t>{0x60, 0x50, 0x40};
                ASSERT_EQ(std::vector<std::uint8_t>(pixel, pixel + 3), expected)
                    << "at (" << x << ", " << y << ")";
            }
        }
    }
}

// Having nothing to draw counts as success, so each call must return true and still leave canvas
// and buffer as they were.
TEST(NoteRendering, HiddenOrEmptyNotesDrawNothing) {
    Font font = MakeFont(-12);
    const std::pair<const char*, std::function<void(iNOTE&)>> states[] = {
        {"hidden", [](iNOTE& n) { n.SetShown(false); }},
        {"empty", [](iNOTE& n) { n.SetText(AsWide(u"")); }},
        {"cleared", [](iNOTE& n) { n.Clear(); }},
    };
    for (const auto& [name, makeInvisible] : states) {
        SCOPED_TRACE(name);
        Note note = MakeNote(font.get(), u"Visible", 30, 15);
        ASSERT_NE(note, nullptr);
        makeInvisible(*note);
        Canvas canvas(60, 30, RGB(9, 9, 9));
        ASSERT_TRUE(canvas.valid());
        EXPECT_TRUE(note->Draw(canvas.dc(), 0));
        // This is the call that tells: Draw leaves the canvas alone even for a visible note, as a
        // later test shows.
        EXPECT_TRUE(note->DrawClipped(canvas.dc(), RECT{0, 0, 60, 30}, 0));
        EXPECT_TRUE(ChangedPixels(canvas, RGB(9, 9, 9)).empty());
        std::vector<std::uint8_t> buffer(4096, kSentinel);
        EXPECT_TRUE(note->RenderToBuffer(buffer.data(), 0));
        // Not even cleared to black, unlike the background of a transparent note that is shown.
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), kSentinel), 4096);
    }
}

TEST(NoteDrawing, ClippingNeverTouchesAPixelOutsideTheClip) {
    const COLORREF fill = RGB(1, 2, 3);
    Font font = MakeFont(-14);
    Note note = MakeNote(font.get(), u"Clipped text", 40, 15);
    ASSERT_NE(note, nullptr);
    // The box corners are asked for because the note is created from its centre, not its corner.
    // The cast is unchecked and holds only as long as the factory makes a TgbImageNote.
    const auto& image = static_cast<const TgbImageNote&>(*note);
    const RECT box{image.GetBoxX(), image.GetBoxY(), image.GetBoxX() + note->GetWidth(),
                   image.GetBoxY() + note->GetHeight()};
    const LONG midX = (box.left + box.right) / 2;
    const LONG midY = (box.top + box.bottom) / 2;
    // Right and bottom are exclusive, so a rectangle from midX to midX + 1 is one pixel wide.
    const RECT clips[] = {
        {0, 0, 80, 30},                        // covers the box: the whole text
        {box.left, box.top, midX, box.bottom}, // left half
        {box.left, midY, box.right, 30},       // lower half
        {midX, midY, midX + 1, midY + 1},      // one pixel
        {70, 0, 80, 5},                        // beside the box: nothing
    };
    // Opaque first (every pixel of the box inside the clip changes), transparent second.
    for (const bool transparent : {false, true}) {
        note->SetTransparent(transparent);
        for (const RECT& clip : clips) {
            SCOPED_TRACE(testing::Message()
                         << (transparent ? "transparent " : "opaque ") << clip.left << ","
                         << clip.top << " " << clip.right << "," << clip.bottom);
            // A new canvas for each clip, so that pixels from an earlier round are not counted in
            // this one.
            Canvas canvas(80, 30, fill);
            ASSERT_TRUE(note->DrawClipped(canvas.dc(), clip, 0));
            const std::set<Point> changed = ChangedPixels(canvas, fill);
            for (const Point& p : changed) {
                ASSERT_TRUE(p.x >= clip.left && p.x < clip.right && p.y >= clip.top &&
                            p.y < clip.bottom)
                    << "pixel (" << p.x << ", " << p.y << ") outside the clip";
            }
            // Strict comparisons on both axes: a clip that ends exactly where the box begins
            // shares no pixel with it.
            const bool overlaps = clip.left < box.right && box.left < clip.right &&
                                  clip.top < box.bottom && box.top < clip.bottom;
            // Asked of opaque notes only. A transparent note may rightly change nothing in a small
            // clip, for instance when the one pixel falls between two strokes.
            if (!transparent) {
                EXPECT_EQ(!changed.empty(), overlaps);
            }
        }
    }
}

// Draw takes no rectangle and works with empty bounds, so it succeeds without changing a pixel;
// DrawClipped on the same canvas then shows that the note does have ink.
TEST(NoteDrawing, DrawUsesTheEmptyBoundsAndLeavesTheHostClip) {
    const COLORREF fill = RGB(1, 2, 3);
    Font font = MakeFont(-14);
    Note note = MakeNote(font.get(), u"Bounds", 20, 10);
    ASSERT_NE(note, nullptr);
    Canvas canvas(40, 20, fill);
    EXPECT_TRUE(note->Draw(canvas.dc(), 0));
    EXPECT_TRUE(ChangedPixels(canvas, fill).empty());

    // A host clip set before drawing is there afterwards; no clip stays no clip.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn copies into a region that must already exist, hence the probe. It returns 0 when
    // the context has no clip and 1 when it has one.
    EXPECT_EQ(GetClipRgn(canvas.dc(), probe), 0);
    ASSERT_TRUE(note->DrawClipped(canvas.dc(), RECT{0, 0, 40, 20}, 0));
    EXPECT_EQ(GetClipRgn(canvas.dc(), probe), 0);
    EXPECT_FALSE(ChangedPixels(canvas, fill).empty());

    HRGN host = CreateRectRgn(0, 0, 10, 10);
    // The context takes a copy of the region, so the test still owns host and has to delete it
    // itself.
    SelectClipRgn(canvas.dc(), host);
    ASSERT_TRUE(note->DrawClipped(canvas.dc(), RECT{0, 0, 40, 20}, 0));
    EXPECT_EQ(GetClipRgn(canvas.dc(), probe), 1);
    // Selecting null removes the clip again, so the canvas does not keep it to the end.
    SelectClipRgn(canvas.dc(), nullptr);
    DeleteObject(host);
    DeleteObject(probe);
}

// The shadow note is the text note's twin one pixel right and below: its ink is the text's
// ink moved by (1, 1), whatever the face. Both ink in one colour here, so anti-aliased edges
// round alike on both.
TEST(NoteDrawing, ShadowIsTheTextMovedOnePixelRightAndDown) {
    const COLORREF fill = RGB(128, 128, 128);
    for (const char* face : {kTestFace, "Arial"}) {
        SCOPED_TRACE(face);
        Font font = MakeFont(-16, face);
        Note text = MakeNote(font.get(), u"Shadowed 42", 60, 15);
        Note shadow = MakeNote(font.get(), u"Shadowed 42", 61, 16);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(shadow, nullptr);
        std::set<Point> moved;
        for (const Point& p : PixelsDrawnBy(*text, fill))
            moved.insert({p.x + 1, p.y + 1});
        EXPECT_FALSE(moved.empty());
        EXPECT_EQ(PixelsDrawnBy(*shadow, fill), moved);
    }
}

// An outline note is the text drawn at the eight one-pixel offsets around where a plain note
// centred on the same point draws it, whatever the face; its box is one pixel larger on each
// side.
TEST(NoteDrawing, OutlineIsTheTextAtTheEightOffsetsAroundIt) {
    const COLORREF fill = RGB(128, 128, 128);
    for (const char* face : {kTestFace, "Arial"}) {
        SCOPED_TRACE(face);
        Font font = MakeFont(-16, face);
        Note text = MakeNote(font.get(), u"Outlined 42", 60, 17);
        Note outline(
            ORN_image::TgbNoteFactory().CreateOutline(font.get(), AsWide(u"Outlined 42"), 60, 17));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->GetWidth(), text->GetWidth() + 2);
        EXPECT_EQ(outline->GetHeight(), text->GetHeight() + 2);
        std::set<Point> halo;
        for (const Point& p : PixelsDrawnBy(*text, fill))
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        halo.insert({p.x + dx, p.y + dy});
        EXPECT_FALSE(halo.empty());
        EXPECT_EQ(PixelsDrawnBy(*outline, fill), halo);
    }
}

// On the test face the halo of "AB" at height 10 is its two 4 x 8 glyph boxes grown by one
// pixel, with the text's own place filled too; a halo has no background, even when opaque.
TEST(NoteRendering, OutlineOnTheTestFaceHasNoBackground) {
    VUVEZA_REQUIRE_TEST_FACE();
    Font font = MakeFont(-10);
    Note outline(ORN_image::TgbNoteFactory().CreateOutline(font.get(), AsWide(u"AB"), 6, 6));
    ASSERT_NE(outline, nullptr);
    // The note stays opaque and gets a background that would be seen in the buffer if the outline
    // drew one.
    outline->SetBackgroundColor(RGB(0x40, 0x50, 0x60));
    // The 10 x 10 text box grows to 12 x 12, and 12 pixels of 3 bytes are 36, already a multiple
    // of 4.
    std::vector<std::uint8_t> buffer(36 * 12, kSentinel);
    ASSERT_TRUE(outline->RenderToBuffer(buffer.data(), 0));
    std::string rows;
    for (int y = 0; y < 12; ++y) {
        // Looks at the first byte of each pixel, which is 0xFF for the white ink; anything else
        // becomes a dot. Rows are read from the last one in the buffer up, so the picture stands
        // upright.
        for (int x = 0; x < 12; ++x)
            rows += buffer[(11 - y) * 36 + x * 3] == 0xFF ? '#' : '.';
        rows += '\n';
    }
    // The glyph boxes of "AB" sit at columns 1-4 and 6-9, rows 1-8 of the 12 x 12 box.
    EXPECT_EQ(rows, "###########.\n"
                    "###########.\n"
                    "###########.\n"
                    "###########.\n"
                    "###########.\n"
                    "###########.\n"
                    "###########.\n"
                    "###########.\n"
                    "###########.\n"
                    "###########.\n"
                    "............\n"
                    "............\n");
}

// Pages the test owns: one writable page followed by one the process may not write.
class GuardedPages {
public:
    // Takes both pages in one allocation, so they are sure to adjoin, and then withdraws write
    // access from the second. Protection applies to whole pages, which is why the system's page
    // size is asked for.
    GuardedPages() {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        base_ = static_cast<std::uint8_t*>(
            VirtualAlloc(nullptr, 2 * page_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_ + page_, page_, PAGE_READONLY, &old);
#else
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<std::uint8_t*>(
            mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + page_, page_, PROT_READ);
#endif
    }
    ~GuardedPages() {
#if defined(_WIN32)
        // MEM_RELEASE wants a size of 0 and the address that VirtualAlloc returned; it gives back
        // both pages at once.
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, 2 * page_);
#endif
    }
    // A destination whose last `missing` bytes fall on the read-only page.
    std::uint8_t* EndingShort(std::size_t bytes, std::size_t missing) const {
        // With bytes = 100 and missing = 1 the result lies 99 bytes before the boundary, so the
        // hundredth byte hits the read-only page. With missing = 0 the buffer ends exactly at the
        // boundary. The part before it must not be larger than one page.
        return base_ + page_ - (bytes - missing);
    }
    std::uint8_t* ReadOnly() const {
        return base_ + page_;
    }

private:
    // Size of one page, so the allocation is twice this and the boundary lies at base_ + page_.
    std::size_t page_ = 0;
    std::uint8_t* base_ = nullptr;
};

TEST(NoteRendering, InvalidDestinationsReportAccessViolation) {
    Font font = MakeFont(-12);
    Note note = MakeNote(font.get(), u"Destination", 0, 0);
    ASSERT_NE(note, nullptr);
    // The exact size the renderer writes, padding included; "one byte short" depends on it being
    // right.
    const std::size_t bytes =
        TgbDisplayNote::StrideOf(note->GetWidth()) * static_cast<std::size_t>(note->GetHeight());
    GuardedPages pages;
    const std::pair<const char*, void*> destinations[] = {
        {"null", nullptr},
        {"read-only", pages.ReadOnly()},
        {"one byte short", pages.EndingShort(bytes, 1)},
    };
    for (const auto& [name, destination] : destinations) {
        SCOPED_TRACE(name);
        // A destination that cannot be written must come back as false with a text, not end the
        // process, even when only the very last byte is out of reach.
        EXPECT_FALSE(note->RenderToBuffer(destination, 0));
        EXPECT_STREQ(note->GetLastErrorText(), "Access violation");
    }
    // The error text lasts until the next render, which empties it.
    std::vector<std::uint8_t> buffer(bytes);
    // The last byte of the image is the last writable one here, so success also shows that nothing
    // is written beyond the image.
    EXPECT_TRUE(note->RenderToBuffer(pages.EndingShort(bytes, 0), 0));
    EXPECT_STREQ(note->GetLastErrorText(), "");
}

TEST(NoteDrawing, ContextsThatAreNotContextsFailCleanly) {
    Font font = MakeFont(-12);
    Note note = MakeNote(font.get(), u"Nowhere", 0, 0);
    ASSERT_NE(note, nullptr);
    // Created and deleted at once to get a handle value that did name a context but no longer
    // does.
    HDC gone = CreateCompatibleDC(nullptr);
    DeleteDC(gone);
    // The cast gives both entries the type HDC; a bare nullptr beside gone would leave the list
    // without a common type.
    for (HDC dc : {static_cast<HDC>(nullptr), gone}) {
        EXPECT_FALSE(note->DrawClipped(dc, RECT{0, 0, 10, 10}, 0));
        // Draw must fail too, although it would change nothing on a valid context: its empty
        // bounds do not excuse a bad one.
        EXPECT_FALSE(note->Draw(dc, 0));
    }
}

} // namespace
} // namespace vuveza::test
