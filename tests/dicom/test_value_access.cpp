// The host data set view: lookup by tag, value slots, GetRange on small and pooled values, the
// byte-order codecs and class identity by name.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "dicom/DataSetView.h"
#include "dicom/ValueClassIdentity.h"
#include "dicom/ValueToText.h"
#include "vuveza/test/DicomValues.h"
#include "vuveza/test/TestDataSet.h"

using namespace ORN_dicom;
using namespace vuveza::dicom;
using namespace vuveza::test;

TEST(FindElement, StopsAtTheFirstTagNotBelowTheWantedOne) {
    TestDataSet empty;
    EXPECT_EQ(FindElement(empty.Elements(), kTagModality), nullptr);

    TestDataSet set;
    // The elements are added in ascending tag order, which the lookup relies on to stop early. Two
    // share the tag 00100010, and the first of them is the one to be found.
    TanDicomElement& charset = set.AddText(0x00080005, "CS", "ISO_IR 100");
    TanDicomElement& modality = set.AddText(0x00080060, "CS", "CT");
    TanDicomElement& name = set.AddText(0x00100010, "PN", "DOE^JOHN");
    TanDicomElement& duplicate = set.AddText(0x00100010, "PN", "SECOND");
    (void)duplicate;
    // The misses cover each position: below the first tag, between two tags, and beyond the last
    // one.
    const struct {
        std::uint32_t tag;
        const TanDicomElement* found;
    } cases[] = {
        {0x00080005, &charset}, {0x00080060, &modality}, {0x00080020, nullptr},
        {0x00100010, &name},    {0x00100020, nullptr},   {0x00000000, nullptr},
        {0xFFFFFFFF, nullptr},  {0x7FE00010, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindElement(set.Elements(), c.tag), c.found) << std::hex << c.tag;
}

TEST(FindElement, ComparesTagsUnsigned) {
    TestDataSet set;
    set.AddText(0x00100010, "PN", "A");
    // As a signed number 0xFFFE0000 is negative and would sort before 0x00100010, so a signed
    // comparison would take this list to be out of order.
    TanDicomElement& high = set.AddText(0xFFFE0000, "UN", "B");
    EXPECT_EQ(FindElement(set.Elements(), 0xFFFE0000), &high);
    EXPECT_EQ(FindElement(set.Elements(), 0x80000000), nullptr);
}

// A data set as large as a real one, with runs of equal tags and elements without a header
// scattered through it: every tag from below the first to past the last finds the element a
// walk from the first would stop at.
TEST(FindElement, FindsInLongListsWithDuplicatesAndHeaderlessElements) {
    TestDataSet set;
    TanDicomElement headerless{nullptr, nullptr};
    std::vector<std::pair<std::uint32_t, const TanDicomElement*>> walk; // tag, first element
    for (std::uint32_t i = 0; i < 300; ++i) {
        // Steps of four leave three unused tags between neighbours, so the lookup is also tested
        // in every gap.
        const std::uint32_t tag = 0x00080000 + 4 * i;
        // The condition holds for i = 0, so the list begins with an element without a header;
        // others follow before i = 3, 10, 11, 17 and so on.
        if (i % 7 == 3 || i % 11 == 0)
            set.Elements().Append(&headerless);
        const TanDicomElement& first = set.AddText(tag, "LO", "x");
        // Zero, one or two copies follow the first element, giving runs of one to three equal
        // tags. Just the first of each run is remembered as the expected result.
        for (std::uint32_t copy = 0; copy < i % 3; ++copy)
            set.AddText(tag, "LO", "copy");
        walk.emplace_back(tag, &first);
    }
    set.Elements().Append(&headerless);
    // Runs from two below the first tag to five past the last one, 0x000804AC. The plain search
    // through walk gives the expected answer without using any of the lookup's own logic.
    for (std::uint32_t tag = 0x00080000 - 2; tag < 0x00080000 + 4 * 300 + 2; ++tag) {
        const auto known = std::find_if(walk.begin(), walk.end(),
                                        [tag](const auto& entry) { return entry.first == tag; });
        EXPECT_EQ(FindElement(set.Elements(), tag), known != walk.end() ? known->second : nullptr)
            << std::hex << tag;
    }
    TestDataSet onlyHeaderless;
    onlyHeaderless.Elements().Append(&headerless);
    // Tag 0 is asked for because an element without a header must not pass for one whose tag is
    // zero.
    EXPECT_EQ(FindElement(onlyHeaderless.Elements(), 0), nullptr);
}

TEST(ValueSlot, AnElementWithoutValueHasLengthZeroAndNoBytes) {
    TestDataSet set;
    TanDicomElement& element = set.Add(0x00100010, "PN", nullptr);
    EXPECT_EQ(ValueLength(element), 0u);
    EXPECT_EQ(ValueBytes(element), nullptr);
    EXPECT_EQ(ValueToText(element), "");
    // The second way to have no value: here the slot itself is missing, while the element above
    // has a slot that holds null.
    TanDicomElement noSlot{element.header, nullptr};
    EXPECT_EQ(ValueLength(noSlot), 0u);
    EXPECT_EQ(ValueToText(noSlot), "");
    EXPECT_EQ(VrOf(element), 0x4E50); // PN: first character in the low byte
}

TEST(GetRange, SmallValuesAnswerInPlaceAndRefuseRangesOutside) {
    const std::string bytes(32, 'x');
    auto value = BytesValue(bytes);
    // kWholeValue stands for everything from the offset to the end, so it also works with an
    // offset inside the value. The pointers returned lie in the value's own memory; nothing is
    // copied.
    EXPECT_EQ(value->GetRange(0, kWholeValue), value->data);
    EXPECT_EQ(value->GetRange(0, 32), value->data);
    EXPECT_EQ(value->GetRange(31, 1), value->data + 31);
    EXPECT_EQ(value->GetRange(5, kWholeValue), value->data + 5);
    // An offset equal to the length is refused even for zero bytes. In the wrapping case 0x10 +
    // 0xFFFFFFF8 comes out as 8 in 32 bits, which would pass a plain comparison with 32.
    const struct {
        std::uint32_t offset, length;
    } refused[] = {
        {32, 0},
        {32, kWholeValue},
        {0, 33},
        {31, 2},
        // offset + length wraps past 2^32 and would look small: still outside.
        {0x10, 0xFFFFFFF8u},
        {1, 0xFFFFFFFEu},
    };
    for (const auto& r : refused)
        EXPECT_EQ(value->GetRange(r.offset, r.length), nullptr) << r.offset << "+" << r.length;

    TanCharArray empty;
    // With length zero even offset 0 lies outside, so the whole of an empty value is null and not
    // an empty range.
    EXPECT_EQ(empty.GetRange(0, kWholeValue), nullptr);
}

TEST(GetRange, LargeValuesMapOnlyTheRangeAskedFor) {
    std::vector<std::uint8_t> bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>('a' + i % 26);
    // PooledValue sets this pointer to the pool it makes for the value, so the test can read what
    // was asked of it.
    RecordingPool* pool = nullptr;
    auto value = PooledValue(bytes, pool);

    const std::uint8_t* piece = value->GetRange(1000, 255);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(std::memcmp(piece, bytes.data() + 1000, 255), 0);
    ASSERT_EQ(pool->maps.size(), 1u);
    EXPECT_EQ(pool->maps[0], std::make_pair(std::uint64_t{1000}, 255u));

    // To the end: the rest of the value, and the earlier view released first.
    ASSERT_NE(value->GetRange(69990, kWholeValue), nullptr);
    // The pool is given the real length, 70000 - 69990 = 10, and not the kWholeValue marker.
    EXPECT_EQ(pool->maps.back(), std::make_pair(std::uint64_t{69990}, 10u));
    EXPECT_EQ(pool->LiveViews(), 1u);

    const std::size_t asked = pool->maps.size();
    EXPECT_EQ(value->GetRange(69990, 20), nullptr);
    EXPECT_EQ(value->GetRange(70000, 1), nullptr);
    EXPECT_EQ(pool->maps.size(), asked); // refused before the pool is asked

    // The first call drops the view still held and asks the pool once, in vain; the second finds
    // no view and gives up. That is why the count rises by one and not by two.
    pool->failMapping = true;
    EXPECT_EQ(value->GetRange(0, 10), nullptr);
    EXPECT_EQ(value->GetRange(0, 10), nullptr); // no view held: the pool is not asked again
    EXPECT_EQ(pool->maps.size(), asked + 1);
}

TEST(GetRange, AnUnmappedLargeValueGivesNothingAndLeavesThePoolAlone) {
    RecordingPool* pool = nullptr;
    auto value = PooledValue(std::vector<std::uint8_t>(70000, 'a'), pool, false);
    EXPECT_EQ(value->GetRange(0, 10), nullptr);
    EXPECT_EQ(value->GetRange(0, kWholeValue), nullptr);
    EXPECT_TRUE(pool->maps.empty());
    {
        // Text conversion of the same value ends in empty text, not in an error.
        TanDicomValueSlot slot{value.get()};
        EXPECT_EQ(ValueToText(&slot), "");
    }
}

TEST(ValueClasses, ByteOrderCodecsAndRangeCheckedFields) {
    // Read as big-endian the pairs are 0x0102 = 258 and 0x00FF = 255; as little-endian the first
    // is 0x0201 = 513. The constructor's count is in values, while GetLength answers in bytes: 2 *
    // 2 = 4.
    const std::uint8_t stored[] = {0x01, 0x02, 0x00, 0xFF};
    TanCVSingle<std::uint16_t, TanBEV> big(stored, 2);
    EXPECT_EQ(big.Value(0), 258);
    EXPECT_EQ(big.Value(1), 255);
    EXPECT_EQ(big.GetLength(), 4u);
    TanCVSingle<std::uint16_t, TanLEV> little(stored, 2);
    EXPECT_EQ(little.Value(0), 513);
    // Index 2 is the first one past the end. The exception is caught by hand because its text is
    // checked as well, which EXPECT_THROW does not do.
    try {
        (void)big.Field(2);
        ADD_FAILURE() << "no out_of_range";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "vector");
    }

    const std::uint8_t doubleBytes[] = {0x40, 0x00, 0, 0, 0, 0, 0, 0}; // 2.0 big-endian
    EXPECT_EQ((TanCVSingle<double, TanBEV>(doubleBytes, 1).Value(0)), 2.0);
    const std::uint8_t floatBytes[] = {0x3F, 0xC0, 0x00, 0x00}; // 1.5f big-endian
    EXPECT_EQ((TanCVSingle<float, TanBEV>(floatBytes, 1).Value(0)), 1.5f);
    // A field takes exactly the bytes of its number, with nothing added, so an array of fields has
    // the layout of the stored bytes.
    static_assert(sizeof(TanVF<double, TanBEV>) == 8 && sizeof(TanVF<std::int16_t, TanLEV>) == 2);
}

