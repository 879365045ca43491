/*
 * Pins how LookBuilder merges what a cue's rows contribute into one Look. The tests push elements,
 * masks, sequences and entries into a builder in a chosen order, then read either the builder's
 * masks or the Look that build fills. Arrival order matters while adding, because elements that
 * share a target key compete at once by row, type and duration. The output is ordered by key and
 * row instead, so expected lists stay ascending even when the input was not.
 */
#include "lx_engine/programming/look_builder.h"

#include <gtest/gtest.h>

namespace {

// Calls clear before any setter so that the bits no setter touches have a known value. The row is
// stored as the source index, which is what the override rule compares.
Lkel presetsElement(quint16 target, int row, quint8 channel = 1, quint8 type = 0, int firstTime = 0)
{
    Lkel e;
    e.clear();
    e.setFixelId(target);
    e.setSourceIndex(quint16(row));
    e.setChannel(channel);
    e.setType(type);
    e.setFirstTime(firstTime);
    return e;
}

// Keeps the look's own order, so a comparison checks the sorting as well as which elements
// survived.
std::vector<int> presetsRows(const Look &look)
{
    std::vector<int> rows;
    for (const Lkel &e : look.elements())
        rows.push_back(e.sourceIndex());
    return rows;
}

TEST(PresetsLookBuilder, TargetKeys)
{
    // The key is (target + 1) * 32768 + channel: target 0 on channel 3 gives 32771, and target 5
    // on channel 0 gives 196608. A frame reference is keyed by its row alone, here 10, whatever
    // its target.
    EXPECT_EQ(LookBuilder::targetKey(presetsElement(0, 10, 3)), 32768 + 3);
    EXPECT_EQ(LookBuilder::targetKey(presetsElement(5, 10, 0)), 6 * 32768);
    EXPECT_EQ(LookBuilder::targetKey(presetsElement(5, 10, 0, LookBuilder::FRAME_REFERENCE_TYPE)), 10);
}

TEST(PresetsLookBuilder, OverrideRule)
{
    // Arrivals are listed in the order they are added. They all go to target 1, channel 1, so they
    // share one key and have to compete.
    struct Case
    {
        const char *name;
        std::vector<std::tuple<int, quint8, int>> arrivals; // row, type, duration
        std::vector<int> rows;
    } cases[] = {
        {"higher row replaces lower", {{10, 0, 100}, {20, 0, 100}}, {20}},
        {"lower row after higher is dropped", {{20, 0, 100}, {10, 0, 100}}, {20}},
        {"a longer lower element stays", {{10, 0, 500}, {20, 0, 100}}, {10, 20}},
        {"a longer lower element arriving late stays", {{20, 0, 100}, {10, 0, 500}}, {10, 20}},
        {"type 1 is never removed", {{10, 1, 100}, {20, 0, 100}}, {10, 20}},
        {"type 2 below stays", {{10, 2, 100}, {20, 0, 100}}, {10, 20}},
        {"type 8 over a lower row keeps it", {{10, 0, 100}, {20, 8, 100}}, {10, 20}},
        {"type 9 above lets a lower row in", {{20, 9, 100}, {10, 0, 100}}, {10, 20}},
        {"same row replaces", {{10, 0, 100}, {10, 0, 300}}, {10}},
    };
    for (const Case &c : cases) {
        // A fresh builder for each case, since leftover elements would compete with the next
        // case's arrivals.
        LookBuilder builder;
        for (const auto &a : c.arrivals)
            builder.addElement(presetsElement(1, std::get<0>(a), 1, std::get<1>(a)), std::get<2>(a));
        Look look;
        builder.build(look, 0);
        EXPECT_EQ(presetsRows(look), c.rows) << c.name;
    }
}

TEST(PresetsLookBuilder, DifferentChannelsDoNotMeet)
{
    LookBuilder builder;
    builder.addElement(presetsElement(1, 20, 1), 100);
    // Row 10 after row 20 would be dropped under the same key, as in the override cases. Channel 2
    // gives it a key of its own, so it stays.
    builder.addElement(presetsElement(1, 10, 2), 100);
    builder.addElement(presetsElement(0, 10, 2), 100);
    Look look;
    builder.build(look, 0);
    ASSERT_EQ(look.elements().size(), 3);
    // Targets in key order: target 0 first, then target 1's channels.
    EXPECT_EQ(look.elements()[0].fixelId(), 0);
    EXPECT_EQ(look.elements()[1].channel(), 1);
    EXPECT_EQ(look.elements()[2].channel(), 2);
}

TEST(PresetsLookBuilder, MasksAndTheirRuns)
{
    // Adds one mask for row 4 with time 300 and returns its runs. A mask without bits must not
    // contribute its time, so the fade stays 0, and the count check keeps at() from being called
    // for a row that has no entry.
    const auto runsOf = [](const std::vector<quint32> &bitsSet) {
        LookBuilder builder;
        bitvector bits(256);
        for (quint32 b : bitsSet)
            bits.set(b);
        builder.addMask(4, 300, bits);
        Look look;
        builder.build(look, 0);
        EXPECT_EQ(look.fadeTime(), bitsSet.empty() ? 0 : 300);
        return look.elementIndex().count(4) ? look.elementIndex().at(4).at(300) : std::vector<ElementRun>();
    };
    // Runs start on 64-bit boundaries. Bit 200 lies in the word starting at 192, so it is bit 200
    // - 192 = 8 of the second run; the empty words between split the two.
    const auto two = runsOf({0, 200});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].firstIndex, 0);
    EXPECT_EQ(two[1].firstIndex, 192);
    EXPECT_TRUE(two[1].bits.test(8));
    // Bits 0 and 100 fall in neighbouring words, 0..63 and 64..127, so they form a single run of
    // 128 bits.
    const auto one = runsOf({0, 100});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].bits.size(), 128u);
    EXPECT_TRUE(one[0].bits.test(100));
    EXPECT_TRUE(runsOf({}).empty());
}

