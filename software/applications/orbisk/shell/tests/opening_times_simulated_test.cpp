// Tag sets set up as a person would, through the presets of a new project
// and their commands (a shop's opening times, the seasons, working days,
// day and night), then simulated day by day in the running program: which
// tag is active and which scene plays at each moment, worked out from the
// hours, dates and extra events alone.

#include "scheduled_tags_fixture.h"

#include "orbisk/commands/open_period_commands.h"
#include "orbisk/commands/operations/open_period_operations.h"
#include "orbisk/commands/tag_commands.h"
#include "orbisk/models/opening_times_model.h"

#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QTemporaryDir>

#include <algorithm>
#include <map>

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

// New tag sets from the presets, without a fade so that each change shows
// at once in the levels.
class TagSetsSimulated : public ScheduledTags
{
protected:
    void build() override {}

    ObjectId newSet(quint8 kind)
    {
        ObjectId set = Archive::INVALID_OBJECT;
        {
            Archive::EditTransaction edit(db);
            set = createTagSet(kind, nullptr);
            Archive::editObject<TagSet>(set, db)->fadeTime = 0;
            edit.commit();
        }
        QCoreApplication::processEvents();
        return set;
    }
    std::vector<quint32> tagsOf(ObjectId set) const { return Archive::getObject<TagSet>(set, db)->tagIds; }

    // The season preset over the hall and the foyer, with its four tags.
    struct Seasons
    {
        ObjectId set = Archive::INVALID_OBJECT, spring = Archive::INVALID_OBJECT, summer = Archive::INVALID_OBJECT,
                 autumn = Archive::INVALID_OBJECT, winter = Archive::INVALID_OBJECT;
    };
    Seasons newSeasons()
    {
        addHallAndFoyer();
        Seasons s;
        s.set = newSet(TagSet::Season);
        const std::vector<quint32> tags = tagsOf(s.set);
        EXPECT_EQ(tags.size(), 4u);
        if (tags.size() == 4) {
            s.spring = tags[0];
            s.summer = tags[1];
            s.autumn = tags[2];
            s.winter = tags[3];
        }
        return s;
    }

    // The set's tag that the engine holds active.
    ObjectId activeTagOf(ObjectId set) const
    {
        const bitvector active = PlaybackAPI::activeTags();
        ObjectId found = none;
        for (quint32 t : tagsOf(set))
            if (active.testBit(t))
                found = found == none ? ObjectId(t) : Archive::INVALID_OBJECT - 1;
        return found;
    }

    struct Moment
    {
        const char *step;
        QDateTime at;
        ObjectId tag;
    };
    // Each moment set in the clock's editor while playing; the set's active
    // tag must be the expected one, the simulation panel's tag tree must show
    // it active, and the hall must play that tag's scene when it has one.
    void expectMoments(ObjectId set, const std::vector<Moment> &moments)
    {
        for (const Moment &m : moments) {
            setClock(m.at.date(), m.at.time());
            EXPECT_EQ(clock()->dateTime(), m.at) << m.step;
            EXPECT_TRUE(within([&] { return activeTagOf(set) == m.tag; }))
                << m.step << ": active tag " << int(activeTagOf(set)) << ", expected " << int(m.tag);
            EXPECT_TRUE(within([&] {
                const std::vector<ObjectId> shown = shownActiveTags();
                return std::find(shown.begin(), shown.end(), m.tag) != shown.end();
            })) << m.step
                << ": the simulation panel does not show the tag active";
            const auto scene = hallScenes.find(m.tag);
            if (scene != hallScenes.end())
                expectPlaying(hallOnly(scene->second.first, scene->second.second), m.step);
        }
    }
    void addHallScene(ObjectId tag, int percent)
    {
        hallScenes[tag] = {
            addTaggedScene(hall, hallDimmer, percent, QPointF(100 + 150 * hallScenes.size(), 400), tag),
            percent};
    }

