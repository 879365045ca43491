/*
 * Exercises Extent, the start and end of an event, through its setters and getters. The end is a
 * duration, a clock time, an astronomical time or open, and the setters switch between these
 * kinds. The tests pin what a getter answers when another kind is set, how an end date follows the
 * start date, and how a duration turns into local wall time. The last ones show which fields count
 * for equality and that these survive being written and read back.
 */
#include "scheduling/event/event.h"
#include "test_dates.h"

#include "os/tests/scoped_environment.h"
#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Scheduling;

namespace {

Extent clockExtent(const QDate &start, const QTime &time)
{
    Extent e;
    e.setStartDate(start);
    e.setStartTime(time);
    return e;
}

} // namespace

// Pins the numbers, so inserting or reordering an enumerator fails here. None is the last value in
// both enumerations, not zero: a zeroed field would mean NauticalDawn or Duration.
TEST(Extent, EnumerationValues)
{
    EXPECT_EQ(int(AstroType::NauticalDawn), 0);
    EXPECT_EQ(int(AstroType::CivilDawn), 1);
    EXPECT_EQ(int(AstroType::Sunrise), 2);
    EXPECT_EQ(int(AstroType::Sunset), 3);
    EXPECT_EQ(int(AstroType::CivilDusk), 4);
    EXPECT_EQ(int(AstroType::NauticalDusk), 5);
    EXPECT_EQ(int(AstroType::None), 6);
    EXPECT_EQ(int(EventEndType::Duration), 0);
    EXPECT_EQ(int(EventEndType::DateTime), 1);
    EXPECT_EQ(int(EventEndType::Astronomical), 2);
    EXPECT_EQ(int(EventEndType::None), 3);
}

TEST(Extent, GettersAnswerOnlyForTheKindThatIsSet)
{
    const Extent none;
    EXPECT_TRUE(none.isDefault());
    EXPECT_EQ(none.getEndType(), EventEndType::None);
    EXPECT_FALSE(none.getEndDate().isValid());
    EXPECT_FALSE(none.getEndTime().isValid());
    EXPECT_FALSE(none.hasEndDate());
    EXPECT_EQ(none.getDuration(), 0);

    Extent astro = clockExtent(JAN1, QTime(8, 0));
    // Clock start and astronomical start exclude each other: setting one makes the getter of the
    // other answer with an invalid or default value.
    astro.setStartAstroTime({AstroType::Sunset, -600});
    EXPECT_FALSE(astro.getStartTime().isValid());
    EXPECT_EQ(astro.getStartAstroTime(), (AstroTime{AstroType::Sunset, -600}));
    astro.setStartTime(QTime(9, 0));
    EXPECT_EQ(astro.getStartAstroTime(), AstroTime());
    EXPECT_EQ(astro.getStartTime(), QTime(9, 0));
    EXPECT_FALSE(astro.isDefault());

    Extent e = clockExtent(JAN1, QTime(8, 0));
    e.setEndDate(JAN1.addDays(1));
    // setEndDate has already made this a clock end at midnight. The astronomical time replaces
    // that time but keeps the date.
    e.setEndAstroTime({AstroType::Sunrise, 60});
    EXPECT_EQ(e.getEndType(), EventEndType::Astronomical);
    EXPECT_EQ(e.getEndAstroTime(), (AstroTime{AstroType::Sunrise, 60}));
    EXPECT_FALSE(e.getEndTime().isValid());
    EXPECT_EQ(e.getDuration(), 0);
    EXPECT_EQ(e.getEndDate(), JAN1.addDays(1));
    e.setEndDate(QDate());
    EXPECT_EQ(e.getEndDate(), JAN1) << "an end kind with an invalid end date ends on its start date";
    e.setDuration(3600);
    EXPECT_EQ(e.getEndAstroTime(), AstroTime());
    EXPECT_FALSE(e.hasEndDate());
}

