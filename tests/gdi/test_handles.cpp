// Handles: live ones work, deleted, foreign, null and wrong-kind ones fail as GDI fails.
#include "GdiTest.h"

#include "platform/linux/gdi_diagnostics.h"
#include "vuveza/test/FaultWalk.h"

#include <cstring>
#include <vector>

namespace vuveza::test {
namespace {

TEST(FontHandles, DescribeThemselvesAsLogfont) {
    Font font(CreateFontA(-13, 2, 3, 4, FW_BOLD, 1, 1, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                          CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS,
                          "Arial"));
    ASSERT_NE(font, nullptr);
    // With no buffer the call returns the size needed. LOGFONTA has five 4-byte numbers, eight
    // single bytes and a 32-byte name: 20 + 8 + 32 = 60.
    EXPECT_EQ(GetObjectA(font.get(), 0, nullptr), 60);
    LOGFONTA description;
    // The fill makes a field that GetObjectA does not write stand out, because it would keep 0xEE
    // bytes and not the expected value.
    std::memset(&description, 0xEE, sizeof description);
    ASSERT_EQ(GetObjectA(font.get(), sizeof description, &description), 60);
    EXPECT_EQ(description.lfHeight, -13);
    EXPECT_EQ(description.lfWidth, 2);
    EXPECT_EQ(description.lfEscapement, 3);
    EXPECT_EQ(description.lfOrientation, 4);
    EXPECT_EQ(description.lfWeight, FW_BOLD);
    EXPECT_EQ(description.lfItalic, 1);
    EXPECT_EQ(description.lfUnderline, 1);
    EXPECT_EQ(description.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(description.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(description.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(description.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    EXPECT_STREQ(description.lfFaceName, "Arial");

    // A copy made from the description is an equal, independent font.
    Font copy(CreateFontIndirectA(&description));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), font.get());
    LOGFONTA again;
    ASSERT_EQ(GetObjectA(copy.get(), sizeof again, &again), 60);
    // All 60 bytes are compared, including those behind the end of the face name. The second
    // description was not initialised, so this holds only if GetObjectA fills the whole structure
    // in the same way each time.
    EXPECT_EQ(std::memcmp(&again, &description, sizeof again), 0);
}

TEST(FontHandles, FaceNamesStopAt31Characters) {
    const char* longName = "An Extremely Long Face Name That Goes On And On";
    Font byName = MakeFont(-12, longName);
    LOGFONTA description{};
    ASSERT_EQ(GetObjectA(byName.get(), sizeof description, &description), 60);
    // lfFaceName has room for 32 bytes, and the last is needed for the terminator, which leaves 31
    // characters of the name.
    EXPECT_EQ(std::string(description.lfFaceName), std::string(longName, 31));

    // An unterminated name in a LOGFONTA is cut at the same place.
    LOGFONTA unterminated{};
    unterminated.lfHeight = -12;
    // All 32 bytes are set, so the name has no terminator, and reading it as a plain C string
    // would run past the structure.
    std::memset(unterminated.lfFaceName, 'x', sizeof unterminated.lfFaceName);
    Font byDescription(CreateFontIndirectA(&unterminated));
    ASSERT_EQ(GetObjectA(byDescription.get(), sizeof description, &description), 60);
    EXPECT_EQ(std::string(description.lfFaceName), std::string(31, 'x'));
    EXPECT_GT(Screen(byDescription.get()).Extent(u"still measures").cx, 0);
}

TEST(StaleHandles, FailWithoutBeingDereferenced) {
    // release() takes the handle from its owner, so the deletion below is the only one and the
    // owner does not try again at the end of the test.
    HFONT deleted = MakeFont(-12).release();
    ASSERT_TRUE(DeleteObject(deleted));
    int local = 0;
    // The address of a local is readable memory that holds no GDI object. Code that looked for an
    // object there would read unrelated bytes, while the next value need not be a mapped address
    // at all.
    const auto foreign = reinterpret_cast<HFONT>(&local);
    const auto garbage = reinterpret_cast<HFONT>(static_cast<std::uintptr_t>(0x5A12345678901234));
    HDC dc = GetDC(nullptr);
    for (HFONT bad : {deleted, foreign, garbage, static_cast<HFONT>(nullptr)}) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(bad));
        LOGFONTA description;
        // The error is cleared first, so the code read below was set by this GetObjectA call and
        // not left over from an earlier round.
        SetLastError(0);
        EXPECT_EQ(GetObjectA(bad, sizeof description, &description), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(DeleteObject(bad)); // deleting twice included
        EXPECT_EQ(SelectObject(dc, bad), nullptr);
        if (bad != nullptr) { // a null region is the way to remove the clip
            EXPECT_EQ(SelectClipRgn(dc, reinterpret_cast<HRGN>(bad)), RGN_ERROR);
        }
        EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(bad)));
        EXPECT_EQ(ReleaseDC(nullptr, reinterpret_cast<HDC>(bad)), 0);
        SIZE size;
        EXPECT_FALSE(GetTextExtentPoint32W(reinterpret_cast<HDC>(bad), AsWide(u"x"), 1, &size));
        RECT rect{};
        EXPECT_EQ(DrawTextW(reinterpret_cast<HDC>(bad), AsWide(u"x"), 1, &rect, DT_CALCRECT), 0);
        EXPECT_EQ(SetTextColor(reinterpret_cast<HDC>(bad), 0), CLR_INVALID);
        EXPECT_EQ(SetBkColor(reinterpret_cast<HDC>(bad), 0), CLR_INVALID);
        EXPECT_EQ(SetBkMode(reinterpret_cast<HDC>(bad), OPAQUE), 0);
        // A null context is a valid argument here and asks for one compatible with the screen, so
        // the null case passes the address of the local instead to stay a bad handle.
        EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(bad) == nullptr
                                         ? reinterpret_cast<HDC>(&local)
                                         : reinterpret_cast<HDC>(bad)),
                  nullptr);
    }
    // A slot used again gets a new generation: the old handle stays dead.
    Font reused = MakeFont(-12);
    // Even if the new font takes the place of the deleted one, its handle differs. Otherwise the
    // old handle would describe the new font in the check below.
    EXPECT_NE(reused.get(), deleted);
    LOGFONTA description;
    EXPECT_EQ(GetObjectA(deleted, sizeof description, &description), 0);
    // Kinds do not mix: a font is not a context, a context is not a font.
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(reused.get())));
    // The refused deletion must leave the context alive, since it is still released at the end.
    EXPECT_FALSE(DeleteObject(dc));
    EXPECT_EQ(GetObjectA(dc, sizeof description, &description), 0);
    ReleaseDC(nullptr, dc);
}

