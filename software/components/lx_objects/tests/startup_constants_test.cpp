/*
 * Holds constant tables, text formats, drawing styles and small lookup functions to fixed expected
 * values, so that a changed entry fails here. The tests call them directly, and the permutation
 * test also reads a reference list from the test data folder. The first highlight colour is
 * changeable state shared by the whole process, unlike the other styles checked beside it.
 */
#include "lx_objects/enum_name_tables.h"
#include "lx_objects/util/startup_constants.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The table holds the 256 reference numbers and then the same 256 again, so entry i + 256 equals
// entry i and an index up to 511 needs no wrapping.
TEST(StartupConstants, NoisePermutationIsTheReferenceTwice)
{
    QFile file(QStringLiteral(TIRNEL_TEST_DATA_DIR "/constants/noise_permutation.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<int> reference;
    // simplified() turns line breaks and runs of blanks into single spaces, which then become
    // commas. Text such as "1, 2" gives "1,,2", so empty pieces have to be skipped or they would
    // count as zeros.
    for (const QByteArray &n : file.readAll().simplified().replace(' ', ',').split(','))
        if (!n.isEmpty())
            reference.push_back(n.toInt());
    // Both sizes are asserted before the loop, because it reads up to 255 and 511 with no check of
    // its own.
    ASSERT_EQ(reference.size(), size_t(256));
    ASSERT_EQ(NoisePermutation.size(), size_t(512));
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(NoisePermutation[i], reference[i]) << i;
        EXPECT_EQ(NoisePermutation[i + 256], NoisePermutation[i]) << i;
    }
}

TEST(StartupConstants, AstronomicalChoiceOrderByMode)
{
    // The numbers are indices into AstronomicalEventNames. Mode 0 gives all seven, and modes 1 and
    // 2 give shorter lists that also start with 2, the fixed time, whose type is None.
    EXPECT_EQ(astronomicalChoiceOrder(0), (std::vector<int>{2, 5, 3, 0, 1, 4, 6}));
    EXPECT_EQ(astronomicalChoiceOrder(1), (std::vector<int>{2, 5, 3, 0}));
    EXPECT_EQ(astronomicalChoiceOrder(2), (std::vector<int>{2, 1, 4, 6}));
    QStringList names;
    for (int i : astronomicalChoiceOrder(1))
        names << AstronomicalEventNames[size_t(i)].name;
    EXPECT_EQ(names, QStringList({"Fixed time", "Nautical dawn", "Civil dawn", "Sunrise"}));
    EXPECT_EQ(AstronomicalEventNames[2].type, Scheduling::AstroType::None);
}

TEST(StartupConstants, FeatureCategoriesAndFormats)
{
    EXPECT_EQ(FeatureCategoryNames,
              (std::vector<QString>{"Protocols", "Trigger", "Devices", "Editors", "Tags"}));
    EXPECT_EQ(ScheduleDayStart, QTime(0, 0));
    EXPECT_EQ(ScheduleLogDateTimeFormat, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    const QDateTime when(QDate(2024, 3, 9), QTime(7, 5, 3), Qt::UTC);
    // The month, day, hour, minute and second have one digit here, so the text proves that they
    // are padded with zeros.
    EXPECT_EQ(when.toString(ScheduleLogDateTimeFormat), QStringLiteral("2024/03/09 07:05:03"));
    const QUuid image(QStringLiteral("{6E33E16A-FBC7-4FA9-B50F-514FACD9C4F0}"));
    // The id was given in capitals and braces, but the address carries it in lower case without
    // braces.
    EXPECT_EQ(projectImageUrl(image).toString(),
              QStringLiteral("image://projectimages/6e33e16a-fbc7-4fa9-b50f-514facd9c4f0"));
    EXPECT_EQ(projectImageUrl(image).host(), QStringLiteral("projectimages"));
    EXPECT_EQ(scrambledScriptFileName(QStringLiteral("sensor.lua")), QStringLiteral("sensor.lua.dat"));
}

TEST(StartupConstants, PlanFixtureStyles)
{
    using namespace PlanFixtureStyles;
    const QPen &outline = outlinePen();
    EXPECT_EQ(outline.color(), QColor(Qt::black));
    // In Qt a pen of width 0 is cosmetic: it is drawn one pixel wide whatever the zoom.
    EXPECT_EQ(outline.width(), 0);
    EXPECT_TRUE(outline.isCosmetic());
    EXPECT_EQ(outline.style(), Qt::SolidLine);
    EXPECT_EQ(outline.capStyle(), Qt::SquareCap);
    EXPECT_EQ(outline.joinStyle(), Qt::MiterJoin);
    EXPECT_EQ(lightFillBrush().color(), QColor(255, 200, 200, 255));
    EXPECT_EQ(lightFillBrush().style(), Qt::SolidPattern);
    EXPECT_EQ(whiteBrush().color(), QColor(Qt::white));
    EXPECT_EQ(secondHighlightColour(), QColor(Qt::red));
    EXPECT_EQ(secondHighlightBrush().color(), QColor(Qt::red));
    EXPECT_EQ(secondHighlightPen().width(), 10);
    EXPECT_EQ(secondHighlightPen().color(), QColor(Qt::red));

    EXPECT_EQ(firstHighlightColour(), QColor(Qt::blue));
    EXPECT_EQ(firstHighlightPen().width(), 10);
    // The brush and the pen must follow the new colour, while the pen keeps its width, cap and
    // join.
    setFirstHighlightColour(QColor(Qt::green));
    EXPECT_EQ(firstHighlightColour(), QColor(Qt::green));
    EXPECT_EQ(firstHighlightBrush().color(), QColor(Qt::green));
    EXPECT_EQ(firstHighlightBrush().style(), Qt::SolidPattern);
    EXPECT_EQ(firstHighlightPen().color(), QColor(Qt::green));
    EXPECT_EQ(firstHighlightPen().width(), 10);
    EXPECT_EQ(firstHighlightPen().capStyle(), Qt::SquareCap);
    EXPECT_EQ(firstHighlightPen().joinStyle(), Qt::MiterJoin);
    // Without this, a repeated run in the same process would find green where the first check
    // expects blue.
    setFirstHighlightColour(QColor(Qt::blue));
}

TEST(StartupConstants, PaletteRolesAppliedByName)
{
    QPalette palette;
    const QPalette before = palette;
    // The lower-case name is not accepted: the call answers false and must leave the palette
    // untouched.
    EXPECT_FALSE(applyPaletteRole(palette, QPalette::Active, QStringLiteral("window"), Qt::red));
    EXPECT_EQ(palette, before);
    EXPECT_TRUE(applyPaletteRole(palette, QPalette::Active, QStringLiteral("Mid"), QColor(1, 2, 3)));
    EXPECT_EQ(PaletteRoleNames.value(QStringLiteral("Mid")), QPalette::ColorRole(5));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Mid), QColor(1, 2, 3));
    // The change applies to the colour group that was passed in, so the Disabled colour stays.
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Mid), before.color(QPalette::Disabled, QPalette::Mid));
    EXPECT_EQ(timecodeRateName(3), QStringLiteral("SMPTE30"));
    // Numbers outside the table, up to the largest 32-bit value, get a fallback name.
    EXPECT_EQ(timecodeRateName(200), QStringLiteral("Unknown"));
    EXPECT_EQ(timecodeRateName(0xFFFFFFFFu), QStringLiteral("Unknown"));
}

} // namespace