    // Saved as a new project file at the path, closed and opened again.
    void saveAndOpenAgain(const QString &path)
    {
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
    }
    void stop()
    {
        action(SimulatorActions::Stop)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }

    static QDateTime at(int y, int mo, int d, int h, int mi)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
    }

    // Each tag's scene in the hall, with its level.
    std::map<ObjectId, std::pair<ObjectId, int>> hallScenes;
};

class OpeningTimesSimulated : public TagSetsSimulated
{
protected:
    void build() override
    {
        addHallAndFoyer();
        shop = newSet(TagSet::OpeningTimes);
        const auto set = periods();
        ASSERT_TRUE(bool(set));
        ASSERT_EQ(set->tagIds.size(), 2u);
        closed = set->tagIds[0];
        open = set->tagIds[1];
        addHallScene(closed, 25);
        addHallScene(open, 75);
        hallClosed = hallScenes[closed].first;
        hallOpen = hallScenes[open].first;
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
        ASSERT_TRUE(
            push(std::make_unique<SetOpenPeriodEndCommand>(periodOn(Monday), Monday, QTime(12, 0), shop)));
        addPeriod(Monday, QTime(13, 0), Monday, QTime(17, 0));
        bitvector wednesday(1000);
        wednesday.set(quint32(periodOn(Wednesday)));
        ASSERT_TRUE(push(std::make_unique<DeleteOpenPeriodCommand>(wednesday, shop)));
        addPeriod(Thursday, QTime(16, 0), Thursday, QTime(20, 0));
        ASSERT_TRUE(
            push(std::make_unique<SetOpenPeriodEndCommand>(periodOn(Friday), Saturday, QTime(1, 0), shop)));
        addPeriod(Saturday, QTime(10, 0), Saturday, QTime(16, 0));
    }

    struct Opening
    {
        const char *step;
        QDateTime at;
        bool isOpen;
    };
    void expectMoments(const std::vector<Opening> &moments)
    {
        std::vector<Moment> tags;
        for (const Opening &m : moments)
            tags.push_back({m.step, m.at, m.isOpen ? open : closed});
        TagSetsSimulated::expectMoments(shop, tags);
    }
    void expectNow(const char *step, bool isOpen)
    {
        EXPECT_TRUE(within([&] { return activeTagOf(shop) == (isOpen ? open : closed); })) << step;
        expectPlaying(hallOnly(isOpen ? hallOpen : hallClosed, isOpen ? 75 : 25), step);
    }

    ObjectId shop = Archive::INVALID_OBJECT;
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
    // What the window shows past Friday's midnight, for a look.
    expectMoments({{"past Friday's midnight", at(2026, 12, 19, 0, 30), true}});
    EXPECT_TRUE(
        engine()->gui()->grab().save(QDir::tempPath() + QStringLiteral("/opening_times_past_midnight.png")));
}

