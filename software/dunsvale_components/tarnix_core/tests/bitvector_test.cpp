/*
 * Pins down how a growable bit set behaves at its edges: past its size, across block borders, and
 * when empty. Each test builds a small set, changes it, and compares either single bits or the
 * full list of runs. Single-bit edits, the static difference and the two free range functions
 * differ in when they may change the size, so many checks pair a result with the size after it.
 */
#include "tarnix_core/util/bitvector.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Both ends of a pair are inclusive, so a lone bit 7 comes out as {7, 7}.
std::vector<std::pair<uint64_t, uint64_t>> runsOf(const bitvector &bits)
{
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    bits.forEachRun([&](uint64_t first, uint64_t last) { runs.emplace_back(first, last); });
    return runs;
}

} // namespace

TEST(Bitvector, ConstructWithOneBit)
{
    // The second argument is the index of the one set bit. 40 bits filling two blocks means blocks
    // of 32 bits: 40 / 32 rounds up to 2.
    bitvector bits(40, 33);
    EXPECT_EQ(bits.size(), 40u);
    EXPECT_EQ(bits.count(), 1u);
    EXPECT_TRUE(bits.testBit(33));
    EXPECT_EQ(bits.num_blocks(), 2u);
    bitvector none(10);
    EXPECT_TRUE(none.none());
}

TEST(Bitvector, SetToggleClearAndGrow)
{
    bitvector bits(32);
    // The flag decides whether an index past the end may grow the set. With false the call returns
    // false and the size stays 32; with true it grows to index + 1 = 41.
    EXPECT_FALSE(bits.setBit(40, false));
    EXPECT_EQ(bits.size(), 32u);
    EXPECT_TRUE(bits.none());
    EXPECT_TRUE(bits.setBit(40, true));
    EXPECT_EQ(bits.size(), 41u);
    EXPECT_TRUE(bits.testBit(40));

    EXPECT_TRUE(bits.toggleBit(40, false));
    EXPECT_FALSE(bits.testBit(40));
    // Index 41 is the first one past the 41 bits, so without the flag it is refused.
    EXPECT_FALSE(bits.toggleBit(41, false));
    EXPECT_TRUE(bits.toggleBit(50, true));
    EXPECT_EQ(bits.size(), 51u);
    EXPECT_TRUE(bits.testBit(50));

    EXPECT_TRUE(bits.clearBit(50));
    EXPECT_FALSE(bits.testBit(50));
    // Clearing past the end reports false and never grows the set; testing there reads as an unset
    // bit.
    EXPECT_FALSE(bits.clearBit(51));
    EXPECT_EQ(bits.size(), 51u);
    EXPECT_FALSE(bits.testBit(1000));
}

TEST(Bitvector, ForEachRun)
{
    bitvector bits(12);
    for (uint32_t bit : {1u, 2u, 3u, 7u, 9u, 10u})
        bits.setBit(bit, false);
    using Runs = std::vector<std::pair<uint64_t, uint64_t>>;
    EXPECT_EQ(runsOf(bits), (Runs{{1, 3}, {7, 7}, {9, 10}}));

    EXPECT_TRUE(runsOf(bitvector()).empty());
    EXPECT_TRUE(runsOf(bitvector(100)).empty());

    // 70 bits end inside the third block. The run must carry on over the borders at 32 and 64, yet
    // stop at 69 and not at the block's last bit, 95.
    bitvector edges(70);
    edges.set();
    EXPECT_EQ(runsOf(edges), (Runs{{0, 69}}));
    bitvector last(65, 64);
    EXPECT_EQ(runsOf(last), (Runs{{64, 64}}));
}

TEST(Bitvector, TravelsInSignalsUnderItsName)
{
    // Qt finds the type of a queued signal's argument by its registered name, and cannot queue the
    // call if the lookup gives UnknownType.
    EXPECT_NE(QMetaType::type("bitvector"), int(QMetaType::UnknownType));
}

TEST(Bitvector, DifferenceClearsTheSecondSetsBitsAndKeepsTheFirstsCount)
{
    bitvector a(40);
    for (uint32_t bit : {0u, 5u, 31u, 32u, 39u})
        a.setBit(bit, false);
    bitvector b(40);
    for (uint32_t bit : {5u, 32u, 33u})
        b.setBit(bit, false);
    const bitvector d = bitvector::difference(a, b);
    using Runs = std::vector<std::pair<uint64_t, uint64_t>>;
    // Bits 5 and 32 are in both sets and go; 33 is set only in b and changes nothing.
    EXPECT_EQ(runsOf(d), (Runs{{0, 0}, {31, 31}, {39, 39}}));
    EXPECT_EQ(d.size(), 40u);
    EXPECT_EQ(runsOf(a).size(), 4u) << "the inputs stay as they were";

    // A shorter or longer second set: only the bits inside the first count.
    bitvector shortB(8, 0);
    EXPECT_EQ(runsOf(bitvector::difference(a, shortB)), (Runs{{5, 5}, {31, 32}, {39, 39}}));
    // Bit 99 lies outside a's 40 bits and must not lengthen the result; bit 39 is the one that is
    // removed.
    bitvector longB(100, 99);
    longB.setBit(39, false);
    const bitvector cut = bitvector::difference(a, longB);
    EXPECT_EQ(cut.size(), 40u);
    EXPECT_EQ(runsOf(cut), (Runs{{0, 0}, {5, 5}, {31, 32}}));
}

TEST(Bitvector, RangesSetAndTestAcrossWordsAndPastTheCount)
{
    bitvector bits(100);
    // Covers bits 30 to 33, two on each side of the block border at 32.
    bitvectorSetRange(bits, 30, 4);
    for (uint32_t bit = 28; bit < 36; ++bit)
        EXPECT_EQ(bits.testBit(bit), bit >= 30 && bit < 34) << bit;
    struct Case
    {
        uint32_t start, count;
        bool any;
    };
    // Start 0 with count 30 stops at bit 29, just short of the range, and count 31 reaches bit 30.
    // A count of zero is false even on the set bit 31. In the last case start + count overflows 32
    // bits to 0x10, and the answer must still be false.
    for (const Case &c : {Case{0, 30, false}, Case{0, 31, true}, Case{33, 1, true}, Case{34, 66, false},
                          Case{31, 0, false}, Case{200, 5, false}, Case{0xFFFFFFF0u, 0x20, false}})
        EXPECT_EQ(bitvectorTestRange(bits, c.start, c.count), c.any) << c.start << "+" << c.count;
    // A range past the count grows the set to hold it.
    bitvectorSetRange(bits, 120, 8);
    EXPECT_EQ(bits.size(), 128u);
    EXPECT_TRUE(bitvectorTestRange(bits, 127, 1));
    bitvectorSetRange(bits, 5, 0);
    EXPECT_FALSE(bits.testBit(5));
}