TEST(Extent, SetEndDateGivesAClockEndAtMidnightOnlyWhenThereWasNoEndDate)
{
    // Neither a duration nor an open end has an end date, so both passes must reach the same
    // result: 00:00 on the given day, with nothing left of the 7200 seconds.
    for (const bool fromDuration : {true, false}) {
        Extent e = clockExtent(JAN1, QTime(8, 0));
        if (fromDuration)
            e.setDuration(7200);
        e.setEndDate(JAN1.addDays(2));
        EXPECT_EQ(e.getEndType(), EventEndType::DateTime);
        EXPECT_EQ(e.getEndTime(), QTime(0, 0, 0, 0));
        EXPECT_EQ(e.getEndDate(), JAN1.addDays(2));
    }
    Extent astro = clockExtent(JAN1, QTime(8, 0));
    astro.setEndDate(JAN1);
    astro.setEndAstroTime({AstroType::CivilDusk, 0});
    // The end is astronomical by now, so a new date must move it without turning it back into a
    // clock end.
    astro.setEndDate(JAN1.addDays(5));
    EXPECT_EQ(astro.getEndType(), EventEndType::Astronomical);
    EXPECT_EQ(astro.getEndAstroTime(), (AstroTime{AstroType::CivilDusk, 0}));

    Extent clock = clockExtent(JAN1, QTime(8, 0));
    clock.setEndDateTime(QDateTime(JAN1, QTime(23, 30)));
    clock.setEndDate(JAN1.addDays(1));
    EXPECT_EQ(clock.getEndTime(), QTime(23, 30)) << "a clock end keeps its time";
}

TEST(Extent, SetStartDateMovesAnEndDateByTheSameDays)
{
    Extent threeDays = clockExtent(JAN1, QTime(20, 0));
    threeDays.setEndDate(JAN1.addDays(3));
    threeDays.setEndTime(QTime(2, 0));
    // The end lies three days after the start and keeps that distance: 27 February plus three is 1
    // March, as 2024 has a 29 February.
    threeDays.setStartDate(QDate(2024, 2, 27));
    EXPECT_EQ(threeDays.getEndDate(), QDate(2024, 3, 1));
    EXPECT_EQ(threeDays.getEndTime(), QTime(2, 0));
    // This setter moves the start alone, so the span shrinks from three days to two.
    threeDays.setStartDateOnly(QDate(2024, 2, 28));
    EXPECT_EQ(threeDays.getEndDate(), QDate(2024, 3, 1));

    Extent lasting = clockExtent(JAN1, QTime(20, 0));
    lasting.setDuration(5400);
    lasting.setStartDate(JAN1.addDays(10));
    EXPECT_EQ(lasting.startDate, JAN1.addDays(10));
    EXPECT_EQ(lasting.getDuration(), 5400);

    // Qt counts no days from an invalid date: the end lands on the new start.
    Extent noStart;
    noStart.setEndDate(JAN1.addDays(4));
    noStart.setStartDate(JAN1.addDays(7));
    EXPECT_EQ(noStart.getEndDate(), JAN1.addDays(7));
    Extent toNothing = clockExtent(JAN1, QTime(1, 0));
    toNothing.setEndDate(JAN1.addDays(1));
    // Adding days to an invalid QDate gives an invalid one, so clearing the start date clears the
    // end date too.
    toNothing.setStartDate(QDate());
    EXPECT_FALSE(toNothing.endDate.isValid());
}

TEST(Extent, DurationEndIsLocalWallTimeUnderEveryZone)
{
    struct Case
    {
        const char *zone;
        QDate date;
        QTime time;
        qint64 seconds;
        QDate endDate;
        QTime endTime;
    };
    // The duration counts elapsed seconds, not hours on the clock. In March, 00:30 plus 3600
    // seconds would be 01:30, an hour that London skips, so the clock shows 02:30. In October,
    // 23:00 plus four hours would be 03:00, but the clocks have gone back, so it shows 02:00.
    const Case cases[] = {
        {"UTC", JAN1, QTime(22, 0), 10800, JAN1.addDays(1), QTime(1, 0)},
        {"UTC", QDate(2024, 3, 31), QTime(0, 30), 3600, QDate(2024, 3, 31), QTime(1, 30)},
        // The clocks go forward at 01:00 on that day.
        {"Europe/London", QDate(2024, 3, 31), QTime(0, 30), 3600, QDate(2024, 3, 31), QTime(2, 30)},
        {"Europe/London", QDate(2024, 10, 26), QTime(23, 0), 4 * 3600, QDate(2024, 10, 27), QTime(2, 0)},
    };
    for (const Case &c : cases) {
        // An extent is given only a date and a time, so the zone comes from the process. It has to
        // be in place before the duration is set and the end is read.
        ScopedEnvironment tz("TZ", c.zone);
        Extent e = clockExtent(c.date, c.time);
        e.setDuration(c.seconds);
        EXPECT_EQ(e.getEndDate(), c.endDate) << c.zone << " " << c.date.toString().toStdString();
        EXPECT_EQ(e.getEndTime(), c.endTime) << c.zone << " " << c.date.toString().toStdString();
    }
    ScopedEnvironment tz("TZ", "UTC");
    Extent astroStart;
    astroStart.setStartDate(JAN1);
    astroStart.setStartAstroTime({AstroType::Sunrise, 0});
    astroStart.setDuration(90);
    EXPECT_EQ(astroStart.getEndTime(), QTime(0, 1, 30)) << "an astronomical start counts as midnight";
}

