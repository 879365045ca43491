// A shop's opening times set up as a person would, through the opening-times
// tag set of a new project and its period commands, then simulated day by
// day in the running program: which tag is active and which scene plays at
// each moment, worked out from the week's hours and the extra events alone.

#include "scheduled_tags_fixture.h"

#include "orbisk/commands/open_period_commands.h"
#include "orbisk/commands/operations/open_period_operations.h"
#include "orbisk/models/opening_times_model.h"

#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QTemporaryDir>

namespace scheduled_days {

namespace {

enum Weekday : quint8
{
    Sunday = 0,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
    AnyDay
};

} // namespace

class OpeningTimesSimulated : public ScheduledTimelinesAndTags
{
protected:
    void build() override
    {
        addHallAndFoyer();
        {
            Archive::EditTransaction edit(db);
            shop = createTagSet(TagSet::OpeningTimes, nullptr);
            // Without a fade, each change shows at once in the levels.
            Archive::editObject<TagSet>(shop, db)->fadeTime = 0;
            edit.commit();
        }
        QCoreApplication::processEvents();
        const auto set = periods();
        ASSERT_TRUE(bool(set));
        ASSERT_EQ(set->tagIds.size(), 2u);
        closed = set->tagIds[0];
        open = set->tagIds[1];
        hallClosed = addTaggedScene(hall, hallDimmer, 25, QPointF(100, 400), closed);
        hallOpen = addTaggedScene(hall, hallDimmer, 75, QPointF(250, 400), open);
        engine()->undoManager()->projectStack()->clear();
    }

    Archive::ConstObjectPtr<OpeningTimesTagSet> periods() const
    {
        return Archive::ConstObjectPtr<OpeningTimesTagSet>(Archive::getObject(TagSet::ARRAY_ID, shop, db));
    }
    // The event of the set's period that opens on the weekday at the time.
    qint32 periodOn(quint8 day, const QTime &opens = QTime(9, 0)) const
    {
        for (const OpenPeriod &p : periods()->openPeriods)
            if (p.openDay == day && p.openTime == opens)
                return qint32(p.scheduledEventId);
        ADD_FAILURE() << "no period on day " << int(day);
        return -1;
    }
    // A period added as the open-period page adds one: appended to the set,
    // then the set's schedule rebuilt, in one edit.
    void addPeriod(quint8 openDay, const QTime &opens, quint8 closeDay, const QTime &closes)
    {
        OpenPeriod p;
        p.openDay = openDay;
        p.openTime = opens;
        p.closeDay = closeDay;
        p.closeTime = closes;
        Archive::EditTransaction edit(db);
        LumekOperations::addOpenPeriod(p, shop);
        ScheduleBuilder(0).rebuildTagSet(shop);
        edit.commit();
        QCoreApplication::processEvents();
    }

    // The shop's week: Monday with a break at noon, Wednesday closed,
    // Thursday's late opening overlapping its day, Friday open past
    // midnight, Saturday from ten to four, Sunday closed.
    void setUpTheWeek()
    {
        ASSERT_TRUE(push(std::make_unique<SetOpenPeriodEndCommand>(periodOn(Monday), Monday, QTime(12, 0), shop)));
        addPeriod(Monday, QTime(13, 0), Monday, QTime(17, 0));
        bitvector wednesday(1000);
        wednesday.set(quint32(periodOn(Wednesday)));
        ASSERT_TRUE(push(std::make_unique<DeleteOpenPeriodCommand>(wednesday, shop)));
        addPeriod(Thursday, QTime(16, 0), Thursday, QTime(20, 0));
        ASSERT_TRUE(push(std::make_unique<SetOpenPeriodEndCommand>(periodOn(Friday), Saturday, QTime(1, 0), shop)));
        addPeriod(Saturday, QTime(10, 0), Saturday, QTime(16, 0));
    }

    ObjectId activeOpeningTag() const
    {
        const bitvector tags = PlaybackAPI::activeTags();
        for (ObjectId t : {closed, open})
            if (tags.testBit(quint32(t)))
                return t;
        return none;
    }

