// The COM reference holder: each reference it takes is released exactly once, whether the
// holder goes, hands it on by moving, or is filled again by a COM call.
#include "platform/com_ref.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using vuveza::platform::ComRef;

struct Counted {
    int references = 1;
    unsigned long Release() { return static_cast<unsigned long>(--references); }
};

void HandOut(Counted* object, Counted** out) {
    *out = object;
}

TEST(ComRef, ReleasesEachReferenceOnce) {
    Counted first, second, third;
    {
        ComRef<Counted> held(&first);
        ComRef<Counted> moved(std::move(held));
        EXPECT_EQ(held.get(), nullptr);
        ComRef<Counted> assigned;
        assigned = std::move(moved);
        EXPECT_EQ(first.references, 1) << "nothing is released while one holder has it";

        HandOut(&second, assigned.put());
        EXPECT_EQ(first.references, 0) << "put() releases what was held";
        assigned = ComRef<Counted>(&third);
        EXPECT_EQ(second.references, 0);
        EXPECT_EQ(assigned.get(), &third);
    }
    EXPECT_EQ(first.references, 0);
    EXPECT_EQ(second.references, 0);
    EXPECT_EQ(third.references, 0);
}

} // namespace