// A context whose font was deleted under it still measures (with the stock font), and puts
// back no dead handle.
TEST(StaleHandles, AFontDeletedWhileSelected) {
    HDC dc = GetDC(nullptr);
    HFONT font = MakeFont(-12).release();
    HGDIOBJ stock = SelectObject(dc, font);
    ASSERT_NE(stock, nullptr);
    // A font may be deleted while it is selected, unlike a DIB section, whose deletion is refused
    // in the same position.
    ASSERT_TRUE(DeleteObject(font));
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, AsWide(u"abc"), 3, &size));
    EXPECT_GT(size.cx, 0);
    // SelectObject returns the handle selected before, and it still reports the font although that
    // is dead. Selecting the dead handle again is what fails, on the next line.
    EXPECT_EQ(SelectObject(dc, stock), font);
    EXPECT_EQ(SelectObject(dc, font), nullptr);
    EXPECT_TRUE(ReleaseDC(nullptr, dc));
}

TEST(Contexts, ScreenAndMemoryContextsKeepTheirRoles) {
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x1234)), nullptr);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(memory, nullptr);
    // ReleaseDC is for the screen, DeleteDC for memory contexts.
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0);

    BITMAPINFO info{};
    // The fields are given in order: header size, width 4, height 4, one plane, 24 bits per pixel
    // and no compression. The remaining fields are zero.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(SelectObject(screen, dib), nullptr); // the screen holds no bitmap
    // The bitmap returned is the one the memory context started with. It is kept because the DIB
    // section can be deleted only after something else has been selected in its place.
    HGDIOBJ stockBitmap = SelectObject(memory, dib);
    ASSERT_NE(stockBitmap, nullptr);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, dib), nullptr); // one context at a time
    EXPECT_FALSE(DeleteObject(dib));              // still selected: its bits are in use
    EXPECT_EQ(SelectObject(memory, stockBitmap), dib);
    EXPECT_TRUE(DeleteObject(dib));
    EXPECT_TRUE(DeleteObject(stockBitmap)); // stock objects survive deletion
    // Selecting the stock bitmap after its deletion shows that the call above reported success
    // without destroying it.
    EXPECT_NE(SelectObject(other, stockBitmap), nullptr);

    EXPECT_EQ(SetBkMode(memory, 3), 0);
    // The previous mode returned is OPAQUE, so the refused mode 3 changed nothing.
    EXPECT_EQ(SetBkMode(memory, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetTextColor(memory, 0xFF123456), 0u);
    // The highest byte is not part of the colour: 0xFF123456 is kept as 0x123456. The 0 returned
    // above is the colour set before, black.
    EXPECT_EQ(GetTextColor(memory), 0x123456u);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // The context was released by the line before, so its handle is dead and a second release
    // returns 0.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
}

