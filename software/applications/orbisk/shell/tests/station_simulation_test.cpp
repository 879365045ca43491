/*
 * Drives the simulated stations of an open project without a real playback engine. A recording
 * playback writes each request it receives as a line of text into a list owned by the fixture, and
 * signal spies catch what the comms interface answers. The fixture opens a new project for each
 * test and switches the project simulation through the state machine, since many requests and
 * reports depend on it running. The later tests put the schedule pipeline and the station windows
 * on top of the same interface and check how they follow the project's edits.
 */
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/simulated_station_comms_interface.h"
#include "orbisk/appengine/simulation/station_simulation_manager.h"
#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/simulation/station_simulation_widget.h"

#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include "touch_engine/appengine/project_manager.h"
#include "touch_engine/appengine/schedule_view_coordinator.h"
#include "touch_engine/models/event_details_cache.h"
#include "touch_engine/models/event_details_model.h"
#include "touch_engine/models/schedule_view_item_cache.h"
#include "touch_engine/models/schedule_view_state.h"

#include <QAbstractState>
#include <QSignalSpy>

#include <set>

#include <gtest/gtest.h>

namespace {

// Keeps what the panel asked of the playback engine.
struct RecordingStationPlayback : StationPlayback
{
    // Not owned. It points at the fixture's list, which must outlive the comms interface that
    // holds this playback.
    QStringList *calls;
    // Handed out in the order given here, so a test can fill it unsorted and see whether the
    // interface sorts.
    std::vector<uint32_t> active;
    std::map<uint32_t, SpaceState> states;
    explicit RecordingStationPlayback(QStringList *log) : calls(log) {}
    void activeTags(std::vector<uint32_t> &tags) override { tags = active; }
    SpaceState spaceState(uint32_t space) override
    {
        // A space that was given no state answers a default SpaceState, so a test fills in just
        // the spaces it cares about.
        const auto found = states.find(space);
        return found == states.end() ? SpaceState() : found->second;
    }
    void startScene(uint32_t scene, int32_t fade, int64_t time) override
    {
        *calls << QStringLiteral("startScene %1 %2 %3").arg(scene).arg(fade).arg(time);
    }
    // A fixed time, so that the 700 in a recorded line shows that the interface asked the playback
    // for the time.
    int64_t currentTime() override { return 700; }
    void setGroupFader(uint32_t key, int64_t time, int32_t level, int32_t fade, int32_t delay) override
    {
        *calls << QStringLiteral("setGroupFader %1 %2 %3 %4 %5").arg(key).arg(time).arg(level).arg(fade).arg(delay);
    }
    int setSpaceOverride(uint32_t space, const OverrideValues &values) override
    {
        // The words are written out in array order, with nothing left out. A word that is not set
        // therefore stays visible in the recorded line as -1.
        QStringList words;
        for (int32_t word : values.words)
            words << QString::number(word);
        *calls << QStringLiteral("setSpaceOverride %1 ").arg(space) + words.join(' ');
        return 0;
    }
    void activateTag(uint32_t tag, int64_t time) override
    {
        *calls << QStringLiteral("activateTag %1 %2").arg(tag).arg(time);
    }
};

class StationSimulation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with a new project. Its database id is kept because the archive calls
        // below need it to find the project.
        LumekApp &app = ShellTest::app();
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
    }
    void TearDown() override
    {
        // The simulation ends and the windows close while the project they show is still there.
        // The modified flag is cleared next, as the tests leave edits they do not save, and then
        // the project is closed.
        simulate(false);
        LumekApp &app = ShellTest::app();
        app.engine()->stationSimulationManager()->closeAll();
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    void simulate(bool on)
    {
        LumekStateMachine *machine = ShellTest::app().engine()->stateMachine();
        if (on)
            machine->postEvent(new ActivateProjectSimulationEvent);
        else
            machine->postEvent(new DeactivateProjectSimulationEvent);
        // The event is merely posted, so the queued calls are run here. Callers may then rely on
        // the new state as soon as this returns.
        flushQueuedCalls(machine);
    }
    Archive::ObjectId add(Archive::ArrayId arrayId, Archive::ObjectBase *object)
    {
        // Takes over a freshly allocated object. The id starts as INVALID_OBJECT and is filled in
        // by addObject. Call it inside an open EditTransaction on the same database, as the
        // callers here do.
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, handle, db);
        return id;
    }
    // An event of the project's schedule, every second day from the first.
    Archive::ObjectId addEverySecondDay(const QDate &first, const QTime &time, qint64 seconds)
    {
        // Opens and commits a transaction of its own, so call it outside any other edit. The end
        // is given as a duration in seconds: 3600 from 09:00 runs until 10:00. A daily recurrence
        // of 2 skips one day between occurrences.
        Archive::EditTransaction edit(db);
        auto *scheduled = new Lumek::SchedulingEvent;
        scheduled->extent.startDate = first;
        scheduled->extent.startTime = time;
        scheduled->extent.endType = Scheduling::EventEndType::Duration;
        scheduled->extent.duration = seconds;
        scheduled->recurrence.setDaily(2);
        scheduled->targetArray = 99;
        const Archive::ObjectId event = add(Lumek::SchedulingEvent::ARRAY_ID, scheduled);
        edit.commit();
        return event;
    }
    std::unique_ptr<SimulatedStationCommsInterface> comms()
    {
        // Each call makes a separate interface with its own playback, but they all write to the
        // same list of calls.
        return std::make_unique<SimulatedStationCommsInterface>(ShellTest::app().engine(),
                                                                std::make_unique<RecordingStationPlayback>(&calls));
    }
    uint32_t db = 0;
    QStringList calls;
};

} // namespace

