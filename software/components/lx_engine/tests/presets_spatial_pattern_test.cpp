/*
 * Checks the scalar field behind the spatial effects: prepare takes a parameter record and a grid
 * size, and valueAt then gives one number per pixel. Most tests collect a whole grid row by row
 * and compare it with values worked out from pixel centres. The rest cover repetition, seeded
 * kinds, the state before prepare and damaged input. The meaning of paramC depends on the kind:
 * usually a repetition count, but a seed for the constant and random kinds.
 */
#include "lx_engine/programming/spatial_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

ContourParameters presetsPattern(quint16 kind, quint16 angle = 0, quint32 repeat = 65536, quint16 mode = 0,
                                 qint16 twist = 0)
{
    ContourParameters p;
    p.contourKind = kind;
    p.angle = angle;
    // The signed twist is stored as its 16-bit pattern, so negative values survive in the unsigned
    // field.
    p.paramB = quint16(twist);
    p.paramC = repeat;
    p.paramD = mode;
    p.scratch = 0;
    return p;
}

// The values are in row order: pixel (x, y) is at index y * w + x, which the indexed checks rely
// on.
std::vector<double> presetsGrid(const ContourParameters &record, unsigned w, unsigned h)
{
    SpatialPattern pattern;
    pattern.prepare(record, w, h);
    std::vector<double> values;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            values.push_back(pattern.valueAt(int(x), int(y)));
    return values;
}

void presetsExpectGrid(const std::vector<double> &actual, const std::vector<double> &expected, double tolerance)
{
    // A fatal assertion only leaves the function it stands in, but that is enough here to keep the
    // loop from reading past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "pixel " << i;
}

TEST(PresetsSpatialPattern, PinnedGrids)
{
    // Pixels are sampled at their centres: column x of 4 gives (x + 0.5) / 4, so the ramp reaches
    // neither 0 nor 1.
    presetsExpectGrid(presetsGrid(presetsPattern(SpatialPattern::Linear), 4, 2),
                      {0.125, 0.375, 0.625, 0.875, 0.125, 0.375, 0.625, 0.875}, 1e-12);
    // Angle 90 runs from the top row to the bottom one.
    presetsExpectGrid(presetsGrid(presetsPattern(SpatialPattern::Linear, 90), 1, 4), {0.125, 0.375, 0.625, 0.875},
                      1e-12);
    // The value is 1 minus the distance to the nearest edge over half the shorter side. An outer
    // pixel is 0.5 from the edge, giving 1 - 0.5 / 2 = 0.75; an inner one is 1.5 away, giving
    // 0.25.
    presetsExpectGrid(presetsGrid(presetsPattern(SpatialPattern::Box), 4, 4),
                      {0.75, 0.75, 0.75, 0.75, 0.75, 0.25, 0.25, 0.75, 0.75, 0.25, 0.25, 0.75, 0.75, 0.75, 0.75, 0.75},
                      1e-12);
    // With only two rows every pixel is 0.5 from the top or bottom edge and half the height is 1,
    // so the whole grid is 0.5.
    presetsExpectGrid(presetsGrid(presetsPattern(SpatialPattern::Box), 6, 2), std::vector<double>(12, 0.5), 1e-12);

    ContourParameters vignette = presetsPattern(SpatialPattern::Vignette);
    // The values follow 1 - ((1 - x²)(1 - y²))^(1 / 2.2), with x and y measured from the centre in
    // half sides. At a 4 x 4 corner both are 0.75, so the product is 0.1914, its root 0.4716 and
    // the result 0.528.
    vignette.setValue(quint32(65536 / 2.2));
    const auto v3 = presetsGrid(vignette, 3, 3);
    EXPECT_NEAR(v3[4], 0.0, 1e-12);
    for (int corner : {0, 2, 6, 8})
        EXPECT_NEAR(v3[size_t(corner)], 0.41395, 5e-5);
    const auto v4 = presetsGrid(vignette, 4, 4);
    for (int corner : {0, 3, 12, 15})
        EXPECT_NEAR(v4[size_t(corner)], 0.52835, 5e-5);
    for (int middle : {5, 6, 9, 10})
        EXPECT_NEAR(v4[size_t(middle)], 0.05698, 5e-5);

    presetsExpectGrid(presetsGrid(presetsPattern(SpatialPattern::None), 3, 2), std::vector<double>(6, 0.0), 0);
    presetsExpectGrid(presetsGrid(presetsPattern(SpatialPattern::Constant), 3, 2), std::vector<double>(6, 0.5), 0);
}

TEST(PresetsSpatialPattern, DefaultStateIsNone)
{
    SpatialPattern pattern;
    EXPECT_EQ(pattern.record().contourKind, SpatialPattern::None);
    // valueAt has to work on a pattern that was never prepared.
    EXPECT_EQ(pattern.valueAt(3, 5), 0.0);
}

TEST(PresetsSpatialPattern, Angular)
{
    SpatialPattern pattern;
    pattern.prepare(presetsPattern(SpatialPattern::Angular), 3, 3);
    EXPECT_NEAR(pattern.valueAt(1, 0), 0.0, 1e-12);  // straight above the centre
    EXPECT_NEAR(pattern.valueAt(2, 1), 0.25, 1e-12); // straight to its right
    EXPECT_NEAR(pattern.valueAt(1, 2), 0.5, 1e-12);
    EXPECT_NEAR(pattern.valueAt(1, 1), 90.0 / 360.0, 1e-12); // atan2(0, 0) = 0
    pattern.prepare(presetsPattern(SpatialPattern::Angular, 30), 3, 3);
    // The centre counts as 90 degrees, and the pattern's angle is subtracted: 90 - 30 = 60, or
    // 1/6. The extra 720 in 810 only keeps the remainder positive.
    EXPECT_NEAR(pattern.valueAt(1, 1), (810 - 30) % 360 / 360.0, 1e-12);
}

