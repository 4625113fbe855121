// The slots the C++ half of the binary contract gives each operation, read from the compiler's
// own member-function pointers: under the Itanium C++ ABI (GCC, clang, mingw-w64) a pointer to
// a virtual function holds 1 + the operation's byte offset in the table. Visual C++ hosts lay
// the same classes out with one slot per destructor; these are the slots they call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "vuveza/DisplayEntity.h"
#include "vuveza/HostDataSet.h"

namespace {

template <class Member> long SlotOf(Member member) {
    struct Representation {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(Member) == sizeof(Representation));
    Representation bits;
    std::memcpy(&bits, &member, sizeof bits);
    if (bits.pointer % 2 == 0)
        return -1; // not a virtual function
    return static_cast<long>((bits.pointer - 1) / sizeof(void*));
}

} // namespace

TEST(SlotLayout, EveryContractOperationHasTheSlotAVisualCppHostCalls) {
    using namespace ORN_image;
    using namespace ORN_dicom;
    using ORN_std::iMEMORY_POOL;
    const struct {
        const char* operation;
        long slot;
        long expected;
    } cases[] = {
        {"iDISPLAY_ENTITY::DrawClipped", SlotOf(&iDISPLAY_ENTITY::DrawClipped), 0},
        {"iDISPLAY_ENTITY::RenderToBuffer", SlotOf(&iDISPLAY_ENTITY::RenderToBuffer), 2},
        {"iDISPLAY_ENTITY::GetLastErrorText", SlotOf(&iDISPLAY_ENTITY::GetLastErrorText), 9},
        {"iDISPLAY_ENTITY destructor", SlotOf(&iDISPLAY_ENTITY::ScalarDeletingDestructor), 10},
        {"iNOTE::SetFont", SlotOf(&iNOTE::SetFont), 11},
        {"iNOTE::AnchorToBounds", SlotOf(&iNOTE::AnchorToBounds), 19},
        {"iNOTE::SetText", SlotOf(&iNOTE::SetText), 21},
        {"iNOTE::AlignRightTop", SlotOf(&iNOTE::AlignRightTop), 29},
        {"iNOTE::Clear", SlotOf(&iNOTE::Clear), 30},
        {"iDISPLAY_LIST::ReplaceEntity", SlotOf(&iDISPLAY_LIST::ReplaceEntity), 24},
        {"TanValueBasis destructor", SlotOf(&TanValueBasis::ScalarDeletingDestructor), 0},
        {"TanValueBasis::GetLength", SlotOf(&TanValueBasis::GetLength), 1},
        {"iMEMORY_POOL destructor", SlotOf(&iMEMORY_POOL::ScalarDeletingDestructor), 0},
        {"iMEMORY_POOL::MapRange", SlotOf(&iMEMORY_POOL::MapRange), 3},
        {"iMEMORY_POOL::ReleaseView", SlotOf(&iMEMORY_POOL::ReleaseView), 5},
        {"iMEMORY_POOL::GetLastErrorText", SlotOf(&iMEMORY_POOL::GetLastErrorText), 7},
        {"TanDicomTag::GetTag", SlotOf(&TanDicomTag::GetTag), 2},
        {"TanDicomVR::GetVR", SlotOf(&TanDicomVR::GetVR), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.slot, c.expected) << c.operation;
}
