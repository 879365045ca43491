/*
 * Checks the wording that EventSummaryModel builds for the task, start, end and recurrence rows,
 * and the signals it sends when a format changes. FixedSummary feeds the model from plain members
 * that a test changes directly, and SummaryTest gives it a known start, duration, formats and
 * locale. Row texts are read through the model's data method, so the way from the getters to the
 * rows is exercised too.
 */
#include "scheduling/views/event_summary_model.h"

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Scheduling;

namespace {

// Its members change without any signal, so the tests read a row again after each change.
class FixedSummary : public EventSummaryModel
{
public:
    // Refers to a member, so the reference stays valid as long as the model does.
    const Extent &extent() const override { return ext; }
    Recurrence recurrence() const override { return rec; }
    RecurrenceEnd recurrenceEnd() const override { return end; }
    QString taskText() const override { return taskDescription(name, place); }
    bool hasEvent() const override { return present; }

    Extent ext;
    Recurrence rec;
    RecurrenceEnd end;
    QString name = QStringLiteral("Evening look");
    QString place = QStringLiteral("Lobby");
    bool present = true;
};

class SummaryTest : public ::testing::Test
{
protected:
    // Fixes the default locale so that the expected texts do not depend on the machine. The old
    // one is saved first, for TearDown to restore.
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m.setDateFormat(QStringLiteral("yyyy-MM-dd"));
        m.setTimeFormat(QStringLiteral("HH:mm"));
        m.ext.setStartDate(QDate(2025, 3, 14));
        m.ext.setStartTime(QTime(18, 30));
        // 5400 seconds, which the end row shows as 1 hour(s) and 30 minute(s).
        m.ext.setDuration(5400);
    }
    void TearDown() override { QLocale::setDefault(saved); }

    // The text without the label that the display role puts in front.
    QString value(int row) const { return m.data(m.index(row), EventSummaryModel::ValueRole).toString(); }

    QLocale saved;
    FixedSummary m;
};

AstroTime astro(AstroType kind, qint64 offset)
{
    AstroTime a;
    a.kind = kind;
    a.offset = offset;
    return a;
}

} // namespace

TEST_F(SummaryTest, FourRowsWithLabelsAndValues)
{
    // Bits 0, 2 and 4 select Monday, Wednesday and Friday.
    m.rec.setWeekly(1 | 4 | 16);
    EXPECT_EQ(m.rowCount(), 4);
    const QStringList display = {
        m.data(m.index(0)).toString(), m.data(m.index(1)).toString(),
        m.data(m.index(2)).toString(), m.data(m.index(3)).toString()};
    EXPECT_EQ(display, (QStringList{"Task: Activate Evening look in Lobby", "Start: 2025-03-14 at 18:30",
                                    "End: After 1 hour(s) and 30 minute(s)",
                                    "Recurrence: Every Monday, Wednesday and Friday"}));
    EXPECT_EQ(m.data(m.index(2), EventSummaryModel::LabelRole).toString(), "End");
    EXPECT_EQ(m.data(m.index(3), EventSummaryModel::PropertyRole).value<EventSummaryProperty>(),
              EventSummaryProperty::Recurrence);
    // A role the model does not serve and a row it does not have both give an invalid QVariant.
    EXPECT_FALSE(m.data(m.index(1), Qt::ToolTipRole).isValid());
    EXPECT_FALSE(m.data(m.index(4), Qt::DisplayRole).isValid());
    // Without an event, even an existing row has no data.
    m.present = false;
    EXPECT_FALSE(m.data(m.index(0)).isValid());
}

TEST_F(SummaryTest, TaskDescriptions)
{
    // The missing name decides the text, even though a place is given.
    EXPECT_EQ(EventSummaryModel::taskDescription("", "Lobby"), "Data unavailable");
    EXPECT_EQ(EventSummaryModel::taskDescription("Look", ""), "Look");
    EXPECT_EQ(EventSummaryModel::taskDescription("Look", "Hall"), "Activate Look in Hall");
}

