// Values made here, converted in another module that carries its own copy of the value
// classes' type information: the dispatch must still recognise every class by its name.
#include <gtest/gtest.h>

#include <typeinfo>

#include "ValueToTextModule.h"
#include "vuveza/test/DicomValues.h"

using namespace ORN_dicom;
using namespace vuveza::test;

namespace {
class HostPixelWords : public TanCVArray<std::uint16_t, TanLEV> {
public:
    using TanCVArray::TanCVArray;
};

std::string TextInModule(std::unique_ptr<TanValueBasis> value) {
    TanDicomValueSlot slot{value.get()};
    char text[512];
    ValueToTextInModule(&slot, text, sizeof text);
    return text;
}
} // namespace

TEST(CrossModule, ClassesAreRecognisedByNameNotByTypeRecord) {
    EXPECT_NE(CharArrayTypeInModule(), static_cast<const void*>(&typeid(TanCharArray)));
    EXPECT_EQ(TextInModule(BytesValue("CT ")), "CT");
    EXPECT_EQ(TextInModule(NumbersValue<std::uint16_t, TanBEV>({512, 1})), "512\\1");
    EXPECT_EQ(TextInModule(NumbersValue<double, TanLEV>({0.5})), "0.5");
    const std::uint8_t words[] = {0x01, 0x00, 0xCD, 0xAB};
    EXPECT_EQ(TextInModule(std::make_unique<HostPixelWords>(words, 4)), "0001|ABCD");
    EXPECT_EQ(TextInModule(BytesValue<TanValueBuffer>("CT")), "");
}
