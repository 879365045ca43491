#include "tarnix_core/containers/sortvector.h"

#include <gtest/gtest.h>

namespace {

struct Element : sortvector_el {
    explicit Element(int v = 0) : value(v) {}
    sortvector_el *clone() const override { return new Element(*this); }
    int value;
};

TEST(SortvectorDeathTest, AtOnAnEmptySlotIsABrokenInvariant)
{
    sortvector<Element> v(16, 4, 4);
    ASSERT_EQ(v.insert(std::make_unique<Element>(7)), 0);
    ASSERT_EQ(v.insert(std::make_unique<Element>(8)), 1);
    EXPECT_EQ(v.at(1).value, 8);
    v.remove(0);
    ASSERT_FALSE(v.exists(0));
    ASSERT_LT(0u, v.slotCount());
    EXPECT_DEATH(v.at(0), "Assert: 'vector\\[id\\] != nullptr' is FALSE");
    // A slot that was never filled is the same breach.
    EXPECT_DEATH(v.at(2), "Assert: 'vector\\[id\\] != nullptr' is FALSE");
}

} // namespace