    struct Moment
    {
        const char *step;
        QDateTime at;
        bool isOpen;
    };
    // Each moment set in the clock's editor while playing; the active tag
    // and the hall's scene must be those of the expected opening state.
    void expectMoments(const std::vector<Moment> &moments)
    {
        for (const Moment &m : moments) {
            setClock(m.at.date(), m.at.time());
            EXPECT_EQ(clock()->dateTime(), m.at) << m.step;
            const ObjectId tag = m.isOpen ? open : closed;
            expectPlaying(hallOnly(m.isOpen ? hallOpen : hallClosed, m.isOpen ? 75 : 25), m.step);
            EXPECT_TRUE(within([&] { return activeOpeningTag() == tag; })) << m.step;
        }
    }

    static QDateTime at(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); }

    ObjectId shop = Archive::INVALID_OBJECT, hallClosed = 0, hallOpen = 0;
};

// A week of the shop in December 2026 (Monday 14th to Sunday 20th).
TEST_F(OpeningTimesSimulated, TheWeeksHoursDecideTheTag)
{
    setUpTheWeek();
    setClock(QDate(2026, 12, 14), QTime(8, 0));
    play();
    expectMoments({
        {"Monday before opening", at(2026, 12, 14, 8, 59), false},
        {"Monday morning", at(2026, 12, 14, 9, 1), true},
        {"Monday's break", at(2026, 12, 14, 12, 30), false},
        {"Monday afternoon", at(2026, 12, 14, 13, 30), true},
        {"Monday evening", at(2026, 12, 14, 17, 1), false},
        {"Tuesday", at(2026, 12, 15, 16, 59), true},
        {"Wednesday is closed", at(2026, 12, 16, 11, 0), false},
        {"Thursday in both periods", at(2026, 12, 17, 16, 30), true},
        {"Thursday after the first period ends", at(2026, 12, 17, 17, 30), true},
        {"Thursday after the late opening", at(2026, 12, 17, 20, 1), false},
        {"Friday night", at(2026, 12, 18, 23, 30), true},
        {"past Friday's midnight", at(2026, 12, 19, 0, 30), true},
        {"Saturday after Friday's closing", at(2026, 12, 19, 1, 30), false},
        {"Saturday", at(2026, 12, 19, 15, 0), true},
        {"Saturday evening", at(2026, 12, 19, 16, 30), false},
        {"Sunday is closed", at(2026, 12, 20, 12, 0), false},
    });
}