TEST(ValueClasses, DestroyingAValueSetNotifiesTheNewLength) {
    struct Listener {
        // A start value that no notification here would give, so the 0 expected at the end must
        // come from the callback.
        std::uint32_t last = 99;
        int calls = 0;
        void Changed(std::uint32_t length) {
            last = length;
            ++calls;
        }
    } listener;
    {
        // The callback is bound after the value is filled, so filling it is not counted. The inner
        // block destroys the value while the listener is still alive.
        auto set = NumbersValue<std::uint16_t, TanLEV>({1, 2});
        set->OnChange = TanLengthCallback::Bind<Listener, &Listener::Changed>(&listener);
    }
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.last, 0u);
}

namespace {

class HostCharacters : public TanCharArray {
    using TanCharArray::TanCharArray;
};

// A host class whose value part is not its first base: its record lists several bases.
class Tagged {
public:
    virtual ~Tagged() = default;
    int tag = 7;
};
class TaggedCharacters : public Tagged, public TanCharArray {
public:
    using TanCharArray::TanCharArray;
};

// An object of a host module whose table is preceded by `record`, as the host's compiler would
// lay it out, for records built by hand.
struct ObjectWithRecord {
    explicit ObjectWithRecord(const void* record) : table{record, nullptr}, object(&table[1]) {}
    const void* table[2];
    const void* object;
    const void* Address() const { return &object; }
};

} // namespace

