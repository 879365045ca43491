/*
 * Runs tables of inputs through the name comparison functions and the display helpers. The
 * comparison results are checked by sign, in a case-sensitive and a case-insensitive form, and the
 * latter also sorts a list. Texts and rectangles are compared with exact values.
 */
#include "tarnix_core/util/display_utils.h"
#include "tarnix_core/util/natural_compare.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Reduces a result to -1, 0 or 1, so the table depends on the order and not on the size of the
// number: 5 gives 1 - 0 = 1.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

struct CompareCase
{
    const char16_t* a;
    const char16_t* b;
    int expected;   // sign of naturalCompare
    int noCase;     // sign of naturalCompareNoCase
};

TEST(NaturalCompare, OrdersNamesAsPeopleExpect)
{
    const CompareCase cases[] = {
        {u"file9", u"file10", -1, -1},
        {u"file10", u"file9", 1, 1},
        {u"file10", u"file10", 0, 0},
        {u"x007", u"x7", -1, -1},      // leading zero: left-aligned, 0 against 7
        {u"x07", u"x070", -1, -1},     // left-aligned: the shorter run ends first
        {u"x12", u"x13", -1, -1},
        {u"x123", u"x13", 1, 1},       // right-aligned: the longer run is the larger number
        {u"a b", u"a  b", -1, -1},     // after shared white space, the text that goes on with white space is larger
        {u"a  b", u"a b", 1, 1},
        {u"ab", u"a b", 1, 1},         // nothing skipped: plain code-unit order, 'b' > ' '
        {u"abc", u"ABC", 1, 0},
        {u"Abc", u"abd", -1, -1},
        {u"", u"", 0, 0},
        {u"", u"a", -1, -1},
        {u"a", u"", 1, 1},
        {u"item", u"item2", -1, -1},
        {u"item2", u"item2b", -1, -1},
        {u"  a", u" b", 1, 1},      // white space that goes on sorts after a letter
        {u"v\u0663", u"v\u0662", 1, 1}, // other decimal digits count as digits
    };
    for (const CompareCase& c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        SCOPED_TRACE(("'" + a + "' vs '" + b + "'").toStdString());
        EXPECT_EQ(sign(Tarnix::naturalCompare(a, b)), c.expected);
        EXPECT_EQ(sign(Tarnix::naturalCompareNoCase(a, b)), c.noCase);
    }
}

TEST(NaturalCompare, SortsAListConsistently)
{
    // Digits after a leading zero compare from the left, so 009 precedes 01 at the second digit
    // and 01 precedes 1 at the first, while 9 and 10 go by value. A case-sensitive order would put
    // the lower-case name last.
    QStringList names = {"Fixture 10", "Fixture 9", "Fixture 1", "fixture 2", "Fixture 009", "Fixture 01"};
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return Tarnix::naturalCompareNoCase(a, b) < 0; });
    EXPECT_EQ(names, QStringList({"Fixture 009", "Fixture 01", "Fixture 1", "fixture 2", "Fixture 9", "Fixture 10"}));
}

TEST(DisplayUtils, DstRuleTexts)
{
    // The default locale is process-wide, so it is set for the English names below and set again
    // at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    struct Case
    {
        DstTransitionRule rule;
        const char* expected;
    };
    // The first field is the month, and 0 there yields an empty text. Both 0 and 7 mean Sunday, 0
    // in the third field asks for the last such day, and the final field counts minutes: 61 reads
    // 01:01.
    const Case cases[] = {
        {{3, 0, 0, 1, 120}, "Last Sunday of March at 02:00 Local Standard Time"},
        {{10, 7, 0, 0, 180}, "Last Sunday of October at 03:00"},
        {{11, 1, 8, 2, 61}, "First Monday on or after November 8 at 01:01 UTC"},
        {{0, 1, 8, 2, 61}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule.text(), QString::fromUtf8(c.expected));
    QLocale::setDefault(QLocale::c());
}

TEST(DisplayUtils, CoordinateTexts)
{
    // A leading 1 selects S or W, while 0 and 2 give N and E.
    EXPECT_EQ(Tarnix::coordinateText({1, 51, 30, 26}, Tarnix::AXIS_LATITUDE), QString::fromUtf8("51° 30′ 26″ S"));
    EXPECT_EQ(Tarnix::coordinateText({0, 51, 30, 26}, Tarnix::AXIS_LATITUDE), QString::fromUtf8("51° 30′ 26″ N"));
    EXPECT_EQ(Tarnix::coordinateText({1, 0, 7, 0}, Tarnix::AXIS_LONGITUDE), QString::fromUtf8("0° 7′ 0″ W"));
    EXPECT_EQ(Tarnix::coordinateText({2, 120, 0, 5}, 5), QString::fromUtf8("120° 0′ 5″ E"));
}

TEST(DisplayUtils, FitRectModes)
{
    const QRectF frame(10, 20, 200, 100);
    struct Case
    {
        int mode;
        QRectF expected;
    };
    // For the 25x50 picture the scales are 200/25 = 8 and 100/50 = 2: fitting inside takes 2,
    // covering takes 8. The result is centred, so covering starts at y = 20 + (100 - 400) / 2 =
    // -130.
    const Case cases[] = {
        {Tarnix::FIT_INSIDE, QRectF(85, 20, 50, 100)},   // 50x100 picture scaled to fit: 50x100
        {Tarnix::FIT_COVER, QRectF(10, -130, 200, 400)}, // scaled to cover: 200x400
        {Tarnix::FIT_STRETCH, frame},
        {Tarnix::FIT_KEEP, QRectF(85, 45, 50, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QRectF picture(0, 0, 50, c.mode == Tarnix::FIT_KEEP ? 50 : 100);
        if (c.mode == Tarnix::FIT_INSIDE || c.mode == Tarnix::FIT_COVER)
            picture = QRectF(0, 0, 25, 50);
        Tarnix::fitRect(frame, c.mode, picture);
        EXPECT_EQ(picture, c.expected);
    }
}

} // namespace