// The year's exceptions as events of the set's own tags over the week: a
// closure on Christmas Eve, an extra Sunday opening and the New Year's
// Eve opening that runs into the new year. Of the events in force the one
// started last wins, so the closure holds only until a period starts after
// it.
TEST_F(OpeningTimesSimulated, ClosuresAndExtraOpeningsThroughTheYearsEnd)
{
    setUpTheWeek();
    Scheduling::Recurrence once;
    schedule(closed, QDate(2026, 12, 24), {QTime(9, 30), {}, 10 * 3600, once, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
    schedule(open, QDate(2026, 12, 20), {QTime(11, 0), {}, 4 * 3600, once, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
    schedule(open, QDate(2026, 12, 31), {QTime(20, 0), {}, 6 * 3600, once, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
    setClock(QDate(2026, 12, 20), QTime(8, 0));
    play();
    expectMoments({
        {"the extra Sunday opening", at(2026, 12, 20, 12, 0), true},
        {"after the extra opening", at(2026, 12, 20, 15, 1), false},
        {"Christmas Eve before the closure", at(2026, 12, 24, 9, 15), true},
        {"the closure", at(2026, 12, 24, 10, 0), false},
        {"the late opening starts after the closure", at(2026, 12, 24, 16, 30), true},
        {"an ordinary Thursday evening", at(2026, 12, 31, 19, 0), true},
        {"the late period hands over to New Year's Eve", at(2026, 12, 31, 20, 0), true},
        {"New Year's Eve at midnight", at(2026, 12, 31, 23, 59), true},
        {"into the new year", at(2027, 1, 1, 1, 0), true},
        {"the party's end", at(2027, 1, 1, 2, 1), false},
        {"New Year's Day is a Friday", at(2027, 1, 1, 10, 0), true},
        {"the second of January past midnight", at(2027, 1, 2, 0, 59), true},
    });
}

// Periods that end on their start weekday at or before their start time
// run into the next week as the editor's week view shows them (a closing
// equal to the opening is a whole week); one for any day closes on the
// next day.
TEST_F(OpeningTimesSimulated, PeriodsThatCloseOnTheirOwnWeekdayNextWeek)
{
    const struct
    {
        const char *name;
        quint8 openDay;
        QTime opens;
        quint8 closeDay;
        QTime closes;
        std::vector<Moment> moments;
    } cases[] = {
        {"Friday 22:00 to Friday 02:00", Friday, QTime(22, 0), Friday, QTime(2, 0),
         {{"Friday night", at(2026, 12, 11, 23, 0), true},
          {"Tuesday", at(2026, 12, 15, 12, 0), true},
          {"the next Friday early", at(2026, 12, 18, 1, 30), true},
          {"the next Friday morning", at(2026, 12, 18, 2, 30), false},
          {"and open again that night", at(2026, 12, 18, 22, 30), true}}},
        {"Monday 17:00 to Monday 17:00", Monday, QTime(17, 0), Monday, QTime(17, 0),
         {{"Monday evening", at(2026, 12, 14, 18, 0), true},
          {"Sunday", at(2026, 12, 20, 12, 0), true},
          {"the next Monday", at(2026, 12, 21, 16, 59), true}}},
        {"any day 20:00 to any day 02:00", AnyDay, QTime(20, 0), AnyDay, QTime(2, 0),
         {{"an evening", at(2026, 12, 15, 21, 0), true},
          {"past midnight", at(2026, 12, 16, 1, 30), true},
          {"the morning", at(2026, 12, 16, 2, 30), false},
          {"the afternoon", at(2026, 12, 16, 15, 0), false}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bitvector all(1000);
        for (const OpenPeriod &p : periods()->openPeriods)
            all.set(p.scheduledEventId);
        ASSERT_TRUE(push(std::make_unique<DeleteOpenPeriodCommand>(all, shop)));
        addPeriod(c.openDay, c.opens, c.closeDay, c.closes);
        setClock(c.moments.front().at.date(), c.moments.front().at.time());
        play();
        expectMoments(c.moments);
        action(SimulatorActions::Stop)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
}

// The periods edited while the simulation plays: each command, its undo and
// its redo take effect at once at the clock's moment.
TEST_F(OpeningTimesSimulated, EditsUndoAndRedoOfThePeriodsPlayAtOnce)
{
    setClock(QDate(2026, 12, 16), QTime(11, 0)); // a Wednesday
    play();
    expectMoments({{"Wednesday morning", at(2026, 12, 16, 11, 0), true}});
    const qint32 wednesday = periodOn(Wednesday);
    bitvector ids(1000);
    ids.set(quint32(wednesday));
    const struct
    {
        const char *step;
        std::function<void()> act;
        bool isOpen;
    } steps[] = {
        {"Wednesday's period deleted", [&] { ASSERT_TRUE(push(std::make_unique<DeleteOpenPeriodCommand>(ids, shop))); },
         false},
        {"the deletion undone", [&] { undo(); }, true},
        {"the deletion redone", [&] { redo(); }, false},
        {"and undone again", [&] { undo(); }, true},
        {"it opens at noon instead",
         [&] { ASSERT_TRUE(push(std::make_unique<SetOpenPeriodStartCommand>(wednesday, Wednesday, QTime(12, 0), shop))); },
         false},
        {"the start undone", [&] { undo(); }, true},
        {"it closes at half past ten",
         [&] { ASSERT_TRUE(push(std::make_unique<SetOpenPeriodEndCommand>(wednesday, Wednesday, QTime(10, 30), shop))); },
         false},
        {"shifted to Sunday keeping its length",
         [&] { ASSERT_TRUE(push(std::make_unique<MoveOpenPeriodCommand>(wednesday, Sunday, QTime(9, 0), shop))); },
         false},
        {"the shift undone", [&] { undo(); }, false},
        {"the end undone", [&] { undo(); }, true},
        {"the end redone", [&] { redo(); }, false},
    };
    for (const auto &s : steps) {
        s.act();
        const ObjectId tag = s.isOpen ? open : closed;
        expectPlaying(hallOnly(s.isOpen ? hallOpen : hallClosed, s.isOpen ? 75 : 25), s.step);
        EXPECT_TRUE(within([&] { return activeOpeningTag() == tag; })) << s.step;
    }
    // The shift itself: Sunday 09:00 to 10:30, checked on that day.
    redo();
    expectMoments({{"Sunday within the shifted period", at(2026, 12, 20, 10, 0), true},
                   {"Sunday after it", at(2026, 12, 20, 10, 31), false}});
}

// The week saved and opened again: the same periods, the same reference
// week in the editor's model and the same tags at the same moments.
TEST_F(OpeningTimesSimulated, TheWeekSavedAndOpenedAgain)
{
    setUpTheWeek();
    const std::vector<OpenPeriod> before = periods()->openPeriods;
    const std::vector<Scheduling::EventInstance> shown = engine()->openingTimesModel()->items();
    ASSERT_EQ(shown.size(), before.size());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("shop.kmproj"));
    {
        AppTestSupport::ModalScript script;
        script.pick(path);
        app.saveProjectAsNew();
        EXPECT_TRUE(script.finished());
    }
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    ASSERT_TRUE(app.openProjectFile(path));
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();

    EXPECT_EQ(periods()->openPeriods, before);
    const auto &again = engine()->openingTimesModel()->items();
    ASSERT_EQ(again.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(again[i].eventId, shown[i].eventId) << i;
        EXPECT_EQ(again[i].start, shown[i].start) << i;
        EXPECT_EQ(again[i].duration, shown[i].duration) << i;
    }
    setClock(QDate(2026, 12, 18), QTime(8, 0));
    play();
    expectMoments({
        {"Monday's break", at(2026, 12, 14, 12, 30), false},
        {"Wednesday is closed", at(2026, 12, 16, 11, 0), false},
        {"Thursday's late opening", at(2026, 12, 17, 19, 0), true},
        {"past Friday's midnight", at(2026, 12, 19, 0, 30), true},
    });
}

// A site with summer time: the simulated clock and the schedule keep wall
// time, so an opening at 02:30 on the spring night, which the site's clocks
// skip, plays at 02:30 on the simulated clock, and the autumn night's hour
// that happens twice is one hour of it.
TEST_F(OpeningTimesSimulated, TheNightsTheClocksChange)
{
    ScopedEnvironment newYork{"TZ", "America/New_York"};
    setSite(QStringLiteral("New York,"));
    Scheduling::Recurrence once;
    schedule(open, QDate(2026, 3, 8), {QTime(2, 30), {}, 3600, once, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
    schedule(open, QDate(2026, 11, 1), {QTime(1, 0), {}, 3600, once, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
    setClock(QDate(2026, 3, 8), QTime(1, 0));
    play();
    expectMoments({
        {"the spring night before the opening", at(2026, 3, 8, 2, 15), false},
        {"the spring night's opening", at(2026, 3, 8, 2, 30), true},
        {"an hour later", at(2026, 3, 8, 3, 31), false},
        {"the autumn night's doubled hour", at(2026, 11, 1, 1, 30), true},
        {"its end", at(2026, 11, 1, 2, 1), false},
        {"the Monday after", at(2026, 11, 2, 9, 30), true},
    });
}

} // namespace scheduled_days