// The expected levels fit one rule: scale to 0 to 65535, cut the fraction off, then add 1 in the
// upper half. 0.75 gives 49151 and becomes 49152, while 0.5 gives 32767 and stays. So full is
// exactly 65536, and 0.5 is not 32768.
TEST(StationLevels, SixteenSixteenConversions)
{
    const struct
    {
        double fraction;
        // 1.7 and -0.2 lie outside the range and are held to its ends rather than scaled.
        int32_t level;
    } fractions[] = {{0.5, 32767}, {0.75, 49152}, {1.0, 65536}, {1.7, 65536}, {-0.2, 0}, {0.0, 0}};
    for (const auto &row : fractions)
        EXPECT_EQ(SimulatedStationCommsInterface::levelOfFraction(row.fraction), row.level) << row.fraction;
    // A NaN fails every ordered comparison, so limits written as plain comparisons may let it
    // through. It has to come out as 0.
    EXPECT_EQ(SimulatedStationCommsInterface::levelOfFraction(std::nan("")), 0);
    const struct
    {
        int byte;
        // Each byte step is worth 257: 128 gives 32896, and 1 more for the upper half makes 32897.
        // 255 gives 65535 and then the full 65536.
        int32_t level;
    } bytes[] = {{255, 65536}, {0, 0}, {128, 32897}, {1, 257}};
    for (const auto &row : bytes)
        EXPECT_EQ(SimulatedStationCommsInterface::levelOfByte(row.byte), row.level) << row.byte;
}

