// A project whose schedule plays scenes on given days and times, simulated
// in the running program over several days: the date and time are set in
// the clock's editor, the rate stepped with the clock's buttons, the time
// moved by the clock and by Forward, and at each moment the engine must
// play what the schedule alone gives.

#include "scheduled_days_fixture.h"

namespace scheduled_days {

// Every rate step the clock's buttons offer, each followed by Forward: the
// clock jumps ten seconds times the rate, the engine's clock by as much,
// and the schedule plays what lies at the new moment, across midnight too.
TEST_F(ScheduledDays, EveryRateStepThenForward)
{
    setClock(QDate(2026, 3, 23), QTime(5, 45));
    play();
    ASSERT_EQ(simulation().stateMachine().state(), SimulatorState::Playing);
    expectPlaying(hallOnly(none, 0), "05:45");

    const struct
    {
        unsigned rate;
        QDateTime after;
        ObjectId hallScene;
        int hallLevel;
    } steps[] = {
        {1, QDateTime(QDate(2026, 3, 23), QTime(5, 45, 10), Qt::UTC), none, 0},
        {10, QDateTime(QDate(2026, 3, 23), QTime(5, 46, 50), Qt::UTC), none, 0},
        {30, QDateTime(QDate(2026, 3, 23), QTime(5, 51, 50), Qt::UTC), none, 0},
        {60, QDateTime(QDate(2026, 3, 23), QTime(6, 1, 50), Qt::UTC), none, 0},
        {120, QDateTime(QDate(2026, 3, 23), QTime(6, 21, 50), Qt::UTC), none, 0},
        {240, QDateTime(QDate(2026, 3, 23), QTime(7, 1, 50), Qt::UTC), morning, 25},
        {480, QDateTime(QDate(2026, 3, 23), QTime(8, 21, 50), Qt::UTC), none, 0},
        {900, QDateTime(QDate(2026, 3, 23), QTime(10, 51, 50), Qt::UTC), none, 0},
        {1800, QDateTime(QDate(2026, 3, 23), QTime(15, 51, 50), Qt::UTC), none, 0},
        {3600, QDateTime(QDate(2026, 3, 24), QTime(1, 51, 50), Qt::UTC), night, 50},
    };
    bool first = true;
    for (const auto &step : steps) {
        SCOPED_TRACE("rate " + std::to_string(step.rate));
        if (!first)
            clockWidget()->increaseAction()->trigger();
        first = false;
        ASSERT_EQ(clock()->rate(), step.rate);
        EXPECT_EQ(clockWidget()->rateLabel()->text(),
                  QStringLiteral("Rate: %1").arg(step.rate) + QChar(0x00D7));
        const int64_t engineBefore = PlaybackAPI::currentTime();
        action(SimulatorActions::Forward)->trigger();
        QCoreApplication::processEvents();
        const int64_t engineJump = PlaybackAPI::currentTime() - engineBefore;
        EXPECT_EQ(clock()->dateTime(), step.after);
        // The engine runs on at the rate between the two readings.
        EXPECT_GE(engineJump, int64_t(step.rate) * 1000);
        EXPECT_LT(engineJump, int64_t(step.rate) * 1000 + int64_t(step.rate) * 100 + 100);
        expectPlaying(hallOnly(step.hallScene, step.hallLevel), step.after.toString(Qt::ISODate).toStdString());
    }
    clockWidget()->increaseAction()->trigger();
    EXPECT_EQ(clock()->rate(), 3600u) << "the last step stays";
    clockWidget()->decreaseAction()->trigger();
    EXPECT_EQ(clock()->rate(), 1800u);
    clockWidget()->resetAction()->trigger();
    EXPECT_EQ(clock()->rate(), 1u);
}

// A week of the hall's schedule walked by the running clock and by jumps
// of the editor: overlapping entries (the later start wins, of two at one
// start the scene made later; the earlier
// end hands nothing on), the night entry across midnight, the date range's
// last day, the one-off date, the weekend without the weekday entry, the
// night of the clock change, and jumps back to earlier moments.
TEST_F(ScheduledDays, AWeekOfTheHallsSchedule)
{
    setClock(QDate(2026, 3, 23), QTime(17, 58));
    play();
    clockWidget()->increaseAction()->trigger();
    clockWidget()->increaseAction()->trigger();
    clockWidget()->increaseAction()->trigger();
    ASSERT_EQ(clock()->rate(), 60u);

    walk({
        {"before the evening", {}, {}, 0, QDateTime(QDate(2026, 3, 23), QTime(17, 58), Qt::UTC), hallOnly(none, 0)},
        {"evening starts", {}, {}, 2000, QDateTime(QDate(2026, 3, 23), QTime(18, 0), Qt::UTC), hallOnly(evening, 100)},
        {"night starts over the evening", QDate(2026, 3, 23), QTime(21, 59), 60000,
         QDateTime(QDate(2026, 3, 23), QTime(22, 59), Qt::UTC), hallOnly(night, 50)},
        {"the evening's end hands nothing on", {}, {}, 2000, QDateTime(QDate(2026, 3, 23), QTime(23, 1), Qt::UTC),
         hallOnly(night, 50)},
        {"the night across midnight", {}, {}, 60000, QDateTime(QDate(2026, 3, 24), QTime(0, 1), Qt::UTC),
         hallOnly(night, 50)},
        {"the night ends at two", QDate(2026, 3, 24), QTime(1, 59), 2000,
         QDateTime(QDate(2026, 3, 24), QTime(2, 1), Qt::UTC), hallOnly(none, 0)},
        {"the range's last morning", QDate(2026, 3, 24), QTime(7, 30), 0,
         QDateTime(QDate(2026, 3, 24), QTime(7, 30), Qt::UTC), hallOnly(morning, 25)},
        {"no morning after the range", QDate(2026, 3, 25), QTime(7, 30), 0,
         QDateTime(QDate(2026, 3, 25), QTime(7, 30), Qt::UTC), hallOnly(none, 0)},
        {"back to Monday evening", QDate(2026, 3, 23), QTime(18, 40), 0,
         QDateTime(QDate(2026, 3, 23), QTime(18, 40), Qt::UTC), hallOnly(evening, 100)},
        {"back within the day", QDate(2026, 3, 23), QTime(18, 20), 0,
         QDateTime(QDate(2026, 3, 23), QTime(18, 20), Qt::UTC), hallOnly(evening, 100)},
        {"back before the evening", QDate(2026, 3, 23), QTime(17, 0), 0,
         QDateTime(QDate(2026, 3, 23), QTime(17, 0), Qt::UTC), hallOnly(none, 0)},
        {"Friday: of two starting together the scene made later wins", QDate(2026, 3, 27), QTime(18, 15), 0,
         QDateTime(QDate(2026, 3, 27), QTime(18, 15), Qt::UTC), hallOnly(holiday, 100)},
        {"its end gives the evening back", {}, {}, 16000, QDateTime(QDate(2026, 3, 27), QTime(18, 31), Qt::UTC),
         hallOnly(evening, 100)},
        {"the one-off Saturday", QDate(2026, 3, 28), QTime(12, 30), 0,
         QDateTime(QDate(2026, 3, 28), QTime(12, 30), Qt::UTC), hallOnly(holiday, 100)},
        {"after the one-off", {}, {}, 90000, QDateTime(QDate(2026, 3, 28), QTime(14, 0), Qt::UTC), hallOnly(none, 0)},
        {"no evening on Saturday", QDate(2026, 3, 28), QTime(18, 30), 0,
         QDateTime(QDate(2026, 3, 28), QTime(18, 30), Qt::UTC), hallOnly(none, 0)},
        {"the night of the clock change", QDate(2026, 3, 29), QTime(0, 59), 60000,
         QDateTime(QDate(2026, 3, 29), QTime(1, 59), Qt::UTC), hallOnly(night, 50)},
        {"the clock-change night ends at two", {}, {}, 2000, QDateTime(QDate(2026, 3, 29), QTime(2, 1), Qt::UTC),
         hallOnly(none, 0)},
    });
}

// The foyer's entry half an hour after London's sunset, in winter time
// and in summer time: sunset on 23 March is about 18:18 GMT, on 22 June
// about 21:21 BST. The site's zone decides, not the computer's.
TEST_F(ScheduledDays, HalfAnHourAfterSunsetInWinterAndSummerTime)
{
    setClock(QDate(2026, 3, 23), QTime(17, 0));
    play();
    const struct
    {
        QDate date;
        QTime time;
        bool duskPlays;
        ObjectId hallScene;
        int hallLevel;
    } moments[] = {
        {QDate(2026, 3, 23), QTime(18, 44), false, evening, 100}, {QDate(2026, 3, 23), QTime(18, 53), true, evening, 100},
        {QDate(2026, 3, 23), QTime(20, 44), true, evening, 100},  {QDate(2026, 3, 23), QTime(20, 53), false, evening, 100},
        {QDate(2026, 6, 22), QTime(21, 47), false, evening, 100}, {QDate(2026, 6, 22), QTime(21, 56), true, evening, 100},
        {QDate(2026, 6, 22), QTime(23, 47), true, night, 50},     {QDate(2026, 6, 22), QTime(23, 56), false, night, 50},
    };
    for (const char *computerZone : {"Europe/London", "America/New_York", "Asia/Tokyo"}) {
        ScopedEnvironment computer("TZ", computerZone);
        for (const auto &m : moments) {
            setClock(m.date, m.time);
            expectPlaying({m.hallScene, m.hallLevel, m.duskPlays ? dusk : foyerOff, m.duskPlays ? 100 : 0},
                          std::string(computerZone) + " " + m.date.toString(Qt::ISODate).toStdString() + " " +
                              m.time.toString().toStdString());
        }
    }
}

// While paused the clock stands and Forward moves only the clock; Play
// brings the engine to the new moment.
TEST_F(ScheduledDays, ForwardWhilePausedTakesEffectOnPlay)
{
    setClock(QDate(2026, 3, 23), QTime(17, 55));
    play();
    for (int i = 0; i < 3; ++i)
        clockWidget()->increaseAction()->trigger();
    ASSERT_EQ(clock()->rate(), 60u);
    expectPlaying(hallOnly(none, 0), "17:55");
    action(SimulatorActions::Pause)->trigger();
    QCoreApplication::processEvents();
    action(SimulatorActions::Forward)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(clock()->dateTime(), QDateTime(QDate(2026, 3, 23), QTime(18, 5), Qt::UTC));
    pass(60000);
    EXPECT_EQ(clock()->dateTime(), QDateTime(QDate(2026, 3, 23), QTime(18, 5), Qt::UTC)) << "stands while paused";
    action(SimulatorActions::Play)->trigger();
    QCoreApplication::processEvents();
    expectPlaying(hallOnly(evening, 100), "after Play");
}

// Stop ends the simulation with a reset of the engine; Play starts it
// again, and the schedule must play what lies at the clock's moment, the
// same scene as before included.
TEST_F(ScheduledDays, PlayAfterStopPlaysTheScheduleAgain)
{
    const struct
    {
        const char *step;
        QDate date;
        QTime time;
        ObjectId hallScene;
        int hallLevel;
    } steps[] = {
        {"Monday evening", QDate(2026, 3, 23), QTime(18, 30), evening, 100},
        {"the same moment again", QDate(2026, 3, 23), QTime(18, 30), evening, 100},
        {"later the same evening", QDate(2026, 3, 23), QTime(18, 40), evening, 100},
        {"the next day's evening", QDate(2026, 3, 24), QTime(18, 30), evening, 100},
        {"the night", QDate(2026, 3, 24), QTime(22, 30), night, 50},
    };
    for (const auto &step : steps) {
        setClock(step.date, step.time);
        play();
        expectPlaying(hallOnly(step.hallScene, step.hallLevel), step.step);
        action(SimulatorActions::Stop)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
}

// Closing a project while it is simulated ends its simulated day: the next
// project's schedule plays nothing until its own simulation runs, and then
// from its own moment.
TEST_F(ScheduledDays, TheNextProjectStartsWithoutThePreviousSimulatedDay)
{
    setClock(QDate(2026, 3, 23), QTime(18, 5));
    play();
    expectPlaying(hallOnly(evening, 100), "the first project's evening");
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();

    ASSERT_TRUE(app.newProject());
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    build();
    expectPlaying({none, 0, none, 0}, "the next project before Play");
    setClock(QDate(2026, 3, 23), QTime(18, 30));
    play();
    expectPlaying(hallOnly(evening, 100), "the next project at 18:30");
    for (int i = 0; i < 3; ++i)
        clockWidget()->increaseAction()->trigger();
    pass(270000);
    expectPlaying(hallOnly(night, 50), "the next project at 23:00");
}

// The strip and its editor show the simulated wall-clock time as it is,
// without a zone: neither the UTC the clock stores its fields with nor the
// computer's own zone, which in summer is an hour off the shown time.
TEST_F(ScheduledDays, TheClockShowsItsWallTimeWithoutAZone)
{
    const struct
    {
        QDate date;
        QTime time;
    } moments[] = {{QDate(2026, 3, 23), QTime(18, 5)}, {QDate(2026, 6, 22), QTime(21, 56)}};
    for (const auto &m : moments) {
        const std::string when = m.date.toString(Qt::ISODate).toStdString();
        setClock(m.date, m.time);
        SimulatedDateTimeEdit *editor = clockWidget()->editor();
        editor->show();
        QCoreApplication::processEvents();
        const QString strip = clockWidget()->dateTimeButton()->text();
        const QString edited = editor->timeEdit()->text();
        const QString folder = QDir::tempPath() + QStringLiteral("/scheduled_days_") + m.date.toString(Qt::ISODate);
        EXPECT_TRUE(clockWidget()->grab().save(folder + QStringLiteral("_clock.png")));
        EXPECT_TRUE(editor->grab().save(folder + QStringLiteral("_editor.png")));
        editor->hide();
        const QString time = m.time.toString(QStringLiteral("HH:mm:ss"));
        EXPECT_TRUE(strip.contains(time)) << when << ": " << strip.toStdString();
        EXPECT_TRUE(edited.contains(time)) << when << ": " << edited.toStdString();
        for (const char *zone : {"UTC", "GMT", "BST"}) {
            EXPECT_FALSE(strip.contains(QLatin1String(zone))) << when << ": " << strip.toStdString();
            EXPECT_FALSE(edited.contains(QLatin1String(zone))) << when << ": " << edited.toStdString();
        }
    }
}

// Far from the schedule's own year: the daily night entry made in 2026
// still plays nine thousand years on, over the last year end the editor's
// four-digit years can name and into the year after it; centuries before
// the first entry nothing plays. The strip names each year it stands in.
TEST_F(ScheduledDays, FarYearsPlayTheSameSchedule)
{
    const std::vector<Walk> steps = {
        {"a weekday evening of 9999", QDate(9999, 12, 30), QTime(18, 30), 0,
         QDateTime(QDate(9999, 12, 30), QTime(18, 30), Qt::UTC), hallOnly(evening, 100)},
        {"the foyer's dusk in 9999", QDate(9999, 12, 31), QTime(17, 0), 0,
         QDateTime(QDate(9999, 12, 31), QTime(17, 0), Qt::UTC), {hallOff, 0, dusk, 100}},
        {"the last night of 9999", QDate(9999, 12, 31), QTime(23, 59), 0,
         QDateTime(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC), hallOnly(night, 50)},
        {"into the year 10000", {}, {}, 2000, QDateTime(QDate(10000, 1, 1), QTime(0, 1), Qt::UTC),
         hallOnly(night, 50)},
        {"that night ends at two", {}, {}, 120000, QDateTime(QDate(10000, 1, 1), QTime(2, 1), Qt::UTC),
         hallOnly(none, 0)},
        {"a night of 1900, before the first entry", QDate(1900, 3, 5), QTime(22, 30), 0,
         QDateTime(QDate(1900, 3, 5), QTime(22, 30), Qt::UTC), hallOnly(none, 0)},
        {"a night of the year 1", QDate(1, 1, 1), QTime(22, 30), 0, QDateTime(QDate(1, 1, 1), QTime(22, 30), Qt::UTC),
         hallOnly(none, 0)},
        {"the first night", QDate(2026, 3, 2), QTime(22, 30), 0, QDateTime(QDate(2026, 3, 2), QTime(22, 30), Qt::UTC),
         hallOnly(night, 50)},
        {"back to 9999", QDate(9999, 12, 31), QTime(22, 30), 0,
         QDateTime(QDate(9999, 12, 31), QTime(22, 30), Qt::UTC), hallOnly(night, 50)},
    };
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    for (int i = 0; i < 3; ++i)
        clockWidget()->increaseAction()->trigger();
    ASSERT_EQ(clock()->rate(), 60u);
    walk(steps, [&](const Walk &step) {
        const QString strip = clockWidget()->dateTimeButton()->text();
        EXPECT_TRUE(strip.contains(QString::number(step.at.date().year()))) << step.step << ": " << strip.toStdString();
    });
}

} // namespace scheduled_days