TEST_F(SummaryTest, StartAndEndTexts)
{
    struct Case
    {
        QDate date;
        AstroTime at;
        const char *expected;
    };
    // Offsets are in seconds and shown in whole minutes, cut toward zero: 90 gives 1, 59 gives no
    // offset and -61 gives 1 before. After a date, an exact event is joined with "at" and an
    // offset follows a comma.
    const Case cases[] = {
        {QDate(), astro(AstroType::Sunset, 90), "1 minute(s) after sunset"},
        {QDate(), astro(AstroType::Sunset, 59), "At sunset"},
        {QDate(), astro(AstroType::Sunrise, -61), "1 minute(s) before sunrise"},
        {QDate(2025, 3, 14), astro(AstroType::CivilDusk, 0), "2025-03-14 at civil dusk"},
        {QDate(2025, 3, 14), astro(AstroType::NauticalDawn, 600), "2025-03-14, 10 minute(s) after nautical dawn"},
        {QDate(2025, 3, 14), astro(AstroType::CivilDawn, -1200), "2025-03-14, 20 minute(s) before civil dawn"},
    };
    for (const Case &c : cases) {
        m.ext.setStartDateOnly(c.date);
        m.ext.setStartAstroTime(c.at);
        EXPECT_EQ(value(1), c.expected);
    }
    EXPECT_EQ(astroTypeName(AstroType::None), "");

    // 90061 = 86400 + 3600 + 60 + 1, one of each unit. Units with a zero count are left out, so 0
    // leaves just the opening word.
    EXPECT_EQ(EventSummaryModel::durationText(90061), "After 1 day(s), 1 hour(s), 1 minute(s) and 1 second(s)");
    EXPECT_EQ(EventSummaryModel::durationText(0), "After ");
    EXPECT_EQ(EventSummaryModel::durationText(7200), "After 2 hour(s)");

    // Takes the place of the duration, so the end row changes from a length of time to a moment.
    m.ext.setEndDateTime(QDateTime(QDate(2025, 3, 15), QTime(1, 0)));
    EXPECT_EQ(value(2), "2025-03-15 at 01:00");
    // An invalid date or time is left out together with the joining word. With neither, the string
    // is null and not merely empty.
    EXPECT_EQ(m.dateTimeText(QDate(), QTime(7, 5)), "07:05");
    EXPECT_EQ(m.dateTimeText(QDate(2025, 1, 2), QTime()), "2025-01-02");
    EXPECT_TRUE(m.dateTimeText(QDate(), QTime()).isNull());
}

TEST_F(SummaryTest, RecurrenceTexts)
{
    RecurrenceEnd onDate;
    onDate.setEndDate(QDate(2025, 6, 30));
    RecurrenceEnd afterCount;
    afterCount.setCount(5);
    // Left at its default, this end adds nothing after the pattern.
    RecurrenceEnd never;
    Recurrence once, daily, weekly, byDay, byDate, yearly, invalid;
    daily.setDaily(3);
    weekly.setWeekly(64);
    // 2 selects Tuesday, and bits 0 and 2 of the mask select the first and third of the month.
    byDay.setMonthlyByDay(2, 1 | 4);
    byDate.setMonthlyByDate(12);
    yearly.setType(RecurrenceType::Yearly);
    // A weekly type with no weekday chosen gives an empty text.
    invalid.setType(RecurrenceType::Weekly);
    struct Case
    {
        Recurrence rec;
        RecurrenceEnd end;
        const char *expected;
    };
    // A single event ignores its end. For the repeating ones, an end date adds "until" and a count
    // adds "stopping after".
    const Case cases[] = {
        {once, onDate, "No recurrence"},
        {once, never, "No recurrence"},
        {daily, onDate, "Every 3 day(s) until 2025-06-30"},
        {daily, afterCount, "Every 3 day(s), stopping after 5 recurrence(s)"},
        {daily, never, "Every 3 day(s)"},
        {weekly, onDate, "Every Sunday until 2025-06-30"},
        {weekly, afterCount, "Every Sunday, stopping after 5 recurrence(s)"},
        {byDay, never, "On the first and third Tuesday of every month"},
        {byDay, afterCount, "On the first and third Tuesday of every month, stopping after 5 recurrence(s)"},
        {byDate, onDate, "On day 12 of every month until 2025-06-30"},
        {byDate, never, "On day 12 of every month"},
        {yearly, never, "Every year"},
        {yearly, onDate, "Every year until 2025-06-30"},
        {invalid, never, ""},
    };
    for (const Case &c : cases) {
        m.rec = c.rec;
        m.end = c.end;
        EXPECT_EQ(value(3), c.expected);
    }
    // An end date that is not valid keeps the until form, with no date.
    RecurrenceEnd blank;
    blank.setEndDate(QDate());
    m.rec = yearly;
    m.end = blank;
    EXPECT_EQ(value(3), "Every year until ");
}

TEST_F(SummaryTest, FormatChangesSignalTheRowsTheyAffect)
{
    // Created after SetUp, so changes made to the formats there are not counted.
    QSignalSpy spy(&m, &QAbstractItemModel::dataChanged);
    // Setting the same format again is not a change and sends nothing.
    m.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(spy.count(), 0);
    m.setDateFormat(QStringLiteral("dd.MM.yyyy"));
    ASSERT_EQ(spy.count(), 1);
    // Argument 1 is the bottom-right index. The recurrence has no end date yet, so the range stops
    // at the end row.
    EXPECT_EQ(spy[0][1].toModelIndex().row(), 2);
    // The recurrence text now contains a date, so the next change of date format must reach row 3.
    // The assignment itself sends no signal.
    m.end.setEndDate(QDate(2025, 6, 30));
    m.setDateFormat(QString());
    EXPECT_EQ(spy[1][1].toModelIndex().row(), 3);
    m.setTimeFormat(QStringLiteral("h:mm"));
    // A time format affects the start and end rows, so the range is 1 to 2.
    EXPECT_EQ(spy[2][0].toModelIndex().row(), 1);
    EXPECT_EQ(spy[2][1].toModelIndex().row(), 2);
    m.present = false;
    // The format does change here; nothing is sent because hasEvent returns false.
    m.setTimeFormat(QString());
    EXPECT_EQ(spy.count(), 3);
}