TEST(ExtentDeathTest, EndDateTimeOfAnExtentWithoutDurationIsABrokenInvariant)
{
    Extent e = clockExtent(JAN1, QTime(8, 0));
    e.setEndDate(JAN1);
    // The end date made this a clock end, and the default extent below has an open one; both break
    // the precondition. The pattern is a regular expression, hence the escaped brackets.
    EXPECT_DEATH(e.getEndDateTime(), "Assert: 'getEndType\\(\\) == EventEndType::Duration' is FALSE.*extent");
    EXPECT_DEATH(Extent().getEndDateTime(), "Assert: 'getEndType\\(\\) == EventEndType::Duration' is FALSE");
}

TEST(Extent, EqualityComparesOnlyWhatTheKindsMean)
{
    Extent a = clockExtent(JAN1, QTime(8, 0));
    Extent b = a;
    b.duration = 99; // hidden behind the open end
    EXPECT_TRUE(a == b);
    a.setDuration(60);
    b.setDuration(61);
    EXPECT_FALSE(a == b);

    Extent c = clockExtent(JAN1, QTime(8, 0));
    c.setEndDate(JAN1.addDays(1));
    Extent d = c;
    // Both ends are clock ends, so the astronomical field is ignored. The end time does count: d
    // moves from midnight to 00:00:01 below, and that is enough to differ.
    d.endAstro = {AstroType::Sunrise, 5};
    EXPECT_TRUE(c == d);
    d.setEndTime(QTime(0, 0, 1));
    EXPECT_TRUE(c != d);

    Extent e = clockExtent(JAN1, QTime(8, 0));
    e.setStartAstroTime({AstroType::Sunset, 0});
    Extent f = e;
    f.startTime = QTime(3, 0); // not meaningful for an astronomical start
    EXPECT_TRUE(e == f);
    f.startAstro.offset = 1;
    EXPECT_FALSE(e == f);
}

// Writes the extents one after another and reads them back in the same order. The number of
// extents is not stored, so the result is sized from the input before reading. The output is
// closed before the file is opened again, since buffered data might otherwise be missing.
template <typename Out, typename In> std::vector<Extent> throughStream(const std::vector<Extent> &extents,
                                                                    const QString &path)
{
    Out out(CurrentStreamVersion);
    out.open(path);
    for (const Extent &e : extents)
        e.write(out);
    out.close();
    std::vector<Extent> back(extents.size());
    In in;
    in.open(path, CurrentStreamVersion);
    for (Extent &e : back)
        e.read(in);
    return back;
}

TEST(Extent, EveryEndKindSurvivesBothStreamForms)
{
    // One extent for each end kind, in the order of the enumeration; the last keeps its open end
    // and gets an astronomical start.
    std::vector<Extent> extents(4, clockExtent(JAN1, QTime(7, 15)));
    // The negative duration checks that the sign survives. The large offset further down does not
    // fit in 32 bits, so it would come back changed if it were cut short.
    extents[0].setDuration(-5);
    extents[1].setEndDateTime(QDateTime(JAN1.addDays(2), QTime(3, 4, 5)));
    extents[2].setEndDate(JAN1.addDays(1));
    extents[2].setEndAstroTime({AstroType::NauticalDusk, 1234567890123LL});
    extents[3].setStartAstroTime({AstroType::CivilDawn, -30});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto binary = throughStream<BinaryOutStream, BinaryInStream>(extents, dir.filePath("extents.wrel"));
    const auto text = throughStream<TextOutStream, TextInStream>(extents, dir.filePath("extents.txt"));
    for (size_t i = 0; i < extents.size(); ++i) {
        // Equality skips fields that the kind hides, so this proves that the meaningful values
        // come back, not that every field does.
        EXPECT_TRUE(binary[i] == extents[i]) << i;
        EXPECT_TRUE(text[i] == extents[i]) << i;
    }
}