TEST_F(StationSimulation, PanelRequestsActOnlyWhileTheProjectSimulationRuns)
{
    auto link = comms();
    // The same requests run twice, first outside the simulation and then inside it, so any
    // difference in the recorded calls comes from the simulation alone.
    const auto requests = [&] {
        link->activateScene(4);
        link->setSpaceIntensityMaster(2, 1.7);
        link->setSpaceIntensityMaster(2, -0.2);
        // The override setters answer false in both runs, also when the request does reach the
        // playback. The return value therefore does not tell whether the override was taken.
        EXPECT_FALSE(link->setSpaceIntensityOverride(2, 0.5));
        EXPECT_FALSE(link->setSpaceColourOverride(2, QColor(255, 0, 0)));
        EXPECT_FALSE(link->setSpaceColourTemperatureOverride(2, 0.75));
        link->activateTag(9);
    };
    requests();
    EXPECT_EQ(calls, QStringList{"activateTag 9 700"}) << "outside the simulation only the tag";

    calls.clear();
    simulate(true);
    ASSERT_TRUE(link->simulationRunning());
    requests();
    // In the override lines -1 marks a word the request leaves alone. Intensity 0.5 sets the first
    // word to 32767, red sets the first four, and the colour temperature 0.75 sets the fifth to
    // 49152. The masters 1.7 and -0.2 arrive limited to 65536 and 0.
    EXPECT_EQ(calls, (QStringList{
                         "startScene 4 2147483647 700",
                         "setGroupFader 515 700 65536 0 0",
                         "setGroupFader 515 700 0 0 0",
                         "setSpaceOverride 2 32767 -1 -1 -1 -1 0 0",
                         "setSpaceOverride 2 65536 65536 0 0 -1 0 0",
                         "setSpaceOverride 2 -1 -1 -1 -1 49152 0 0",
                         "activateTag 9 700",
                     }));
}

// Follows one scene through a whole simulation: silent before it, reported on entry, changed by
// the playback, and inactive once it ends.
TEST_F(StationSimulation, StatesAreReportedWithTheSimulationAndEndInactive)
{
    Archive::ObjectId space = 0, scene = 0;
    {
        Archive::EditTransaction edit(db);
        space = add(Space::ARRAY_ID, new Space);
        auto *record = new Scene;
        record->location.spaceId = space;
        scene = add(Scene::ARRAY_ID, record);
        edit.commit();
    }
    auto playback = std::make_unique<RecordingStationPlayback>(&calls);
    // Given in descending order on purpose, so that the ascending answer further down proves a
    // sort.
    playback->active = {12, 3};
    SpaceState state;
    state.activeScene = qint32(scene);
    // The state is set before the playback is moved into the interface, because the test has no
    // hold on it afterwards.
    playback->states[space] = state;
    SimulatedStationCommsInterface link(ShellTest::app().engine(), std::move(playback));
    QSignalSpy tags(&link, &Touch::AbstractCommsInterface::tagActivated);
    QSignalSpy scenes(&link, &Touch::AbstractCommsInterface::sceneStateChanged);
    QSignalSpy intensities(&link, &Touch::AbstractCommsInterface::spaceIntensityOverrideChanged);

    // Active tags are answered outside the simulation too, unlike the scene states.
    link.requestActiveTags();
    ASSERT_EQ(tags.count(), 2);
    EXPECT_EQ(tags.at(0).at(0).toUInt(), 3u) << "ascending";
    EXPECT_EQ(scenes.count(), 0) << "no states outside the simulation";
    link.onSpaceState(space, qint32(scene), 1);
    EXPECT_EQ(scenes.count(), 0);

    simulate(true);
    ASSERT_EQ(scenes.count(), 1) << "entering the simulation reports every space";
    EXPECT_EQ(scenes.at(0).at(1).value<Touch::SceneState>(), Touch::SceneState::Active);
    ASSERT_EQ(intensities.count(), 1);
    EXPECT_EQ(intensities.at(0).at(1).toDouble(), -1.0) << "an active scene shows without overrides";
    // 7 is a state the interface does not know. It must show the scene as inactive rather than
    // keep the Active reported before.
    link.onSpaceState(space, qint32(scene), 7);
    EXPECT_EQ(scenes.last().at(1).value<Touch::SceneState>(), Touch::SceneState::Inactive) << "unknown states";
    link.onSpaceState(space, qint32(scene), 3);
    EXPECT_EQ(scenes.last().at(1).value<Touch::SceneState>(), Touch::SceneState::Overridden);
    // Still the one report from entering the simulation: the two state changes since then did not
    // send the intensity again.
    EXPECT_EQ(intensities.count(), 1);

    scenes.clear();
    simulate(false);
    // Every scene of the project, the new project's own among them.
    std::set<quint32> inactive;
    // The ids go into a set, so a scene reported more than once still counts once when compared
    // with the number of scenes in the project.
    for (const QList<QVariant> &arguments : scenes) {
        EXPECT_EQ(arguments.at(1).value<Touch::SceneState>(), Touch::SceneState::Inactive);
        inactive.insert(arguments.at(0).toUInt());
    }
    EXPECT_EQ(inactive.count(scene), 1u);
    int sceneCount = 0;
    for (auto it = Archive::objects<Scene>(db); it.next();)
        ++sceneCount;
    EXPECT_EQ(int(inactive.size()), sceneCount);
}

