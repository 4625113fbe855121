// ValueToText over every value class: decimal lists, byte text and hex lists, with the limits
// on how much is shown.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "dicom/ValueDisplayFormatting.h"
#include "dicom/ValueToText.h"
#include "vuveza/test/DicomValues.h"
#include "vuveza/test/TestDataSet.h"

using namespace ORN_dicom;
using namespace vuveza::dicom;
using namespace vuveza::test;

namespace {

// Puts the value behind a slot, the form in which ValueToText takes it. The unique_ptr keeps
// ownership and the slot only borrows, so both have to last until the text is made.
std::string Text(std::unique_ptr<TanValueBasis> value) {
    TanDicomValueSlot slot{value.get()};
    return ValueToText(&slot);
}

// Counts from 1 to n, with no values for n = 0. The cast to 16 bits keeps the numbers intact up to
// 65535.
std::vector<std::uint16_t> OneTo(int n) {
    std::vector<std::uint16_t> values;
    for (int i = 1; i <= n; ++i)
        values.push_back(static_cast<std::uint16_t>(i));
    return values;
}

// The expected text for OneTo: 3 gives "1\2\3". There is no separator after the last number, so a
// caller can append "\..." for a list that was cut short.
std::string JoinedOneTo(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += std::to_string(i) + (i < n ? "\\" : "");
    return text;
}

} // namespace

TEST(ValueToText, EveryClassByItsConversion) {
    const struct {
        const char* what;
        // A factory instead of a finished value, so each value is created when its row is checked
        // and freed right after.
        std::function<std::unique_ptr<TanValueBasis>()> make;
        std::string expected;
    } cases[] = {
        {"US 512 and 1",
         [] {
             // 512 is stored as 00 02, so a reader with the wrong byte order would show 2, and 256
             // for the 1.
             return NumbersValue<std::uint16_t, TanLEV>({512, 1});
         },
         "512\\1"},
        {"US one 0", [] { return NumbersValue<std::uint16_t, TanLEV>({0}); }, "0"},
        {"US none", [] { return NumbersValue<std::uint16_t, TanLEV>({}); }, ""},
        {"45 values", [] { return NumbersValue<std::uint16_t, TanLEV>(OneTo(45)); },
         JoinedOneTo(45)},
        {"46 values", [] { return NumbersValue<std::uint16_t, TanLEV>(OneTo(46)); },
         JoinedOneTo(46) + "\\..."},
        {"50 values", [] { return NumbersValue<std::uint16_t, TanBEV>(OneTo(50)); },
         JoinedOneTo(46) + "\\..."},
        {"SS BE FF FE", [] { return NumbersValue<std::int16_t, TanBEV>({-2}); }, "-2"},
        {"SS LE",
         [] {
             // The lowest 16-bit value shows that the sign is kept.
             return NumbersValue<std::int16_t, TanLEV>({-32768, 7});
         },
         "-32768\\7"},
        {"UL BE 00 00 01 00", [] { return NumbersValue<DicomULong, TanBEV>({256}); }, "256"},
        {"UL LE max", [] { return NumbersValue<DicomULong, TanLEV>({4294967295u}); }, "4294967295"},
        {"SL", [] { return NumbersValue<DicomLong, TanLEV>({-2147483647 - 1}); }, "-2147483648"},
        {"SL BE",
         [] {
             return NumbersValue<DicomLong, TanBEV>({-5, 5});
         },
         "-5\\5"},
        {"FD",
         [] {
             // Numbers with up to 15 digits before the point are written plainly. 1e20 would need
             // 21, so it takes an exponent, written without a plus sign.
             return NumbersValue<double, TanLEV>({2.0, 0.5, 1e20});
         },
         "2\\0.5\\1E20"},
        {"FD BE small",
         [] {
             // At the small end, 0.00001 is still written plainly, while 1.5e-7 takes an exponent.
             return NumbersValue<double, TanBEV>({1.5e-7, -0.00001});
         },
         "1.5E-7\\-0.00001"},
        {"FD 15 digits", [] { return NumbersValue<double, TanLEV>({123456789012345678.0}); },
         "1.23456789012346E17"},
        {"FD largest plain", [] { return NumbersValue<double, TanLEV>({999999999999999.0}); },
         "999999999999999"},
        {"FL 0.1 widened", [] { return NumbersValue<float, TanLEV>({0.1f}); }, "0.100000001490116"},
        {"FL BE", [] { return NumbersValue<float, TanBEV>({-1.25f}); }, "-1.25"},
        {"FD specials",
         [] {
             return NumbersValue<double, TanLEV>({std::numeric_limits<double>::infinity(),
                                                  -std::numeric_limits<double>::infinity(),
                                                  std::numeric_limits<double>::quiet_NaN()});
         },
         "INF\\-INF\\NAN"},
        {"CS CT blank", [] { return BytesValue("CT "); }, "CT"},
        {"blank and NUL", [] { return BytesValue(std::string(" \0", 2)); }, ""},
        {"inner blank", [] { return BytesValue(" A B\t"); }, "A B"},
        {"inner NUL", [] { return BytesValue(std::string("A\0B", 3)); }, std::string("A\0B", 3)},
        {"OB 100 A",
         [] { return BytesValue<TanCVArray<std::uint8_t, TanLEV>>(std::string(100, 'A')); },
         std::string(70, 'A')},
        {"char array",
         [] { return BytesValue<TanCVArray<char, TanLEV>>(std::string(300, 'c') + " "); },
         std::string(300, 'c')},
        {"OW 1 ABCD",
         [] {
             // 43981 is ABCD in hex, and 1 is padded to the four digits of a 16-bit element.
             return ArrayValue<std::uint16_t>({1, 43981});
         },
         "0001|ABCD"},
        {"short array -2",
         [] {
             // A negative short is widened to 64 bits before it is written, so -2 takes sixteen
             // digits, while 2 keeps the usual four.
             return ArrayValue<std::int16_t>({-2, 2});
         },
         "FFFFFFFFFFFFFFFE|0002"},
        {"long array 255", [] { return ArrayValue<DicomLong>({255}); }, "000000FF"},
        {"ulong array", [] { return ArrayValue<DicomULong>({0xDEADBEEF}); }, "DEADBEEF"},
        {"odd length OW",
         [] {
             // Three bytes hold one whole word, 01 00 read as 0001. The byte left over is not
             // shown.
             return BytesValue<TanCVArray<std::uint16_t, TanLEV>>(std::string("\x01\x00\x02", 3));
         },
         "0001"},
        {"value set, not single",
         [] {
             // The class decides the conversion, not the content: this value holds a 1, but a
             // plain TanValueSet has no text form.
             return NumbersValue<std::uint16_t, TanLEV, TanValueSet<std::uint16_t, TanLEV>>({1});
         },
         ""},
        {"bare buffer", [] { return BytesValue<TanValueBuffer>("CT"); }, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.make()), c.expected) << c.what;
    // The cast gives the null the pointer type of the slot overload. A missing slot counts as
    // empty text.
    EXPECT_EQ(ValueToText(static_cast<const TanDicomValueSlot*>(nullptr)), "");
}