// The host carries its own records: same names, other addresses. Identity follows the name and
// the record's bases, and an object without a class record is of no class.
TEST(ValueClassIdentity, ComparesByNameAndWalksTheHostsBases) {
    using vuveza::platform::HostObjectClass;
    const auto* buffer = dynamic_cast<const abi::__class_type_info*>(&typeid(TanValueBuffer));
    const std::string charName = typeid(TanCharArray).name();
    const abi::__si_class_type_info foreignChars(charName.c_str(), buffer);
    const abi::__si_class_type_info foreignDerived("N4host12PrivateCharsE", &foreignChars);
    const std::string local = "*" + charName; // GCC's mark of a class local to its module
    const abi::__si_class_type_info localChars(local.c_str(), buffer);
    const ObjectWithRecord chars(&foreignChars), derived(&foreignDerived), marked(&localChars);
    const ObjectWithRecord withoutRecord(nullptr), notAClass(&typeid(int));

    EXPECT_STREQ(HostObjectClass(chars.Address()).Name(), charName.c_str());
    EXPECT_TRUE(HostObjectClass(chars.Address()).IsSameOrDerived(NamesOf<TanCharArray>()));
    EXPECT_TRUE(HostObjectClass(derived.Address()).IsSameOrDerived(NamesOf<TanCharArray>()));
    EXPECT_TRUE(HostObjectClass(derived.Address()).IsSameOrDerived(NamesOf<TanValueBuffer>()));
    EXPECT_FALSE(
        HostObjectClass(derived.Address()).IsSameOrDerived(NamesOf<TanCVArray<char, TanLEV>>()));
    EXPECT_STREQ(HostObjectClass(marked.Address()).Name(), charName.c_str());
    EXPECT_TRUE(HostObjectClass(marked.Address()).IsSameOrDerived(NamesOf<TanCharArray>()));
    for (const ObjectWithRecord* unknown : {&withoutRecord, &notAClass}) {
        EXPECT_EQ(HostObjectClass(unknown->Address()).Name(), nullptr);
        EXPECT_FALSE(HostObjectClass(unknown->Address()).IsSameOrDerived(NamesOf<TanCharArray>()));
    }
    const TanCVSingle<std::uint16_t, TanLEV> little;
    EXPECT_FALSE(
        HostObjectClass(&little).IsSameOrDerived(NamesOf<TanCVSingle<std::uint16_t, TanBEV>>()));

    TestDataSet set;
    TanDicomElement& host = set.Add(0x00100010, "PN", std::make_unique<HostCharacters>("X ", 2));
    EXPECT_EQ(ValueToText(host), "X");
    TanDicomElement& tagged =
        set.Add(0x00100020, "LO", std::make_unique<TaggedCharacters>("ID7", 3));
    EXPECT_EQ(ValueToText(tagged), "ID7");
}