// The year's exceptions as events of the set's own tags over the week:
// closures on Christmas Eve and Christmas Day, an extra Sunday opening and
// the New Year's Eve opening that runs into the new year. Of the events in
// force the one started last wins, so a closure holds only until a period
// starts after it.
TEST_F(OpeningTimesSimulated, ClosuresAndExtraOpeningsThroughTheYearsEnd)
{
    setUpTheWeek();
    Scheduling::Recurrence once;
    schedule(closed, QDate(2026, 12, 24), {QTime(9, 30), {}, 10 * 3600, once, {}},
             Lumek::SchedulingEvent::TAG_ARRAY);
    schedule(closed, QDate(2026, 12, 25), {QTime(0, 0), {}, 24 * 3600, once, {}},
             Lumek::SchedulingEvent::TAG_ARRAY);
    schedule(open, QDate(2026, 12, 20), {QTime(11, 0), {}, 4 * 3600, once, {}},
             Lumek::SchedulingEvent::TAG_ARRAY);
    schedule(open, QDate(2026, 12, 31), {QTime(20, 0), {}, 6 * 3600, once, {}},
             Lumek::SchedulingEvent::TAG_ARRAY);
    setClock(QDate(2026, 12, 20), QTime(8, 0));
    play();
    expectMoments({
        {"the extra Sunday opening", at(2026, 12, 20, 12, 0), true},
        {"after the extra opening", at(2026, 12, 20, 15, 1), false},
        {"Christmas Eve before the closure", at(2026, 12, 24, 9, 15), true},
        {"the closure", at(2026, 12, 24, 10, 0), false},
        {"the late opening starts after the closure", at(2026, 12, 24, 16, 30), true},
        {"Christmas Day closed from midnight", at(2026, 12, 25, 8, 0), false},
        {"the day's opening starts after that closure", at(2026, 12, 25, 10, 0), true},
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
        std::vector<Opening> moments;
    } cases[] = {
        {"Friday 22:00 to Friday 02:00",
         Friday,
         QTime(22, 0),
         Friday,
         QTime(2, 0),
         {{"Friday night", at(2026, 12, 11, 23, 0), true},
          {"Tuesday", at(2026, 12, 15, 12, 0), true},
          {"the next Friday early", at(2026, 12, 18, 1, 30), true},
          {"the next Friday morning", at(2026, 12, 18, 2, 30), false},
          {"and open again that night", at(2026, 12, 18, 22, 30), true}}},
        {"Monday 17:00 to Monday 17:00",
         Monday,
         QTime(17, 0),
         Monday,
         QTime(17, 0),
         {{"Monday evening", at(2026, 12, 14, 18, 0), true},
          {"Sunday", at(2026, 12, 20, 12, 0), true},
          {"the next Monday", at(2026, 12, 21, 16, 59), true}}},
        {"any day 20:00 to any day 02:00",
         AnyDay,
         QTime(20, 0),
         AnyDay,
         QTime(2, 0),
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
        stop();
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
        {"Wednesday's period deleted",
         [&] { ASSERT_TRUE(push(std::make_unique<DeleteOpenPeriodCommand>(ids, shop))); }, false},
        {"the deletion undone", [&] { undo(); }, true},
        {"the deletion redone", [&] { redo(); }, false},
        {"and undone again", [&] { undo(); }, true},
        {"it opens at noon instead",
         [&] {
             ASSERT_TRUE(
                 push(std::make_unique<SetOpenPeriodStartCommand>(wednesday, Wednesday, QTime(12, 0), shop)));
         },
         false},
        {"the start undone", [&] { undo(); }, true},
        {"it closes at half past ten",
         [&] {
             ASSERT_TRUE(
                 push(std::make_unique<SetOpenPeriodEndCommand>(wednesday, Wednesday, QTime(10, 30), shop)));
         },
         false},
        {"shifted to Sunday keeping its length",
         [&] {
             ASSERT_TRUE(push(std::make_unique<MoveOpenPeriodCommand>(wednesday, Sunday, QTime(9, 0), shop)));
         },
         false},
        {"the shift undone", [&] { undo(); }, false},
        {"the end undone", [&] { undo(); }, true},
        {"the end redone", [&] { redo(); }, false},
    };
    for (const auto &s : steps) {
        s.act();
        expectNow(s.step, s.isOpen);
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
    saveAndOpenAgain(folder.filePath(QStringLiteral("shop.kmproj")));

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

// The set switched off while open and on again after its closing time
// (and after its next opening): the tag and the scene are those of the
// hours at that moment.
TEST_F(OpeningTimesSimulated, TheSetSwitchedOffAndOnAgain)
{
    const struct
    {
        const char *step;
        QDateTime onAgain;
        bool isOpen;
    } cases[] = {
        {"on again after closing", at(2026, 12, 16, 18, 0), false},
        {"on again the next morning", at(2026, 12, 17, 10, 0), true},
        {"on again while still open", at(2026, 12, 16, 12, 0), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        setClock(QDate(2026, 12, 16), QTime(11, 0));
        play();
        expectNow("open on Wednesday morning", true);
        ASSERT_TRUE(push(std::make_unique<SetTagSetEnabledCommand>(qint32(shop), false)));
        setClock(c.onAgain.date(), c.onAgain.time());
        ASSERT_TRUE(push(std::make_unique<SetTagSetEnabledCommand>(qint32(shop), true)));
        expectNow(c.step, c.isOpen);
        stop();
    }
}

// The set deleted after one of its periods was deleted and brought back by
// undo, and again after the project was saved and opened: every event of its
// tags goes with it, and undo brings the set and its week back.
TEST_F(OpeningTimesSimulated, TheSetDeletedTakesEveryEventOfItsWeek)
{
    const auto eventsOfTheSet = [&] {
        int count = 0;
        for (Archive::ObjectIterator<Lumek::SchedulingEvent> it(Archive::objects<Lumek::SchedulingEvent>(db));
             it.next();)
            if (it.current()->targetArray == Lumek::SchedulingEvent::TAG_ARRAY &&
                (it.current()->targetId == open || it.current()->targetId == closed))
                ++count;
        return count;
    };
    ASSERT_EQ(eventsOfTheSet(), 5);
    bitvector wednesday(1000);
    wednesday.set(quint32(periodOn(Wednesday)));
    ASSERT_TRUE(push(std::make_unique<DeleteOpenPeriodCommand>(wednesday, shop)));
    EXPECT_EQ(eventsOfTheSet(), 4);
    undo();
    EXPECT_EQ(eventsOfTheSet(), 5);
    setClock(QDate(2026, 12, 16), QTime(11, 0));
    play();
    expectNow("Wednesday's period back", true);

    bitvector sets(20);
    sets.set(quint32(shop));
    ASSERT_TRUE(push(std::make_unique<DeleteTagSetCommand>(engine(), sets)));
    EXPECT_EQ(eventsOfTheSet(), 0) << "after a period's deletion was undone";
    EXPECT_TRUE(engine()->openingTimesModel()->items().empty());
    undo();
    EXPECT_EQ(eventsOfTheSet(), 5);
    EXPECT_EQ(engine()->openingTimesModel()->items().size(), 5u);
    expectNow("the set back", true);
    stop();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    saveAndOpenAgain(folder.filePath(QStringLiteral("shop.kmproj")));
    ASSERT_EQ(eventsOfTheSet(), 5);
    ASSERT_TRUE(push(std::make_unique<DeleteTagSetCommand>(engine(), sets)));
    EXPECT_EQ(eventsOfTheSet(), 0) << "in the project opened again";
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

// The season preset through two years: each season from its first day at
// the set's update time, winter across New Year's Day into March, and the
// dates and time changed by their commands, with undo.
TEST_F(TagSetsSimulated, TheSeasonsThroughTheYear)
{
    const auto [seasons, spring, summer, autumn, winter] = newSeasons();
    ASSERT_NE(winter, none);
    addHallScene(spring, 10);
    addHallScene(summer, 20);
    addHallScene(autumn, 30);
    addHallScene(winter, 40);
    engine()->undoManager()->projectStack()->clear();
    setClock(QDate(2026, 2, 27), QTime(12, 0));
    play();
    expectMoments(seasons, {
                               {"late February", at(2026, 2, 28, 23, 59), winter},
                               {"the first of March", at(2026, 3, 1, 0, 1), spring},
                               {"the last of May", at(2026, 5, 31, 23, 59), spring},
                               {"June", at(2026, 6, 1, 12, 0), summer},
                               {"September", at(2026, 9, 1, 0, 1), autumn},
                               {"December", at(2026, 12, 1, 0, 1), winter},
                               {"New Year's Eve", at(2026, 12, 31, 23, 59), winter},
                               {"mid-January", at(2027, 1, 15, 12, 0), winter},
                               {"the next spring", at(2027, 3, 1, 0, 1), spring},
                           });
    ASSERT_TRUE(push(std::make_unique<SetTagSetUpdateTimeCommand>(qint32(seasons), QTime(6, 0))));
    expectMoments(seasons, {
                               {"before the update time", at(2027, 3, 1, 5, 59), winter},
                               {"at the update time", at(2027, 3, 1, 6, 0), spring},
                           });
    ASSERT_TRUE(push(std::make_unique<SetAnnualEventTagDateCommand>(qint32(spring), 20, 2)));
    expectMoments(seasons, {
                               {"spring moved to the 20th", at(2027, 3, 10, 12, 0), winter},
                               {"the new first day of spring", at(2027, 3, 20, 6, 1), spring},
                           });
    undo();
    expectMoments(seasons, {{"the date undone", at(2027, 3, 10, 12, 0), spring}});
    undo();
    expectMoments(seasons, {{"the time undone", at(2027, 3, 1, 0, 1), spring}});
}

// The leap day belongs to the winter that runs up to the first of March;
// a season set to begin on the leap day comes every year, on the day after
// 28 February.
TEST_F(TagSetsSimulated, TheLeapDayAndASeasonThatBeginsOnIt)
{
    const Seasons s = newSeasons();
    ASSERT_NE(s.winter, none);
    const ObjectId seasons = s.set, spring = s.spring, summer = s.summer, winter = s.winter;
    addHallScene(spring, 10);
    addHallScene(winter, 40);
    setClock(QDate(2028, 2, 28), QTime(12, 0));
    play();
    expectMoments(seasons, {
                               {"the leap day", at(2028, 2, 29, 12, 0), winter},
                               {"the end of the leap day", at(2028, 2, 29, 23, 59), winter},
                               {"the first of March of a leap year", at(2028, 3, 1, 0, 1), spring},
                           });
    ASSERT_TRUE(push(std::make_unique<SetAnnualEventTagDateCommand>(qint32(spring), 29, 1)));
    expectMoments(seasons, {
                               {"December", at(2026, 12, 20, 12, 0), winter},
                               {"the last of February", at(2027, 2, 28, 23, 59), winter},
                               {"the first of March", at(2027, 3, 1, 0, 1), spring},
                               {"May", at(2027, 5, 15, 12, 0), spring},
                               {"June", at(2027, 6, 1, 12, 0), summer},
                               {"the leap day, spring set on it", at(2028, 2, 29, 23, 59), winter},
                               {"March of a leap year", at(2028, 3, 1, 0, 1), spring},
                               {"a century that is not a leap year", at(2100, 3, 1, 0, 1), spring},
                           });
}

// A season moved past the next one changes the order of the year: each
// season then lasts until the one that now follows it, and undo brings the
// old order back.
TEST_F(TagSetsSimulated, ASeasonMovedPastTheNextOne)
{
    const auto [seasons, spring, summer, autumn, winter] = newSeasons();
    ASSERT_NE(winter, none);
    setClock(QDate(2027, 4, 1), QTime(12, 0));
    play();
    ASSERT_TRUE(push(std::make_unique<SetAnnualEventTagDateCommand>(qint32(spring), 1, 9)));
    expectMoments(seasons, {
                               {"April, winter lasting to summer", at(2027, 4, 1, 12, 0), winter},
                               {"June", at(2027, 6, 1, 0, 1), summer},
                               {"September", at(2027, 9, 15, 12, 0), autumn},
                               {"October", at(2027, 10, 1, 0, 1), spring},
                               {"December", at(2027, 12, 1, 0, 1), winter},
                               {"the next May", at(2028, 5, 31, 23, 59), winter},
                           });
    undo();
    expectMoments(seasons, {
                               {"undone: March", at(2028, 3, 1, 0, 1), spring},
                               {"undone: October", at(2028, 10, 1, 0, 1), autumn},
                           });
}

// The type-of-day preset over a weekend, with a day moved between its tags
// and the update time moved into the night.
TEST_F(TagSetsSimulated, WorkingDaysAndTheWeekend)
{
    addHallAndFoyer();
    const ObjectId days = newSet(TagSet::TypeOfDay);
    const std::vector<quint32> tags = tagsOf(days);
    ASSERT_EQ(tags.size(), 2u);
    const ObjectId nonWorking = tags[0], working = tags[1];
    addHallScene(nonWorking, 10);
    addHallScene(working, 90);
    engine()->undoManager()->projectStack()->clear();
    setClock(QDate(2026, 12, 18), QTime(12, 0));
    play();
    expectMoments(days, {
                            {"Friday", at(2026, 12, 18, 23, 59), working},
                            {"Saturday", at(2026, 12, 19, 0, 1), nonWorking},
                            {"Sunday night", at(2026, 12, 20, 23, 59), nonWorking},
                            {"Monday", at(2026, 12, 21, 0, 1), working},
                        });
    ASSERT_TRUE(push(std::make_unique<SetDayInDayOfWeekTagCommand>(5, qint32(nonWorking), true)));
    expectMoments(days, {{"Friday off", at(2026, 12, 25, 12, 0), nonWorking},
                         {"Thursday still working", at(2026, 12, 24, 12, 0), working}});
    undo();
    expectMoments(days, {{"Friday working again", at(2026, 12, 25, 12, 0), working}});
    ASSERT_TRUE(push(std::make_unique<SetTagSetUpdateTimeCommand>(qint32(days), QTime(4, 0))));
    expectMoments(days, {
                            {"Saturday before four", at(2026, 12, 26, 3, 59), working},
                            {"Saturday after four", at(2026, 12, 26, 4, 1), nonWorking},
                            {"Monday before four", at(2026, 12, 28, 3, 0), nonWorking},
                        });
}

// Day and night at a site with summer time, around both changes of its
// clocks: the sun's times move by the hour with the site's clocks. New
// York, 2026, by the NOAA solar formulas: sunrise about 06:21 and sunset
// about 17:55 on 7 March (EST), 07:20 and 18:55 on 8 March (EDT); 07:24 and
// 17:54 on 31 October (EDT), 06:25 and 16:53 on 1 November (EST).
TEST_F(TagSetsSimulated, DayAndNightAroundTheClockChanges)
{
    ScopedEnvironment newYork{"TZ", "America/New_York"};
    addHallAndFoyer();
    setSite(QStringLiteral("New York,"));
    const ObjectId sun = newSet(TagSet::DayNight);
    const std::vector<quint32> tags = tagsOf(sun);
    ASSERT_EQ(tags.size(), 2u);
    const ObjectId night = tags[0], day = tags[1];
    addHallScene(night, 10);
    addHallScene(day, 90);
    setClock(QDate(2026, 3, 7), QTime(5, 0));
    play();
    expectMoments(sun, {
                           {"7 March, 07:00 EST", at(2026, 3, 7, 7, 0), day},
                           {"7 March, 18:30 EST", at(2026, 3, 7, 18, 30), night},
                           {"8 March, 07:00 EDT", at(2026, 3, 8, 7, 0), night},
                           {"8 March, 18:30 EDT", at(2026, 3, 8, 18, 30), day},
                           {"8 March, 19:30 EDT", at(2026, 3, 8, 19, 30), night},
                           {"31 October, 07:00 EDT", at(2026, 10, 31, 7, 0), night},
                           {"31 October, 17:30 EDT", at(2026, 10, 31, 17, 30), day},
                           {"1 November, 07:00 EST", at(2026, 11, 1, 7, 0), day},
                           {"1 November, 17:30 EST", at(2026, 11, 1, 17, 30), night},
                       });
}

} // namespace scheduled_days
