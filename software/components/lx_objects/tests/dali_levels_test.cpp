/*
 * Checks that DaliLevels lists its entries in order of insertion, refuses a repeated function by
 * returning false, and answers null for an absent one.
 */
#include "lx_objects/programming/dali_levels.h"

#include <gtest/gtest.h>

TEST(DaliLevels, TheFirstLevelOfAFunctionStaysInItsPlace)
{
    DaliLevels levels;
    EXPECT_TRUE(levels.insert(5, 100));
    EXPECT_TRUE(levels.insert(0, 200));
    EXPECT_FALSE(levels.insert(5, 1)) << "a later level for the same function is ignored";
    ASSERT_NE(levels.find(5), nullptr);
    EXPECT_EQ(*levels.find(5), 100u);
    EXPECT_EQ(levels.find(7), nullptr);
    EXPECT_EQ(levels.entries(), (std::vector<DaliLevels::Entry>{{5, 100}, {0, 200}}));
}
