// What the note tests share beyond the canvas and fonts: notes owned by the test.
#pragma once

#include "render/TgbNoteFactory.h"
#include "vuveza/test/GdiCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vuveza::test {

using Note = std::unique_ptr<ORN_image::iNOTE, ORN_image::EntityDeleter>;

inline Note MakeNote(HFONT font, const std::u16string& text, int x, int y) {
    return Note(ORN_image::TgbNoteFactory().Create(font, AsWide(text.c_str()), x, y));
}

} // namespace vuveza::test