TEST(ValueToText, HexListsStopNearTwoHundredFiftyFiveCharacters) {
    std::vector<std::uint16_t> words(60, 0x1234);
    const std::string sixteen = Text(ArrayValue<std::uint16_t>(words));
    // The result agrees with a list that takes another element while its text, separators
    // included, is below 255 characters: 50 * 5 = 250 admits the 51st, and 51 * 5 - 1 = 254
    // remain.
    EXPECT_EQ(sixteen.size(), 254u); // 51 elements
    std::vector<DicomULong> longs(40, 7);
    const std::string thirtyTwo = Text(ArrayValue<DicomULong>(longs));
    // Elements are not cut in the middle, so the text may pass 255: 28 * 9 = 252 admits a 29th,
    // which gives 29 * 9 - 1 = 260.
    EXPECT_EQ(thirtyTwo.size(), 260u); // 29 elements
    EXPECT_EQ(thirtyTwo.substr(0, 18), "00000007|00000007|");
}

TEST(ValueToText, LargeCharacterValuesAreReadInPieces) {
    std::vector<std::uint8_t> bytes(70000, 'z');
    bytes[0] = ' ';
    bytes[69999] = ' ';
    // Lies in the second piece, which covers positions 255 to 509.
    bytes[300] = 'A';
    RecordingPool* pool = nullptr;
    auto value = PooledValue(bytes, pool);
    TanDicomValueSlot slot{value.get()};
    const std::string text = ValueToText(&slot);
    // The blanks at both ends are trimmed from the joined text, which leaves 69998 characters and
    // moves the 'A' from 300 to 299.
    ASSERT_EQ(text.size(), 69998u);
    EXPECT_EQ(text[299], 'A');
    // Division rounded up: 274 full pieces cover 69870 bytes, and one more takes the last 130.
    EXPECT_EQ(pool->maps.size(), (70000 + 254) / 255);
    for (const auto& [offset, length] : pool->maps)
        EXPECT_LE(length, 255u) << offset;
    // Each view is released before the next is mapped, so at most the last one is still held.
    EXPECT_LE(pool->LiveViews(), 1u);

    // One broken piece spoils the value: empty text, not a partial one.
    RecordingPool* failing = nullptr;
    auto broken = PooledValue(bytes, failing);
    failing->failMapping = true;
    TanDicomValueSlot brokenSlot{broken.get()};
    EXPECT_EQ(ValueToText(&brokenSlot), "");
}

