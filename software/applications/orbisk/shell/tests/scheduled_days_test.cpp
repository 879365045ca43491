// A project whose schedule plays scenes on given days and times, simulated
// in the running program over several days: the date and time are set in
// the clock's editor, the rate stepped with the clock's buttons, the time
// moved by the clock and by Forward, and at each moment the engine must
// play what the schedule alone gives.

#include "shell_test_support.h"
#include "simulation_test_support.h"
#include "unanswered_modals.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/simulation/simulated_absolute_time.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/appengine/simulation/simulator_state_machine.h"
#include "orbisk/commands/fixture_placement_commands.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/simulation/simulated_absolute_time_widget.h"
#include "orbisk/widgets/simulation/simulated_date_time_edit.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_gui/models/city_model.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/scene.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/util/scheduling_event.h"

#include "scheduling/gui/calendar_widget.h"

#include "os/tests/scoped_environment.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPolygonF>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace scheduled_days {

using Archive::ObjectId;
using ShellTest::within;

constexpr quint32 Intensity = 0;

class ScheduledDays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
        clock()->setMonotonicClock([this] { return monotonicNs; });
        build();
    }
    void TearDown() override
    {
        if (simulation().stateMachine().state() != SimulatorState::Stopped)
            action(SimulatorActions::Stop)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        clock()->setMonotonicClock(nullptr);
        clock()->resetAll();
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }

    LumekAppEngine *engine() const { return app.engine(); }
    SimulationController &simulation() const { return *engine()->simulationController(); }
    SimulatedAbsoluteTime *clock() const { return simulation().simulatedTime(); }
    QAction *action(int kind) const { return simulation().actions().action(kind); }
    SimulatedAbsoluteTimeWidget *clockWidget() const
    {
        return engine()->gui()->contextWidget()->selectionContext()->simulatedClock();
    }

    bool push(std::unique_ptr<ArchiveCommand> command)
    {
        const bool ok = engine()->undoManager()->push(std::move(command));
        QCoreApplication::processEvents();
        return ok;
    }

    ObjectId addObject(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        return id;
    }

    // A dimmer with one 16-bit intensity channel.
    FixtureModelKey addDimmerModel()
    {
        FixtureModel model;
        model.spec.key = FixtureModelKey(9, 70, 0);
        model.spec.name = QStringLiteral("Dimmer");
        model.spec.elementWidth = 40;
        model.spec.elementHeight = 40;
        FixtureModelElement element;
        element.index = 0;
        element.parameters.insert(Intensity, ShellTest::wide(0, Parameter::Htp16));
        element.patchPoints.append(PatchPointData{0, 2});
        model.elements.append(element);
        Archive::EditTransaction edit(db);
        const ObjectId id = addObject(34, model.clone());
        UsageTracker::addFixtureModel(*Archive::getLatestObject<FixtureModel>(id, db), db);
        edit.commit();
        QCoreApplication::processEvents();
        return model.spec.key;
    }

    // A space at the point with one dimmer in it; the dimmer's element.
    std::pair<ObjectId, quint32> addSpaceWithDimmer(FixtureModelKey key, const QPointF &at)
    {
        auto space = std::make_unique<CreateSpaceCommand>(
            0, at, QPolygonF({{0, 0}, {800, 0}, {800, 500}, {0, 500}, {0, 0}}), engine());
        CreateSpaceCommand *made = space.get();
        EXPECT_TRUE(push(std::move(space)));
        const ObjectId spaceId = ObjectId(made->spaceId());
        auto fixture = std::make_unique<CreateFixtureCommand>(key, quint32(spaceId), std::vector<QPoint>{{200, 150}},
                                                              engine());
        CreateFixtureCommand *created = fixture.get();
        EXPECT_TRUE(push(std::move(fixture)));
        quint32 element = Archive::INVALID_OBJECT;
        EXPECT_EQ(created->createdFixtures().size(), 1u);
        if (!created->createdFixtures().empty()) {
            const auto f = Archive::getObject<Fixture>(created->createdFixtures().front(), db);
            if (f && !f->elementIds().isEmpty())
                element = f->elementIds().front();
        }
        return {spaceId, element};
    }

    // A static scene of the space whose look puts the dimmer at the level
    // at once, so each step's level shows without waiting for a fade.
    ObjectId addScene(ObjectId space, quint32 element, int percent, const QPointF &at)
    {
        auto command = std::make_unique<CreateSceneCommand>(Scene::Static, SpaceLocation{quint32(space), at}, false,
                                                            engine());
        CreateSceneCommand *scene = command.get();
        EXPECT_TRUE(push(std::move(command)));
        const ObjectId id = ObjectId(scene->sceneId());
        Look look;
        look.setFadeTime(0);
        look.appendElement(ShellTest::level(element, Intensity, quint16(std::min(0xFFFF, percent * 0x10000 / 100))));
        Archive::EditTransaction edit(db);
        Archive::editObject<StaticScene>(Archive::getObject<Scene>(id, db)->contentId, db)->look = look;
        edit.commit();
        QCoreApplication::processEvents();
        return id;
    }

    // The Off scene that every new space gets: what it plays when nothing
    // is scheduled.
    ObjectId offSceneOf(ObjectId space) const
    {
        for (ObjectId id = 0; id < 300; ++id) {
            const auto scene = Archive::getObject<Scene>(id, db);
            if (scene && scene->type == Scene::Off && scene->location.spaceId == space)
                return id;
        }
        return Archive::INVALID_OBJECT;
    }

    // London from the program's city list, as the location wizard stores it.
    void setSiteToLondon()
    {
        CityModel *cities = engine()->cityModel();
        ASSERT_NE(cities, nullptr);
        QModelIndex london;
        for (int row = 0; row < cities->rowCount() && !london.isValid(); ++row)
            if (cities->index(row).data().toString().startsWith(QStringLiteral("London,")))
                london = cities->index(row);
        ASSERT_TRUE(london.isValid());
        Archive::EditTransaction edit(db);
        auto properties = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db);
        ASSERT_TRUE(bool(properties));
        LocationData &site = properties->location;
        site.latitude = london.data(CityModel::LatitudeRole).value<GeoCoord>();
        site.longitude = london.data(CityModel::LongitudeRole).value<GeoCoord>();
        site.utcOffsetMinutes = qint16(london.data(CityModel::UtcOffsetRole).toInt());
        site.timeZoneName = london.data(CityModel::DstRuleNameRole).toString();
        const DstRules rules = cities->dstRules(site.timeZoneName);
        site.dstStart = rules.start;
        site.dstEnd = rules.end;
        site.locationFlag = true;
        edit.commit();
        QCoreApplication::processEvents();
    }

    struct Timing
    {
        QTime start;
        Scheduling::AstroTime astro;
        qint64 durationSecs = 0;
        Scheduling::Recurrence recurrence;
        QDate lastDate;
    };
    ObjectId schedule(ObjectId scene, const QDate &first, const Timing &timing)
    {
        auto *event = new Lumek::SchedulingEvent;
        event->extent.startDate = first;
        if (timing.astro.kind != Scheduling::AstroType::None) {
            event->extent.startIsAstro = true;
            event->extent.startAstro = timing.astro;
        } else {
            event->extent.startTime = timing.start;
        }
        event->extent.endType = Scheduling::EventEndType::Duration;
        event->extent.duration = timing.durationSecs;
        event->setRecurrence(timing.recurrence);
        if (timing.lastDate.isValid())
            event->recurrenceEnd.setEndDate(timing.lastDate);
        event->targetArray = Lumek::SchedulingEvent::SCENE_ARRAY;
        event->targetId = scene;
        Archive::EditTransaction edit(db);
        const ObjectId id = addObject(Lumek::SchedulingEvent::ARRAY_ID, event);
        edit.commit();
        QCoreApplication::processEvents();
        return id;
    }

    static Scheduling::Recurrence weekly(quint8 days)
    {
        Scheduling::Recurrence r;
        r.setWeekly(days);
        return r;
    }
    static Scheduling::Recurrence daily()
    {
        Scheduling::Recurrence r;
        r.setDaily(1);
        return r;
    }

    // The hall: Evening (100 %) on weekdays 18:00 for five hours, Night
    // (50 %) every day 22:00 for four hours, Morning (25 %) every day 07:00
    // for an hour up to 24 March, Holiday (100 %) once on Saturday 28 March
    // 12:00 for two hours and once on Friday 27 March with the evening, 18:00
    // for half an hour. The foyer: Dusk (100 %) every day half an hour
    // after sunset for two hours.
    void build()
    {
        const FixtureModelKey dimmer = addDimmerModel();
        std::tie(hall, hallDimmer) = addSpaceWithDimmer(dimmer, QPointF(100, 100));
        std::tie(foyer, foyerDimmer) = addSpaceWithDimmer(dimmer, QPointF(1000, 100));
        ASSERT_NE(hallDimmer, foyerDimmer);
        evening = addScene(hall, hallDimmer, 100, QPointF(100, 400));
        night = addScene(hall, hallDimmer, 50, QPointF(250, 400));
        morning = addScene(hall, hallDimmer, 25, QPointF(400, 400));
        holiday = addScene(hall, hallDimmer, 100, QPointF(550, 400));
        dusk = addScene(foyer, foyerDimmer, 100, QPointF(100, 400));
        hallOff = offSceneOf(hall);
        foyerOff = offSceneOf(foyer);
        ASSERT_NE(hallOff, Archive::INVALID_OBJECT);
        ASSERT_NE(foyerOff, Archive::INVALID_OBJECT);
        setSiteToLondon();

        const QDate first(2026, 3, 2); // a Monday
        Scheduling::Recurrence once;
        schedule(evening, first, {QTime(18, 0), {}, 5 * 3600, weekly(0x1F), {}});
        schedule(night, first, {QTime(22, 0), {}, 4 * 3600, daily(), {}});
        schedule(morning, first, {QTime(7, 0), {}, 3600, daily(), QDate(2026, 3, 24)});
        schedule(holiday, QDate(2026, 3, 28), {QTime(12, 0), {}, 2 * 3600, once, {}});
        schedule(holiday, QDate(2026, 3, 27), {QTime(18, 0), {}, 1800, once, {}});
        schedule(dusk, first, {QTime(), {Scheduling::AstroType::Sunset, 30 * 60}, 2 * 3600, daily(), {}});
        engine()->undoManager()->projectStack()->clear();
    }

    // The date and time typed into the clock's editor and committed.
    void setClock(const QDate &date, const QTime &time)
    {
        SimulatedDateTimeEdit *editor = clockWidget()->editor();
        editor->show();
        editor->calendar()->selection().setSelectedDate(date);
        editor->timeEdit()->setTime(time);
        editor->commitAction()->trigger();
        editor->hide();
        QCoreApplication::processEvents();
    }

    // Real time passing: the clock's next tick carries the simulated time.
    void pass(int64_t ms)
    {
        monotonicNs += ms * 1000000;
        if (!clock()->isRunning())
            return;
        const QDateTime expected = clock()->dateTime();
        QDateTime shown;
        QMetaObject::Connection seen = QObject::connect(clock(), &SimulatedAbsoluteTime::timeChanged,
                                                        [&](const QDateTime &t) { shown = t; });
        within([&] { return shown == expected; }, 3000);
        QObject::disconnect(seen);
    }

    void play()
    {
        action(SimulatorActions::Play)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }

    static int percent(quint32 element)
    {
        ::PlanFeedback record;
        PlaybackAPI::feedbackState(element, Intensity, record);
        return int(record.value >> 16);
    }

    struct Playing
    {
        ObjectId hallScene;
        int hallLevel;
        ObjectId foyerScene;
        int foyerLevel;
    };
    std::string describe(const Playing &p) const
    {
        return "hall scene " + std::to_string(int(p.hallScene)) + " at " + std::to_string(p.hallLevel) +
               " %, foyer scene " + std::to_string(int(p.foyerScene)) + " at " + std::to_string(p.foyerLevel) + " %";
    }
    Playing playing() const
    {
        return {ObjectId(PlaybackAPI::spaceState(hall).activeScene), percent(hallDimmer),
                ObjectId(PlaybackAPI::spaceState(foyer).activeScene), percent(foyerDimmer)};
    }
    // What plays settles within a few frames of the schedule's moment; the
    // engine first takes every moment sent, so that what must not change is
    // not read before it could have.
    void expectPlaying(const Playing &expected, const std::string &step)
    {
        QCoreApplication::processEvents();
        PlaybackAPI::sync();
        const auto same = [&] {
            const Playing now = playing();
            return now.hallScene == expected.hallScene && now.hallLevel == expected.hallLevel &&
                   now.foyerScene == expected.foyerScene && now.foyerLevel == expected.foyerLevel;
        };
        within(same, 3000);
        EXPECT_TRUE(same()) << step << " at " << clock()->dateTime().toString(Qt::ISODate).toStdString()
                            << ": plays " << describe(playing()) << ", expected " << describe(expected);
    }

    // Unscheduled spaces play their Off scene.
    Playing hallOnly(ObjectId scene, int level) const { return {scene == none ? hallOff : scene, level, foyerOff, 0}; }

    ShellTest::UnansweredModals modals;
    ScopedEnvironment zone{"TZ", "Europe/London"};
    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
    int64_t monotonicNs = 1000000000;
    const ObjectId none = Archive::INVALID_OBJECT;
    ObjectId hall = Archive::INVALID_OBJECT, foyer = Archive::INVALID_OBJECT;
    quint32 hallDimmer = 0, foyerDimmer = 0;
    ObjectId evening = 0, night = 0, morning = 0, holiday = 0, dusk = 0, hallOff = 0, foyerOff = 0;
};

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

    const struct
    {
        const char *step;
        QDate date;   // a jump in the editor to this moment, or
        QTime time;   //
        int64_t ms;   // real time passing at rate 60
        QDateTime at; // where the clock then stands
        ObjectId hallScene;
        int hallLevel;
    } steps[] = {
        {"before the evening", {}, {}, 0, QDateTime(QDate(2026, 3, 23), QTime(17, 58), Qt::UTC), none, 0},
        {"evening starts", {}, {}, 2000, QDateTime(QDate(2026, 3, 23), QTime(18, 0), Qt::UTC), evening, 100},
        {"night starts over the evening", QDate(2026, 3, 23), QTime(21, 59), 60000,
         QDateTime(QDate(2026, 3, 23), QTime(22, 59), Qt::UTC), night, 50},
        {"the evening's end hands nothing on", {}, {}, 2000, QDateTime(QDate(2026, 3, 23), QTime(23, 1), Qt::UTC),
         night, 50},
        {"the night across midnight", {}, {}, 60000, QDateTime(QDate(2026, 3, 24), QTime(0, 1), Qt::UTC),
         night, 50},
        {"the night ends at two", QDate(2026, 3, 24), QTime(1, 59), 2000,
         QDateTime(QDate(2026, 3, 24), QTime(2, 1), Qt::UTC), none, 0},
        {"the range's last morning", QDate(2026, 3, 24), QTime(7, 30), 0,
         QDateTime(QDate(2026, 3, 24), QTime(7, 30), Qt::UTC), morning, 25},
        {"no morning after the range", QDate(2026, 3, 25), QTime(7, 30), 0,
         QDateTime(QDate(2026, 3, 25), QTime(7, 30), Qt::UTC), none, 0},
        {"back to Monday evening", QDate(2026, 3, 23), QTime(18, 40), 0,
         QDateTime(QDate(2026, 3, 23), QTime(18, 40), Qt::UTC), evening, 100},
        {"back within the day", QDate(2026, 3, 23), QTime(18, 20), 0,
         QDateTime(QDate(2026, 3, 23), QTime(18, 20), Qt::UTC), evening, 100},
        {"back before the evening", QDate(2026, 3, 23), QTime(17, 0), 0,
         QDateTime(QDate(2026, 3, 23), QTime(17, 0), Qt::UTC), none, 0},
        {"Friday: of two starting together the scene made later wins", QDate(2026, 3, 27), QTime(18, 15), 0,
         QDateTime(QDate(2026, 3, 27), QTime(18, 15), Qt::UTC), holiday, 100},
        {"its end gives the evening back", {}, {}, 16000, QDateTime(QDate(2026, 3, 27), QTime(18, 31), Qt::UTC),
         evening, 100},
        {"the one-off Saturday", QDate(2026, 3, 28), QTime(12, 30), 0,
         QDateTime(QDate(2026, 3, 28), QTime(12, 30), Qt::UTC), holiday, 100},
        {"after the one-off", {}, {}, 90000, QDateTime(QDate(2026, 3, 28), QTime(14, 0), Qt::UTC), none, 0},
        {"no evening on Saturday", QDate(2026, 3, 28), QTime(18, 30), 0,
         QDateTime(QDate(2026, 3, 28), QTime(18, 30), Qt::UTC), none, 0},
        {"the night of the clock change", QDate(2026, 3, 29), QTime(0, 59), 60000,
         QDateTime(QDate(2026, 3, 29), QTime(1, 59), Qt::UTC), night, 50},
        {"the clock-change night ends at two", {}, {}, 2000, QDateTime(QDate(2026, 3, 29), QTime(2, 1), Qt::UTC),
         none, 0},
    };
    for (const auto &step : steps) {
        if (step.date.isValid())
            setClock(step.date, step.time);
        if (step.ms)
            pass(step.ms);
        EXPECT_EQ(clock()->dateTime(), step.at) << step.step;
        expectPlaying(hallOnly(step.hallScene, step.hallLevel), step.step);
    }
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

} // namespace scheduled_days
