/*
 * Checks the arithmetic of value ranges, in which fractions run from 0 to 65536 across a range,
 * then the searches over lists of ranges, and last the element calls that pick a parameter's
 * ranges by key. The expected numbers also fix rounding, clamping and the answers for empty lists
 * and absent keys.
 */
#include "lx_objects/fixture_model.h"
#include "lx_objects/param_range.h"

#include <gtest/gtest.h>

namespace {

ParamRange range(quint16 low, quint16 high, quint16 flags = 0, const char *name = "")
{
    ParamRange r;
    r.low = low;
    r.high = high;
    r.flags = flags;
    r.name = QString::fromLatin1(name);
    return r;
}

} // namespace

TEST(ParamRange, ValueAndFraction)
{
    struct Case
    {
        ParamRange r;
        quint32 fraction;
        quint16 value;
    };
    // Halves round up: 32768 is half of 65536, and half of 255 is 127.5, which becomes 128. A
    // range with equal bounds gives its one value at 40000 too.
    const Case valueCases[] = {
        {range(0, 255), 0, 0},           {range(0, 255), 32768, 128},    {range(0, 255), 65536, 255},
        {range(0, 255, 0x8), 0, 255},    {range(0, 255, 0x8), 65536, 0}, {range(10, 20), 32768, 15},
        {range(0, 65535), 65536, 65535}, {range(100, 100), 40000, 100},
    };
    for (const Case &c : valueCases)
        EXPECT_EQ(c.r.valueAt(c.fraction), c.value) << c.r.low << ".." << c.r.high << " at " << c.fraction;

    // Here the value is the input and the fraction the expected result. 128 * 65536 / 255 is about
    // 32896.5 and comes back as 32896, without rounding up. Values beyond a bound take that
    // bound's fraction, so 9 in 10..20 gives 0, or 65536 when 0x8 reverses the range.
    const Case fractionCases[] = {
        {range(0, 255), 65536, 255},    {range(0, 255), 32896, 128},    {range(0, 255), 0, 0},
        {range(0, 255, 0x8), 65536, 0}, {range(0, 255, 0x8), 0, 255},   {range(10, 10), 0, 10},
        {range(10, 10), 0, 9},          {range(10, 10), 65536, 11},     {range(10, 20), 0, 9},
        {range(10, 20), 65536, 21},     {range(10, 20, 0x8), 65536, 9}, {range(10, 20, 0x8), 0, 21},
    };
    for (const Case &c : fractionCases)
        EXPECT_EQ(c.r.fractionOf(c.value), c.fraction) << c.r.low << ".." << c.r.high << " of " << c.value;

    EXPECT_EQ(ParamRange::valueAtBounds(32768, 0, 255, true), 128);
}

TEST(ParamRange, ListLookups)
{
    // 50 lies 41 above the first range and 50 below the second; with true it resolves to index 0,
    // with false to none. 15 is 5 away from both its neighbours and resolves to the lower index.
    const ParamRangeList gaps = {range(0, 9), range(100, 199)};
    EXPECT_EQ(findRangeIndex(gaps, 50, true), 0);
    EXPECT_EQ(findRangeIndex(gaps, 50, false), -1);
    EXPECT_EQ(findRangeIndex(gaps, 160, false), 1);
    EXPECT_EQ(findRangeIndex(gaps, 250, true), 1);
    EXPECT_EQ(findRangeIndex({range(0, 10), range(20, 30)}, 15, true), 0);
    EXPECT_EQ(findRangeIndex({}, 15, true), -1);
    EXPECT_EQ(findRange(gaps, 5), &gaps[0]);
    EXPECT_EQ(findRange(gaps, 50), nullptr);

    // An unflagged range is chosen over an earlier one with 0x1, and one with 0x2 over an earlier
    // unflagged one. If every range has 0x1, the first is the answer.
    const ParamRangeList mixed = {range(0, 0, 0x1), range(1, 200), range(201, 201, 0x1)};
    EXPECT_EQ(findDefault(mixed), &mixed[1]);
    const ParamRangeList singles = {range(0, 0, 0x1), range(1, 1, 0x1), range(2, 2, 0x1)};
    EXPECT_EQ(findDefault(singles), &singles[0]);
    const ParamRangeList proportional = {range(0, 10), range(11, 255, 0x2), range(5, 5)};
    EXPECT_EQ(findDefault(proportional), &proportional[1]);
    EXPECT_EQ(findDefault({}), nullptr);

    EXPECT_EQ(range(0, 0, 0x10, "strobe+").displayName(), "strobe");
    EXPECT_EQ(range(0, 0, 0, "strobe+").displayName(), "strobe+");
}

TEST(ParamRange, ElementRangeOperations)
{
    FixtureModelElement element;
    Parameter gobo;
    gobo.ranges = {range(0, 9, 0, "open"),       range(10, 19, 0, "gobo 1"),  range(20, 29, 0x10, "gobo 2+"),
                   range(30, 39, 0, "slow rnd"), range(40, 49, 0, "med rnd"), range(50, 59, 0, "fast rnd")};
    gobo.ranges[1].mode = 0;
    ParamRange spinning = range(60, 255, 0, "spin>");
    spinning.mode = 0x4;
    gobo.ranges.append(spinning);
    element.parameters.insert(10, gobo);
    EXPECT_EQ(element.optionRanges(10), QVector<int>({1}));
    EXPECT_EQ(element.optionRangesWithOpen(10), QVector<int>({0, 1}));
    EXPECT_TRUE(element.optionRanges(99).isEmpty());

    Parameter dimmer;
    dimmer.ranges = {range(0, 255, 0x2)};
    element.parameters.insert(0, dimmer);
    Parameter inverted;
    inverted.ranges = {range(55, 255, 0x8)};
    element.parameters.insert(4, inverted);
    EXPECT_EQ(element.defaultValueAt(0, 32768), 128);
    EXPECT_EQ(element.defaultLevel(0, 65536), 255);
    EXPECT_EQ(element.defaultLevel(0, 32768), 128);
    // The level ignores the range's bounds and direction: 55..255 reversed has the value 255 at
    // fraction 0, yet the level there is 0.
    EXPECT_EQ(element.defaultLevel(4, 0), 0);
    EXPECT_EQ(element.defaultLevel(4, 65536), 255);
    EXPECT_EQ(element.defaultRange(7), nullptr);
    EXPECT_EQ(element.defaultValueAt(7, 100), 0);
    EXPECT_EQ(element.defaultLevel(7, 100), 0);
}