TEST(ValueToText, LargeByteArraysMapOnceAndShowTheirStart) {
    RecordingPool* pool = nullptr;
    auto value =
        PooledValue<TanCVArray<std::uint8_t, TanLEV>>(std::vector<std::uint8_t>(70000, 'B'), pool);
    TanDicomValueSlot slot{value.get()};
    EXPECT_EQ(ValueToText(&slot), std::string(70, 'B'));
    ASSERT_EQ(pool->maps.size(), 1u);
    // The second member is the mapped length: only the 70 bytes that are shown are asked for, not
    // all 70000.
    EXPECT_EQ(pool->maps[0].second, 70u);

    RecordingPool* words = nullptr;
    auto pixels = PooledValue<TanCVArray<std::uint16_t, TanLEV>>(
        std::vector<std::uint8_t>(70000, 0x11), words);
    TanDicomValueSlot pixelSlot{pixels.get()};
    // 254 characters are 51 words, the same limit as for arrays held in memory.
    EXPECT_EQ(ValueToText(&pixelSlot).size(), 254u);
    for (const auto& [offset, length] : words->maps)
        EXPECT_EQ(length, 2u) << offset;
}

// Only the decimal sign changes: the sign, the exponent and the digits before the point stay as
// they are, with no grouping of thousands.
TEST(FormatFloatingValue, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(FormatFloatingValue(0.5, ','), "0,5");
    EXPECT_EQ(FormatFloatingValue(-1234.25, ','), "-1234,25");
    EXPECT_EQ(FormatFloatingValue(2.5e-9, ','), "2,5E-9");
    EXPECT_EQ(FormatFloatingValue(0.0001, '.'), "0.0001");
}

namespace {
// A host class whose GetLength claims more bytes than its buffer holds.
class OverstatedCharacters : public TanCharArray {
public:
    using TanCharArray::TanCharArray;
    // More than the 10 or 8 bytes the test stores, and more than one 255-byte piece.
    std::uint32_t GetLength() const override { return 1000; }
};
class OverstatedBytes : public TanCVArray<std::uint8_t, TanLEV> {
public:
    using TanCVArray::TanCVArray;
    // Below the 70 bytes shown of a byte array, so the display limit cannot bring the false length
    // down to the 10 bytes stored.
    std::uint32_t GetLength() const override { return 60; }
};
// 0xFFFFFFFF is also GetRange's "to the end of the value": a signed byte array, shown whole,
// must not take it for a real length (found by fuzzing).
class WholeValueSignedBytes : public TanCVArray<char, TanLEV> {
public:
    using TanCVArray::TanCVArray;
    std::uint32_t GetLength() const override { return kWholeValue; }
};
} // namespace

TEST(ValueToText, ALengthThatDisagreesWithTheBytesGivesEmptyTextNotAnOverread) {
    // The expected text is empty and not the ten characters that do exist: a value whose length
    // cannot be honoured is dropped as a whole.
    EXPECT_EQ(Text(std::make_unique<OverstatedCharacters>("ABCDEFGHIJ", 10)), "");
    EXPECT_EQ(Text(std::make_unique<OverstatedBytes>("ABCDEFGHIJ", 10)), "");
    EXPECT_EQ(Text(std::make_unique<WholeValueSignedBytes>("ABCDEFGHIJ", 10)), "");
    TestDataSet set;
    TanDicomElement& name =
        set.Add(0x00100010, "PN", std::make_unique<OverstatedCharacters>("DOE^JOHN", 8));
    // The same must hold one level up, where an element is formatted for display.
    EXPECT_EQ(vuveza::dicom::FormatElement(name, "ISO_IR 100"), u"");
}
