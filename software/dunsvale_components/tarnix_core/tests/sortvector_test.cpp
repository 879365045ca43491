#include "tarnix_core/containers/sortvector.h"
#include "tarnix_core/util/flat_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <vector>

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

// One map reused round after round, checked against std::map: keys in order,
// reversed, scattered and repeated, a walk half way through each round with
// lookups and inserts after it, and small rounds after a big one.
TEST(FlatMap, MatchesAnOrderedMapAcrossReuse)
{
    std::vector<uint32_t> big(5000);
    std::iota(big.begin(), big.end(), 0u);
    std::shuffle(big.begin(), big.end(), std::mt19937(7));
    std::vector<uint32_t> ascending(100), descending(100), scattered(300);
    std::iota(ascending.begin(), ascending.end(), 0u);
    std::iota(descending.rbegin(), descending.rend(), 0u);
    for (uint32_t i = 0; i < scattered.size(); ++i)
        scattered[i] = i * 7919u % 1000u;
    const std::vector<std::pair<const char *, std::vector<uint32_t>>> rounds = {
        {"ascending", ascending}, {"descending", descending}, {"scattered", scattered}, {"big", big},
        {"small after big", {5, 3, 9}}, {"repeats", {4, 4, 2, 4, 0xFFFFFFFEu}}, {"empty", {}},
    };
    Tarnix::FlatMap<uint32_t, int, Tarnix::IdHash> map;
    using Entries = std::vector<std::pair<uint32_t, int>>;
    const auto walked = [&] { return Entries(map.begin(), map.end()); };
    for (const auto &round : rounds) {
        const std::vector<uint32_t> &keys = round.second;
        std::map<uint32_t, int> expected;
        map.clear();
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(map.emplace(keys[i], static_cast<int>(i)).second,
                      expected.emplace(keys[i], static_cast<int>(i)).second)
                << round.first;
            if (i == keys.size() / 2) {
                EXPECT_EQ(walked(), Entries(expected.begin(), expected.end())) << round.first;
            }
        }
        EXPECT_EQ(map.size(), expected.size()) << round.first;
        for (const auto &entry : expected) {
            ASSERT_NE(map.find(entry.first), map.end()) << round.first;
            EXPECT_EQ(map.find(entry.first)->second, entry.second) << round.first;
        }
        EXPECT_EQ(map.count(123456u), 0u) << round.first;
        EXPECT_EQ(map.find(0xFFFFFFFFu), map.end()) << round.first;
        EXPECT_EQ(walked(), Entries(expected.begin(), expected.end())) << round.first;
        const auto bound = map.lower_bound(50);
        const auto expectedBound = expected.lower_bound(50);
        EXPECT_EQ(bound == map.end(), expectedBound == expected.end()) << round.first;
        if (bound != map.end() && expectedBound != expected.end()) {
            EXPECT_EQ(bound->first, expectedBound->first) << round.first;
        }
        // A lookup after the walk, then an insert that lands out of order.
        map[0xFFFFFFFFu] = -1;
        map[1] += 10;
        expected[0xFFFFFFFFu] = -1;
        expected[1] += 10;
        EXPECT_EQ(walked(), Entries(expected.begin(), expected.end())) << round.first;
    }
}

} // namespace
