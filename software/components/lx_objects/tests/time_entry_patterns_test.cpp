/*
 * Runs one table of sample inputs through five expressions for typed times, first with Qt's
 * engines and then with Python's, and compares both with the same expected flags. Further tests
 * read the parts back from the capture groups and pin the date and time constants. The pattern
 * list sent to Python has to keep the order of the flags, since its results are read back by
 * position.
 */
#include "lx_objects/util/time_entry_patterns.h"

#include "python_full_match.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *input;
    bool clock;
    bool unit;
    bool twelveHour;
    bool durationInput;
    bool timeInput;
};

// Accepted by which expression; the validators match the whole text.
const Case CASES[] = {
    {"", true, true, false, true, true},
    {"1:30", true, false, false, true, true},
    {"1:2:3.45", true, false, false, true, true},
    {"1.234", false, true, false, true, true},
    {"1.5h", false, true, false, true, true},
    {"90m", false, true, false, true, true},
    {"2h30", false, true, false, true, true},
    {"12:30pm", false, false, true, false, true},
    {"13pm", false, false, true, false, false},
    {"0am", false, false, true, false, true},
    {"12:60pm", false, false, true, false, false},
    {"1:2:3:4", false, false, false, false, false},
    {"abc", false, false, false, false, false},
    {"1.5s", false, true, false, true, true},
    {"5PM", false, false, false, false, false},
};

// A match stores its captures in the QRegExp itself, so the by-value parameter gives it a copy to
// write to and leaves the shared pattern as it was.
bool exact(QRegExp re, const char *input)
{
    return re.exactMatch(QString::fromLatin1(input));
}

TEST(TimeEntryPatterns, AcceptsWhatEachFieldTakes)
{
    for (const Case &c : CASES) {
        EXPECT_EQ(exact(ClockDurationPattern, c.input), c.clock) << c.input;
        EXPECT_EQ(exact(UnitDurationPattern, c.input), c.unit) << c.input;
        // match() looks for a hit anywhere in the text, unlike exactMatch(), so a whole-text
        // requirement has to come from the pattern itself.
        EXPECT_EQ(TwelveHourTimePattern.match(QString::fromLatin1(c.input)).hasMatch(), c.twelveHour) << c.input;
        EXPECT_EQ(exact(DurationInputPattern, c.input), c.durationInput) << c.input;
        EXPECT_EQ(exact(TimeInputPattern, c.input), c.timeInput) << c.input;
    }
}

TEST(TimeEntryPatterns, GroupsHoldTheParts)
{
    QRegExp clock = ClockDurationPattern;
    ASSERT_TRUE(clock.exactMatch(QStringLiteral("1:30")));
    // mid(1, 3) drops the whole match at index 0. A group that took no part reads as an empty
    // string, so "1:30" leaves the second group empty and puts 30 in the third.
    EXPECT_EQ(clock.capturedTexts().mid(1, 3), QStringList({"1", "", "30"}));
    ASSERT_TRUE(clock.exactMatch(QStringLiteral("1:2:3.45")));
    EXPECT_EQ(clock.capturedTexts().mid(1), QStringList({"1", "2", "3", "45"}));

    QRegExp unit = UnitDurationPattern;
    ASSERT_TRUE(unit.exactMatch(QStringLiteral("2h30")));
    EXPECT_EQ(unit.cap(1), QStringLiteral("2"));
    EXPECT_EQ(unit.cap(3), QStringLiteral("30"));
    ASSERT_TRUE(unit.exactMatch(QStringLiteral("1.5h")));
    EXPECT_EQ(unit.cap(1), QStringLiteral("1.5"));
    ASSERT_TRUE(unit.exactMatch(QStringLiteral("4.25s")));
    // Group 3 serves two forms: the 30 after the hours in "2h30" and the whole seconds in "4.25s".
    EXPECT_EQ(unit.capturedTexts().mid(3), QStringList({"4", "25", "s"}));

    const QRegularExpressionMatch m = TwelveHourTimePattern.match(QStringLiteral("12:30:15.5pm"));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.capturedTexts().mid(1), QStringList({"12", "30", "15", "5", "pm"}));
}

// Python's engine is a second opinion on the whole-text matches of the table.
TEST(TimeEntryPatterns, PythonAgreesOnTheCases)
{
    QJsonArray patterns = {ClockDurationPattern.pattern(), UnitDurationPattern.pattern(),
                           TwelveHourTimePattern.pattern(), DurationInputPattern.pattern(),
                           TimeInputPattern.pattern()};
    QJsonArray inputs;
    for (const Case &c : CASES)
        inputs.append(QString::fromLatin1(c.input));
    const QJsonArray results = pythonFullMatches(patterns, inputs);
    // The loop below uses the result index on CASES, so a longer result would read past the end of
    // the table; the test stops here instead.
    ASSERT_EQ(results.size(), int(std::size(CASES)));
    for (int i = 0; i < results.size(); ++i) {
        const Case &c = CASES[i];
        const QJsonArray r = results[i].toArray();
        EXPECT_EQ(r[0].toBool(), c.clock) << c.input;
        EXPECT_EQ(r[1].toBool(), c.unit) << c.input;
        EXPECT_EQ(r[2].toBool(), c.twelveHour) << c.input;
        EXPECT_EQ(r[3].toBool(), c.durationInput) << c.input;
        EXPECT_EQ(r[4].toBool(), c.timeInput) << c.input;
    }
}

TEST(TimeEntryPatterns, DateAndTimeConstants)
{
    EXPECT_EQ(DefaultDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(TimeFormats[0], QStringLiteral("h:mm ap"));
    EXPECT_EQ(TimeFormats[1], QStringLiteral("hh:mm"));
    EXPECT_EQ(LongDateFormat, QStringLiteral("d MMMM yyyy"));
    EXPECT_EQ(DefaultEventStartTime, QTime(12, 0));
    EXPECT_EQ(DefaultEventEndTime, QTime(13, 0));
    EXPECT_EQ(DefaultEventStartTime.secsTo(DefaultEventEndTime), 3600);
    EXPECT_EQ(MidnightTime, QTime(0, 0));
    // A null QTime also gives 0 here, so it is the comparison with QTime(0, 0) above that shows
    // MidnightTime to be a real time.
    EXPECT_EQ(MidnightTime.msecsSinceStartOfDay(), 0);
    EXPECT_EQ(ReferenceDate, QDate(1, 1, 1));
    EXPECT_TRUE(ReferenceDate.isValid());
    EXPECT_EQ(Year2000Date, QDate(2000, 1, 1));
    EXPECT_EQ(InvalidSceneName, QStringLiteral("Invalid Scene"));
    EXPECT_EQ(InvalidSpaceName, QStringLiteral("Invalid Space"));
}

} // namespace
