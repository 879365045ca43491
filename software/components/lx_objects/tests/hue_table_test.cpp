/*
 * Checks the built-in hue tables at chosen points and for smooth ramps, then the stored form of a
 * table across stream versions. Old streams are put together token by token, since their layouts
 * differ from what write() produces for the current one. The same token builder also makes the
 * stream that is one entry too long.
 */
#include "lx_objects/hue_table.h"

#include "memory_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace TestStreams;

TEST(HueTable, BuiltInTellingValuesAndShape)
{
    struct Point
    {
        HueTable::BuiltIn table;
        int index;
        int level;
    };
    // The points sit at the ends, middles and flat parts of the ramps, where a wrong slope or
    // rounding shows. Red falls from 254 at 342 to 127 at 512, which is 127 levels in 170 steps.
    const Point points[] = {
        {HueTable::Red, 342, 254},
        {HueTable::Red, 512, 127},
        {HueTable::Red, 680, 1},
        {HueTable::Red, 1536, 128},
        {HueTable::Red, 0, 255},
        {HueTable::Red, 1000, 0},
        {HueTable::Red, 2047, 255},
        {HueTable::Green, 1, 1},
        {HueTable::Green, 170, 127},
        {HueTable::Green, 339, 254},
        {HueTable::Green, 1194, 127},
        {HueTable::Green, 0, 0},
        {HueTable::Green, 2047, 0},
        {HueTable::Blue, 852, 127},
        {HueTable::Blue, 1877, 127},
        {HueTable::Blue, 2047, 0},
        {HueTable::Blue, 1200, 255},
        {HueTable::RedWithAmber, 126, 253},
        {HueTable::RedWithAmber, 145, 129},
        {HueTable::RedWithAmber, 164, 6},
        {HueTable::RedWithAmber, 165, 0},
        {HueTable::Amber, 1, 2},
        {HueTable::Amber, 64, 130},
        {HueTable::Amber, 125, 254},
        {HueTable::Amber, 200, 255},
        {HueTable::Amber, 681, 0},
        {HueTable::GreenWithAmber, 166, 1},
        {HueTable::GreenWithAmber, 250, 124},
        {HueTable::GreenWithAmber, 339, 253},
        {HueTable::GreenWithAmber, 100, 0},
    };
    for (const Point &p : points)
        EXPECT_EQ(HueTable::builtIn(p.table)[size_t(p.index)], p.level)
            << "table " << p.table << " at " << p.index;

    // Ramps never jump by more than the steepest listed ramp.
    for (int t = HueTable::Red; t <= HueTable::Amber; ++t) {
        // The loop goes by enum value, so a table takes part only if its value lies between Red
        // and Amber. The limit of 7 comes from RedWithAmber, which falls from 253 at 126 to 129 at
        // 145, about 6.5 a step.
        const auto &levels = HueTable::builtIn(HueTable::BuiltIn(t));
        // Starting at 1 gives each entry a predecessor; the step from the last entry round to the
        // first is not compared.
        for (int i = 1; i < HueTable::SIZE; ++i)
            EXPECT_LE(std::abs(levels[size_t(i)] - levels[size_t(i - 1)]), 7) << "table " << t << " at " << i;
    }
}

TEST(HueTable, StreamVersionsAndBound)
{
    HueTable table;
    table.functionId = 77;
    table.name = "Red";
    table.whiteLevel = 0;
    table.levels = HueTable::builtIn(HueTable::Red);
    const HueTable back = roundTrip<HueTable>([&](OutStream &o) { table.write(o); },
                                              [](HueTable &t, InStream &i) { t.read(i); }, 505);
    EXPECT_EQ(back, table);

    // Version 167 has the name but no function id; 166 has neither.
    const auto oldTable = [](quint16 version, bool withName, quint32 entries) {
        // Token order is the layout itself: optional name, white level, then the tagged list with
        // its count ahead of the bytes.
        Tokens t;
        if (withName)
            t.push_back({Kind::String, QString("Green")});
        t.push_back({Kind::U8, quint8(200)});
        t.push_back({Kind::Tag, 34u});
        t.push_back({Kind::U32, entries});
        for (quint32 i = 0; i < entries; ++i)
            t.push_back({Kind::U8, quint8(i % 256)});
        t.push_back({Kind::EndTag, 34u});
        return MemoryInStream(version, t);
    };
    MemoryInStream v167 = oldTable(167, true, 3);
    HueTable named;
    // A short list is accepted: entries 0 to 2 are read and the rest of the table stays 0.
    named.read(v167);
    EXPECT_EQ(named.functionId, 0u);
    EXPECT_EQ(named.name, "Green");
    EXPECT_EQ(named.whiteLevel, 200);
    EXPECT_EQ(named.levels[2], 2);
    EXPECT_EQ(named.levels[3], 0);

    MemoryInStream v166 = oldTable(166, false, 2048);
    HueTable bare;
    bare.read(v166);
    EXPECT_TRUE(bare.name.isEmpty());
    // Entry 2047 holds 2047 % 256 = 255, which shows that a full list is read to its last place.
    EXPECT_EQ(bare.levels[2047], 255);

    MemoryInStream tooLong = oldTable(166, false, 2049);
    // One entry more than the table holds must throw instead of being cut off or written past the
    // end.
    HueTable rejected;
    EXPECT_THROW(rejected.read(tooLong), std::runtime_error);
}