TEST(PresetsSpatialPattern, RepetitionSawAndMirror)
{
    // Twice across an 8-pixel ramp: saw repeats, mirror runs back down.
    const auto saw = presetsGrid(presetsPattern(SpatialPattern::Linear, 0, 131072, 1), 8, 1);
    presetsExpectGrid(saw, {0.125, 0.375, 0.625, 0.875, 0.125, 0.375, 0.625, 0.875}, 1e-6);
    // Pixel 4 sits at 4.5 / 8 * 2 = 1.125 repetitions. Saw keeps the fraction, 0.125, while mirror
    // folds it to 2 - 1.125 = 0.875.
    const auto mirror = presetsGrid(presetsPattern(SpatialPattern::Linear, 0, 131072, 2), 8, 1);
    presetsExpectGrid(mirror, {0.125, 0.375, 0.625, 0.875, 0.875, 0.625, 0.375, 0.125}, 1e-6);
}

TEST(PresetsSpatialPattern, RadialClampsWithoutRepeat)
{
    // Radius H/2 = 1 on a wide grid: pixels beyond it give 1.
    const auto values = presetsGrid(presetsPattern(SpatialPattern::Radial), 8, 2);
    EXPECT_NEAR(values[3], std::sqrt(0.5 * 0.5 + 0.5 * 0.5), 1e-12);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[7], 1.0);
    ContourParameters fit = presetsPattern(SpatialPattern::Radial);
    // With scratch set to 1 the radius is larger, so the outermost column is no longer clamped to
    // 1.
    fit.scratch = 1;
    const auto fitted = presetsGrid(fit, 8, 2);
    EXPECT_LT(fitted[0], 1.0);
}

TEST(PresetsSpatialPattern, ChevronAndMirroredLinear)
{
    // Opening 0 is a ramp along (sin a, cos a): a = 0 runs down the rows.
    const auto ramp = presetsGrid(presetsPattern(SpatialPattern::Chevron), 1, 4);
    // Row y gives (y - 1) / 2, and row 0 would be negative, so it is held at 0.
    presetsExpectGrid(ramp, {0.0, 0.0, 0.5, 1.0}, 1e-12);
    const auto mirrored = presetsGrid(presetsPattern(SpatialPattern::MirroredLinear), 4, 1);
    // Distance from the middle over half the width: 1.5 / 2 = 0.75 and 0.5 / 2 = 0.25.
    presetsExpectGrid(mirrored, {0.75, 0.25, 0.25, 0.75}, 1e-12);
}

TEST(PresetsSpatialPattern, DamagedInputStaysFinite)
{
    // Zero-sized grids and a zero repeat count give finite values, no trap.
    for (quint16 kind = 0; kind <= 10; ++kind) {
        for (auto size : {std::pair<unsigned, unsigned>{0, 0}, {0, 3}, {3, 0}}) {
            SpatialPattern pattern;
            pattern.prepare(presetsPattern(kind, 45, 0, 1, 20), size.first, size.second);
            // Asks for a pixel although the grid has none; an infinity or NaN here would travel on
            // into the colours.
            const double v = pattern.valueAt(0, 0);
            EXPECT_TRUE(std::isfinite(v)) << kind;
        }
        SpatialPattern pattern;
        pattern.prepare(presetsPattern(kind, 45, 0, 2), 4, 4);
        EXPECT_TRUE(std::isfinite(pattern.valueAt(1, 2))) << kind;
    }
}

TEST(PresetsSpatialPattern, ConstantOffsetsAndRandomRepeat)
{
    SpatialPattern a, b;
    // The seed is in the upper 16 bits of paramC. Both offsets depend on it alone, so grids of
    // different sizes have to agree.
    ContourParameters constant = presetsPattern(SpatialPattern::Constant, 0, quint32(42) << 16);
    a.prepare(constant, 4, 4);
    b.prepare(constant, 8, 8);
    EXPECT_EQ(a.constantOffsetX(), b.constantOffsetX());
    EXPECT_EQ(a.constantOffsetY(), b.constantOffsetY());
    EXPECT_GE(a.constantOffsetX(), 0);
    EXPECT_LE(a.constantOffsetX(), 511);
    // The minimal-standard draws of seed 1: 48271 and 48271^2 mod (2^31 - 1).
    SpatialPattern one;
    one.prepare(presetsPattern(SpatialPattern::Constant, 0, 0), 2, 2);
    // In integers 48270 / 4194303 is 0, so the expected offset is 0. A seed of 0 has to behave
    // like seed 1.
    EXPECT_EQ(one.constantOffsetX(), int((48271ull - 1) / 4194303));

    const ContourParameters random = presetsPattern(SpatialPattern::Random, 0, quint32(9) << 16);
    // Two separate patterns with the same record must agree, so the values cannot depend on shared
    // random state.
    const auto first = presetsGrid(random, 4, 4), second = presetsGrid(random, 4, 4);
    EXPECT_EQ(first, second);
    for (double v : first) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
}

} // namespace
