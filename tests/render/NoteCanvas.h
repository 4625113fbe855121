// What the note tests share beyond the canvas and fonts: notes owned by the test, and whether
// the deterministic face is there.
#pragma once

#include "render/TgbNoteFactory.h"
#include "support/GdiCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vuveza::test {

using Note = std::unique_ptr<ORN_image::iNOTE>;

inline Note MakeNote(HFONT font, const std::u16string& text, int x, int y) {
    return Note(ORN_image::TgbNoteFactory().Create(font, AsWide(text.c_str()), x, y));
}

// True where the deterministic face is there (our Linux stand-in): "iiii" at 20 pixels is
// exactly 40 x 20. Real GDI has no such face and substitutes one with other metrics.
inline bool TestFaceAvailable() {
    static const bool available = [] {
        Font font = MakeFont(-20);
        HDC screen = GetDC(nullptr);
        HGDIOBJ previous = SelectObject(screen, font.get());
        SIZE size{};
        const BOOL measured = GetTextExtentPoint32W(screen, AsWide(u"iiii"), 4, &size);
        SelectObject(screen, previous);
        ReleaseDC(nullptr, screen);
        return measured && size.cx == 40 && size.cy == 20;
    }();
    return available;
}

#define VUVEZA_REQUIRE_TEST_FACE()                                                                 \
    do {                                                                                           \
        if (!::vuveza::test::TestFaceAvailable())                                                  \
            GTEST_SKIP() << "pixel-exact case: needs the deterministic test face";                 \
    } while (false)

} // namespace vuveza::test