TEST_F(StationSimulation, ScheduleAnswersOfTheProject)
{
    const QDate start(2026, 3, 2);
    const Archive::ObjectId event = addEverySecondDay(start, QTime(9, 0), 3600);
    auto link = comms();
    QSignalSpy instances(&link->commsSignals, &Touch::ScheduleCommsSignals::eventInstanceDataReceived);
    QSignalSpy finished(&link->commsSignals, &Touch::ScheduleCommsSignals::finishedReceivingEventData);
    QSignalSpy series(&link->commsSignals, &Touch::ScheduleCommsSignals::eventSeriesDetailsReceived);
    QSignalSpy details(&link->commsSignals, &Touch::ScheduleCommsSignals::eventInstanceDetailsReceived);
    QSignalSpy invalid(&link->commsSignals, &Touch::ScheduleCommsSignals::invalidEventRequested);

    // The range is in UTC seconds and spans three days from midnight on 2 March. It holds the
    // occurrences of 2 and 4 March, each at 09:00, which is 9 * 3600 seconds into its day.
    const qint64 from = QDateTime(start, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    EXPECT_TRUE(link->requestEventInstanceData(from, from + 3 * 86400));
    ASSERT_EQ(instances.count(), 1);
    ASSERT_EQ(finished.count(), 1);
    const auto delivered = instances.at(0).at(0).value<EventInstanceDataContainer>();
    ASSERT_EQ(delivered.size(), 2u) << "every second day";
    EXPECT_EQ(delivered[0].start, from + 9 * 3600);
    EXPECT_EQ(delivered[0].duration, 3600);
    EXPECT_EQ(delivered[1].start, from + 2 * 86400 + 9 * 3600);
    EXPECT_EQ(link->scheduleModel().instanceCount(), 0) << "nothing kept after the answer";
    // A range that ends before the first occurrence is still answered, with an empty container and
    // the finishing signal, so a caller waiting for that signal is not left hanging.
    EXPECT_TRUE(link->requestEventInstanceData(from - 30 * 86400, from - 20 * 86400));
    EXPECT_TRUE(instances.last().at(0).value<EventInstanceDataContainer>().empty());
    EXPECT_EQ(finished.count(), 2);

    // One request with the date of an occurrence brings two answers: the details of the series and
    // those of the occurrence on that day.
    EXPECT_TRUE(link->requestSeriesDetails(Touch::EventId(event), start.addDays(2)));
    EXPECT_EQ(series.count(), 1);
    ASSERT_EQ(details.count(), 1);
    EXPECT_EQ(details.at(0).at(0).value<EventInstanceDetails>().extent.startDate, start.addDays(2));
    // 3 March falls between two occurrences, so the request fails and reports an invalid event
    // instead of sending details.
    EXPECT_FALSE(link->requestInstanceDetails(Touch::EventId(event), start.addDays(1)));
    EXPECT_EQ(invalid.count(), 1) << "no occurrence that day";
    EXPECT_EQ(details.count(), 1);
    // An unknown series fails silently, while an unknown instance, requested below with id -1,
    // also raises the invalid event signal.
    EXPECT_FALSE(link->requestSeriesDetails(Touch::EventId(event) + 40, start));
    EXPECT_EQ(series.count(), 1) << "an unknown series answers nothing";
    EXPECT_EQ(invalid.count(), 1);
    EXPECT_FALSE(link->requestInstanceDetails(-1, start));
    EXPECT_EQ(invalid.count(), 2);
}

// The station's whole schedule pipeline over the project's own schedule: the
// week it lays out holds the project's occurrences and nothing else.
TEST_F(StationSimulation, TheScheduleWeekIsTheProjectsOccurrences)
{
    const QDate start(2026, 3, 2);
    const Archive::ObjectId event = addEverySecondDay(start.addDays(-6), QTime(21, 30), 5400);
    // The station's own models, holding the event's scene in space 1.
    Touch::ProjectManager station(nullptr);
    auto record = std::make_unique<Touch::ProjectData>();
    Touch::SpaceData space;
    space.userNumber = 1;
    space.name = QStringLiteral("Hall");
    space.scenes = {{10, {1, QStringLiteral("Evening")}}};
    record->spaces = {{1, space}};
    record->rootSpaceId = 1;
    // Ties the project's event to scene 10 in space 1 of the hand-made record. The name Evening
    // expected on the items below comes from here, as the event itself was given none.
    record->eventDisplayEntries = {{Touch::EventId(event), 1, 10, true}};
    station.load(std::move(record));
    std::shared_ptr<SimulatedStationCommsInterface> link = comms();
    Touch::ScheduleViewCoordinator coordinator(station.eventDisplayDataCache(), station.propertyLookup().get());
    // The coordinator gets its comms and hears of the loaded project before a date is selected,
    // because selecting the date is what brings the week to be laid out.
    coordinator.setScheduleComms(link);
    coordinator.onProjectLoaded();
    coordinator.scheduleState()->setSelectedDate(start);
    const Touch::ScheduleViewItemCache &items = *coordinator.scheduleItems();
    ASSERT_EQ(items.dayCount(), 7);

    // 21:30 to 23:00 every second day from 24 February: 2, 4, 6 and 8 March.
    for (int d = 0; d < 7; ++d) {
        const QDate date = start.addDays(d);
        const auto &pieces = items.itemsForDate(date);
        // Even offsets from 2 March are occurrences. Odd ones must be empty, which also shows that
        // nothing spills over from the evening before.
        if (d % 2) {
            EXPECT_TRUE(pieces.empty()) << date.toString(Qt::ISODate).toStdString();
            continue;
        }
        ASSERT_EQ(pieces.size(), 1u) << date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(pieces[0].eventId(), Touch::EventId(event));
        // Points are minutes from midnight: 21:30 is 1290, and 5400 seconds later, at 23:00, it is
        // 1380.
        EXPECT_EQ(pieces[0].startPoint(), 21 * 60 + 30);
        EXPECT_EQ(pieces[0].endPoint(), 23 * 60);
        EXPECT_EQ(pieces[0].instanceStartDate(), date);
        EXPECT_EQ(pieces[0].timeRange(QString()), QStringLiteral("21:30 - 23:00"));
        EXPECT_EQ(pieces[0].name(), QStringLiteral("Evening"));
    }

    // Selecting one occurrence brings its details from the project.
    coordinator.scheduleState()->selectInstance(Touch::EventId(event), start.addDays(4));
    EXPECT_TRUE(coordinator.detailsCache()->details(Touch::EventId(event), start.addDays(4))->isOccurrence());
    EXPECT_TRUE(coordinator.eventDetails()->isValid());
}

TEST_F(StationSimulation, WindowsOpenOnceFollowThePlaybackAndReloadOncePerEdit)
{
    Archive::ObjectId stations[2] = {}, inner = 0, outer = 0;
    {
        Archive::EditTransaction edit(db);
        outer = add(Space::ARRAY_ID, new Space);
        inner = add(Space::ARRAY_ID, new Space);
        for (Archive::ObjectId &station : stations)
            station = add(Station::ARRAY_ID, new TouchStation);
        auto *scene = new Scene;
        scene->location.spaceId = inner;
        add(Scene::ARRAY_ID, scene);
        edit.commit();
    }
    StationSimulationManager &manager = *ShellTest::app().engine()->stationSimulationManager();
    manager.openStation(stations[0]);
    StationSimulationWidget *first = manager.window(stations[0]);
    ASSERT_NE(first, nullptr);
    SimulatedStationCommsInterface *link = manager.comms(stations[0]);
    manager.openStation(stations[0]);
    EXPECT_EQ(manager.window(stations[0]), first) << "raised, not made again";
    EXPECT_EQ(manager.comms(stations[0]), link);
    manager.openStation(stations[1]);
    EXPECT_EQ(manager.windowCount(), 2);
    int sceneCount = 0;
    // Counted from the database instead of written as 1, because a new project brings scenes of
    // its own.
    for (auto it = Archive::objects<Scene>(db); it.next();)
        ++sceneCount;
    EXPECT_EQ(first->sceneObjectModel()->rowCount(), sceneCount) << "a station without a space offers every scene";

    QSignalSpy masters(link, &Touch::AbstractCommsInterface::spaceIntensityMasterChanged);
    QSignalSpy intensities(link, &Touch::AbstractCommsInterface::spaceIntensityOverrideChanged);
    QSignalSpy colours(link, &Touch::AbstractCommsInterface::spaceColourOverrideChanged);
    // 32768 / 65535 is about 0.50000763. The narrow tolerance shows that the fraction reaches the
    // signal without being rounded to a plain half.
    manager.onGroupFaderChanged(3, 32768 / 65535.0);
    ASSERT_EQ(masters.count(), 1);
    EXPECT_NEAR(masters.at(0).at(1).toDouble(), 0.50000763, 1e-8);
    // An invalid colour and a -1 stand for parts that are not set, so the intensity alone is
    // signalled.
    manager.onSpaceOverrideChanged(4, 0.5, QColor(), -1);
    EXPECT_EQ(intensities.count(), 1);
    EXPECT_EQ(colours.count(), 0) << "only the parts that are set";

    // A space edit reloads every window once, after the edit.
    const int before[2] = {first->reloads(), manager.window(stations[1])->reloads()};
    {
        Archive::EditTransaction edit(db);
        // Two spaces are touched in one transaction, yet each window may reload just once. Neither
        // space is changed here: opening it for editing and committing is enough.
        Archive::editObject(Space::ARRAY_ID, outer, db);
        Archive::editObject(Space::ARRAY_ID, inner, db);
        edit.commit();
    }
    // The reload follows from the event loop and not from the commit itself, so the events have to
    // run before the counts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(first->reloads(), before[0] + 1);
    EXPECT_EQ(manager.window(stations[1])->reloads(), before[1] + 1);

    // A station's own edit reloads its window alone.
    {
        Archive::EditTransaction edit(db);
        const auto edited = Archive::editObject(Station::ARRAY_ID, stations[0], db);
        ASSERT_NE(dynamic_cast<Station *>(edited.get()), nullptr);
        dynamic_cast<Station &>(*edited).location.spaceId = outer;
        edit.commit();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(first->reloads(), before[0] + 2) << "the edited station alone";
    EXPECT_EQ(manager.window(stations[1])->reloads(), before[1] + 1);

    // Deleting a station closes its window; its entry goes with it.
    {
        Archive::EditTransaction edit(db);
        Archive::removeObject(Station::ARRAY_ID, Archive::getObject(Station::ARRAY_ID, stations[1], db), db);
        edit.commit();
    }
    QCoreApplication::processEvents();
    // processEvents() does not by itself carry out a deleteLater() made at this loop level, so the
    // deferred deletes are sent explicitly before the window is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager.window(stations[1]), nullptr);
    EXPECT_EQ(manager.windowCount(), 1);
    manager.closeAll();
    EXPECT_EQ(manager.windowCount(), 0);
}
