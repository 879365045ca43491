/*
 * Checks the colour conversions and the range list parser. Fixed corner cases come first, then a
 * Python script writes a file of inputs with expected results, and each line is sent to the
 * conversion its first word names. Fixed-point results get tolerances worked out from the input
 * step, because integer rounding moves hue far more for pale colours than for strong ones. The
 * range list cases stand apart and share nothing with the colour tests.
 */
#include "tarnix_core/util/colour.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Tarnix;

TEST(ColourTest, FixedPointCornerCases)
{
    uint8_t r, g, b;
    // Both 65535 and 65536 must reach a full 255, so callers may use either as the top of the
    // scale.
    hsvToRgb(0, 65535, 65535, r, g, b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(255, 0, 0));
    hsvToRgb(0, 0, 65535, r, g, b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(255, 255, 255));
    // A full turn reads as hue 0.
    hsvToRgb(65536, 65536, 65536, r, g, b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(255, 0, 0));

    uint32_t h, s, v;
    rgbToHsv(255, 0, 0, h, s, v);
    // Pure red gives hue 65536, not 0, although both name the same point on the circle. Black and
    // white have no hue and give 0.
    EXPECT_EQ(std::make_tuple(h, s, v), std::make_tuple(65536u, 65536u, 65536u));
    rgbToHsv(0, 0, 0, h, s, v);
    EXPECT_EQ(std::make_tuple(h, s, v), std::make_tuple(0u, 0u, 0u));
    rgbToHsv(255, 255, 255, h, s, v);
    EXPECT_EQ(std::make_tuple(h, s, v), std::make_tuple(0u, 0u, 65536u));
    // Components above 255 are clamped, so 1000 still gives a value of 65536.
    rgbToHsv(1000, 1000, 1000, h, s, v);
    EXPECT_EQ(v, 65536u);
    rgbToHsv16(65536, 0, 0, h, s, v);
    EXPECT_EQ(std::make_tuple(h, s, v), std::make_tuple(65536u, 65536u, 65536u));
    rgbToHsv16(0, 0, 0, h, s, v);
    EXPECT_EQ(std::make_tuple(h, s, v), std::make_tuple(0u, 0u, 0u));
}

TEST(ColourTest, FloatSectorRoundedToSixWrapsToRed)
{
    // h - floor(h) of a tiny negative hue rounds to exactly 1, so the sector is 6.
    const float hue = -1e-9f;
    float r = -1, g = -1, b = -1;
    hsvToRgbF(hue, 1.0f, 1.0f, r, g, b);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_NEAR(g, 0.0f, 1e-5);
    EXPECT_NEAR(b, 0.0f, 1e-5);
}

// Hue distance on the circle, in turns.
double hueDistance(double a, double b)
{
    // Hues 0.99 and 0.01 differ by 0.98, but the way round through red is only 0.02, which is what
    // the minimum picks.
    const double d = std::fabs(a - b);
    return std::min(d, 1.0 - d);
}

TEST(ColourTest, AgreesWithTheStandardLibraryOracle)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cases.txt"));
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral(TIRNEL_TEST_DATA_DIR "/colorsys_oracle.py"), path});
    ASSERT_TRUE(python.waitForFinished(60000)) << python.errorString().toStdString();
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    int cases = 0;
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '));
        // Each line holds the conversion name, three inputs and three expected results.
        ASSERT_EQ(f.size(), 7);
        double x[6];
        for (int i = 0; i < 6; ++i)
            x[i] = f[i + 1].toDouble();
        const QString kind = f[0];
        ++cases;
        if (kind == QLatin1String("hsv2rgbf")) {
            float r, g, b;
            hsvToRgbF(float(x[0]), float(x[1]), float(x[2]), r, g, b);
            EXPECT_NEAR(r, x[3], 1e-5);
            EXPECT_NEAR(g, x[4], 1e-5);
            EXPECT_NEAR(b, x[5], 1e-5);
        } else if (kind == QLatin1String("rgb2hsvf")) {
            float h, s, v;
            rgbToHsvF(float(x[0]), float(x[1]), float(x[2]), h, s, v);
            EXPECT_NEAR(hueDistance(h, x[3]), 0.0, 1e-4) << f.join(' ').toStdString();
            EXPECT_NEAR(s, x[4], 1e-5);
            EXPECT_NEAR(v, x[5], 1e-5);
        } else if (kind == QLatin1String("hsv2rgb")) {
            uint8_t r, g, b;
            hsvToRgb(uint32_t(x[0]), uint32_t(x[1]), uint32_t(x[2]), r, g, b);
            // The sector fraction is biased up by almost one step before
            // saturation and value scale it, so a component can land two off.
            EXPECT_NEAR(r, x[3], 2) << f.join(' ').toStdString();
            EXPECT_NEAR(g, x[4], 2) << f.join(' ').toStdString();
            EXPECT_NEAR(b, x[5], 2) << f.join(' ').toStdString();
        } else {
            uint32_t h, s, v;
            const bool eightBit = kind == QLatin1String("rgb2hsv");
            if (eightBit)
                rgbToHsv(uint32_t(x[0]), uint32_t(x[1]), uint32_t(x[2]), h, s, v);
            else
                rgbToHsv16(uint32_t(x[0]), uint32_t(x[1]), uint32_t(x[2]), h, s, v);
            // One step of the input scale, in 65536ths.
            const double step = eightBit ? 65536.0 / 255 : 1;
            EXPECT_NEAR(s, x[4] * 65536, step + 1) << f.join(' ').toStdString();
            EXPECT_NEAR(v, x[5] * 65536, step + 1) << f.join(' ').toStdString();
            // Hue comes from component differences divided by the spread, so
            // one step of error in a component moves it by 1/(6 spread) turn.
            const double spread = std::max(x[4] * 65536 / step, 1.0);
            const double hueTolerance = 2 * 65536 / (6 * spread) + 1;
            // The remainder folds hue 65536 onto 0 before the distance is taken.
            EXPECT_NEAR(hueDistance((h % 65536) / 65536.0, x[3]) * 65536, 0, hueTolerance)
                << f.join(' ').toStdString();
        }
    }
    // An empty or shortened case file would pass the loop without a failure, so the count is
    // checked too.
    EXPECT_EQ(cases, 15000);
}

TEST(ColourTest, RangeLists)
{
    struct Case
    {
        const char *text;
        RangeList ranges;
        bool ok;
    };
    // Reversed bounds are put in order, and empty items are skipped. A bad item stops the parse
    // but keeps the ranges before it, so "1,x,3" still gives 1. An unreadable lower bound counts
    // as 0, while an unreadable upper bound is an error.
    const Case cases[] = {
        {"1-4, 8, 10", {{1, 4}, {8, 8}, {10, 10}}, true},
        {"5-2", {{2, 5}}, true},
        {"1,x,3", {{1, 1}}, false},
        {"1-2-3", {}, false},
        {"", {}, true},
        {"1,,2", {{1, 1}, {2, 2}}, true},
        {"65535, 65536", {{65535, 65535}}, false},
        {"x-5", {{0, 5}}, true},
        {"5-x", {}, false},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected answer, so a parser that left it alone would
        // fail.
        bool ok = !c.ok;
        EXPECT_EQ(parseRangeList(QString::fromLatin1(c.text), &ok), c.ranges) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    EXPECT_EQ(parseRangeList(QStringLiteral("3")).size(), 1);
}

} // namespace