// The names a Visual C++ host's type descriptors hold, as clang emits them for that ABI.
TEST(ValueClassIdentity, KnowsTheVisualCppNames) {
    const struct {
        vuveza::platform::ClassNames names;
        const char* expected;
    } cases[] = {
        {NamesOf<TanCharArray>(), ".?AVTanCharArray@ORN_dicom@@"},
        {NamesOf<TanValueBuffer>(), ".?AVTanValueBuffer@ORN_dicom@@"},
        {NamesOf<TanCVSingle<std::uint16_t, TanLEV>>(),
         ".?AV?$TanCVSingle@GUTanLEV@ORN_dicom@@@ORN_dicom@@"},
        {NamesOf<TanCVSingle<std::int16_t, TanBEV>>(),
         ".?AV?$TanCVSingle@FUTanBEV@ORN_dicom@@@ORN_dicom@@"},
        {NamesOf<TanCVSingle<double, TanBEV>>(),
         ".?AV?$TanCVSingle@NUTanBEV@ORN_dicom@@@ORN_dicom@@"},
        {NamesOf<TanCVArray<char, TanLEV>>(), ".?AV?$TanCVArray@DUTanLEV@ORN_dicom@@@ORN_dicom@@"},
        {NamesOf<TanCVArray<std::uint8_t, TanLEV>>(),
         ".?AV?$TanCVArray@EUTanLEV@ORN_dicom@@@ORN_dicom@@"},
#if defined(_WIN32)
        {NamesOf<TanCVSingle<DicomULong, TanLEV>>(),
         ".?AV?$TanCVSingle@KUTanLEV@ORN_dicom@@@ORN_dicom@@"},
        {NamesOf<TanCVArray<DicomLong, TanLEV>>(),
         ".?AV?$TanCVArray@JUTanLEV@ORN_dicom@@@ORN_dicom@@"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.names.visualCpp, c.expected);
}