struct DibCase {
    const char* name;
    LONG width, height;
    WORD bits;
    UINT usage;
};

TEST(DibSections, RefuseWhatTheyCannotHold) {
    // The sizes test the arithmetic as well as the limit. 100000 x 100000 pixels of 3 bytes are
    // about 30 GB, 0x7FFFFFFF * 24 does not fit 32 bits, and INT32_MIN has no positive counterpart
    // in 32 bits, which matters because a negative height means rows from the top down.
    const DibCase refused[] = {
        {"absurdly large", 100000, 100000, 24, DIB_RGB_COLORS},
        {"int overflow", 0x7FFFFFFF, 0x7FFFFFFF, 24, DIB_RGB_COLORS},
        {"lowest height", 16, INT32_MIN, 24, DIB_RGB_COLORS},
        {"no width", 0, 10, 24, DIB_RGB_COLORS},
        {"negative width", -5, 10, 24, DIB_RGB_COLORS},
        {"no height", 10, 0, 24, DIB_RGB_COLORS},
        {"32 bits", 10, 10, 32, DIB_RGB_COLORS},
        {"palette", 10, 10, 24, DIB_PAL_COLORS},
    };
    for (const DibCase& c : refused) {
        SCOPED_TRACE(c.name);
        BITMAPINFO info{};
        info.bmiHeader = {
            sizeof(BITMAPINFOHEADER), c.width, c.height, 1, c.bits, BI_RGB, 0, 0, 0, 0, 0};
        // The pointer starts as something other than null, so finding null afterwards proves that
        // the failed call cleared it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, c.usage, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
    }
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(DibSections, StartZeroedAndDescribeThemselves) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 5, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    // A row of 5 pixels takes 15 bytes and is padded to a multiple of 4, which gives 16, the
    // bmWidthBytes expected below. Three rows make the 48 bytes read here.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 48), std::vector<std::uint8_t>(48, 0));
    BITMAP description{};
    ASSERT_EQ(GetObjectA(dib, sizeof description, &description), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(description.bmWidth, 5);
    EXPECT_EQ(description.bmHeight, 3);
    EXPECT_EQ(description.bmWidthBytes, 16);
    EXPECT_EQ(description.bmBitsPixel, 24);
    // The description gives the same address as the creation call, so either can be used to reach
    // the pixels until the bitmap is deleted.
    EXPECT_EQ(description.bmBits, bits);
    EXPECT_TRUE(DeleteObject(dib));
    EXPECT_FALSE(DeleteObject(dib));
}

// The stand-in's own limit on live objects, like GDI's per-process quota: a leak runs into a
// clean failure, and freeing makes room again.
TEST(Handles, TheTableHasALimit) {
    std::vector<HRGN> regions;
    const RECT rect{0, 0, 1, 1};
    // The loop has an upper bound, so a table without a limit would end it too and then fail the
    // check on the count.
    for (int i = 0; i < 70000; ++i) {
        HRGN region = CreateRectRgnIndirect(&rect);
        if (region == nullptr)
            break;
        regions.push_back(region);
    }
    EXPECT_LT(regions.size(), 70000u);
    // Read before the regions are deleted, because further GDI calls could set another error.
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    for (HRGN region : regions)
        DeleteObject(region);
    Font font = MakeFont(-12);
    EXPECT_NE(font, nullptr);
}

// The nth font creation fails, and so does the nth measurement (GetTextExtentPoint32W or
// DrawTextW with DT_CALCRECT); drawing is no measurement.
TEST(Faults, FontCreationAndMeasuringFailWhereArmed) {
    using vuveza::fault::Site;
    std::vector<bool> made;
    const auto makeThreeFonts = [&] {
        // The results of the last run are dropped, so the body can be run again for another fault
        // and the check sees three results.
        made.clear();
        for (int i = 0; i < 3; ++i)
            made.push_back(MakeFont(-12) != nullptr);
    };
    const auto madeUnlessArmed = [&](const InjectedFault& fault) {
        // Calls are counted from 1 and the vector from 0, hence the index call - 1. With the
        // second call armed, fonts 1 and 3 must still be made.
        for (int call = 1; call <= 3; ++call)
            EXPECT_EQ(made[call - 1], !fault.Failed(call)) << "font " << call;
    };
    WalkFaults(Site::FontCreate, {.body = makeThreeFonts, .check = madeUnlessArmed});

    Font font = MakeFont(-12);
    // Declared after the font and so destroyed before it: the screen puts back its previous font
    // while this one still exists. Both are made before the walk, which fails measurements only.
    Screen screen(font.get());
    BOOL extent = FALSE;
    int blockHeight = 0;
    RECT block{};
    int drawnHeight = 0;
    // The order sets the numbers used in the check: the extent is measurement 1 and the
    // DT_CALCRECT call is measurement 2. The final DrawTextW does not count.
    const auto measureAndDraw = [&] {
        SIZE size{};
        extent = GetTextExtentPoint32W(screen.dc(), AsWide(u"x"), 1, &size);
        // Cleared on each run, or a failed measurement would leave the width of the run before and
        // the check for 0 would not hold.
        block = {};
        blockHeight = DrawTextW(screen.dc(), AsWide(u"x"), 1, &block, DT_CALCRECT);
        RECT rect{0, 0, 20, 20};
        drawnHeight = DrawTextW(screen.dc(), AsWide(u"x"), 1, &rect, 0);
    };
    const auto failedWhereArmed = [&](const InjectedFault& fault) {
        EXPECT_EQ(extent != FALSE, !fault.Failed(1));
        // At this font the "x" measures 12 high and 6 wide. A failed block measurement returns 0
        // and leaves the rectangle empty, while the drawn height below stays 12 in each run.
        EXPECT_EQ(blockHeight, fault.Failed(2) ? 0 : 12);
        EXPECT_EQ(block.right, fault.Failed(2) ? 0 : 6);
        EXPECT_EQ(drawnHeight, 12);
    };
    WalkFaults(Site::TextMeasure, {.body = measureAndDraw, .check = failedWhereArmed});
}

} // namespace
} // namespace vuveza::test