TEST(PresetsLookBuilder, ChannelZeroAndFrameReferencesClearMasks)
{
    LookBuilder builder;
    bitvector bits(64);
    bits.set(3);
    bits.set(5);
    builder.addMask(10, 0, bits);
    builder.addMask(20, 0, bits);
    // A channel 0 element for target 3 in row 10 clears bit 3 of that row's mask and leaves bit 5
    // alone.
    builder.addElement(presetsElement(3, 10, 0), 100);
    EXPECT_FALSE(builder.masks().at(10).at(0).test(3));
    EXPECT_TRUE(builder.masks().at(10).at(0).test(5));
    builder.addElement(presetsElement(5, 10, 1), 100);
    EXPECT_TRUE(builder.masks().at(10).at(0).test(5)) << "only channel 0 clears";
    // A frame reference drops every mask of its own row, 20, rather than one target's bit.
    builder.addElement(presetsElement(0, 20, 0, LookBuilder::FRAME_REFERENCE_TYPE), 100);
    EXPECT_EQ(builder.masks().count(20), 0u);

    // A later mask is resized to the given set's length.
    bitvector shorter(8);
    shorter.set(1);
    builder.addMask(10, 0, shorter);
    EXPECT_EQ(builder.masks().at(10).at(0).size(), 8u);
    EXPECT_TRUE(builder.masks().at(10).at(0).test(1));
}

TEST(PresetsLookBuilder, BuildOrderAndTime)
{
    LookBuilder empty;
    Look look;
    empty.build(look, 120);
    EXPECT_TRUE(look.elements().isEmpty());
    EXPECT_EQ(look.fadeTime(), 120);

    LookBuilder builder;
    builder.addElement(presetsElement(2, 5, 1, 0, 250), 100);
    // Same target, channel and row as the element before. addElement would replace it, but the
    // plain add must leave the first time at 250, not 999.
    builder.addElementPlain(presetsElement(2, 5, 1, 0, 999));
    LookSequence sequence;
    sequence.append(0, 7);
    // Equal sequences are not merged: each call returns the next index, which elements use to
    // refer to their sequence.
    EXPECT_EQ(builder.addSequence(sequence), 0);
    EXPECT_EQ(builder.addSequence(sequence), 1);
    TimelineEl content;
    content.targets = {FixOrGroupKey(1, 4)};
    builder.addEntry(FixOrGroupKey(2, 9).value, content, 40, 400);
    // The same key again replaces the earlier entry, so 50 and 300 win over 40 and 400. The
    // replaced 400 must not linger in the fade time, which ends at 300.
    builder.addEntry(FixOrGroupKey(2, 9).value, content, 50, 300);
    builder.build(look, 0);
    ASSERT_EQ(look.elements().size(), 1);
    EXPECT_EQ(look.elements()[0].getFirstTime(), 250) << "plain add keeps the existing row";
    EXPECT_EQ(look.sequences().size(), 2u);
    ASSERT_EQ(look.entries().size(), 1u);
    EXPECT_EQ(look.entries()[0].first, 50);
    EXPECT_EQ(look.entries()[0].second, 300);
    // The entry's targets are rewritten to the key it was added under, in place of the content's
    // own (1, 4).
    EXPECT_EQ(look.entries()[0].content.targets, (std::set<FixOrGroupKey>{FixOrGroupKey(2, 9)}));
    EXPECT_EQ(look.fadeTime(), 300);
}

} // namespace
