#pragma once

// A new project simulated in the running program over days: its spaces,
// dimmers, scenes and scheduled events, the clock's editor and what plays.

#include "shell_test_support.h"
#include "simulation_test_support.h"
#include "unanswered_modals.h"

#include "orbisk/appengine/engine_plan_members.h"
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
#include "orbisk/widgets/plan/lumek_plan_items.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/simulation/simulated_absolute_time_widget.h"
#include "orbisk/widgets/simulation/simulated_date_time_edit.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_gui/models/city_model.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/scene.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/util/scheduling_event.h"

#include "scheduling/gui/calendar_widget.h"

#include "os/tests/scoped_environment.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QTimeEdit>
#include <QToolButton>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace scheduled_days {

using Archive::ObjectId;
using ShellTest::within;

constexpr quint32 Intensity = 0;

// A city of the program's list as the location wizard stores it.
inline LocationData cityLocation(LumekAppEngine *engine, const QString &prefix)
{
    CityModel *cities = engine->cityModel();
    LocationData site;
    for (int row = 0; cities && row < cities->rowCount(); ++row) {
        const QModelIndex city = cities->index(row);
        if (!city.data().toString().startsWith(prefix))
            continue;
        site.latitude = city.data(CityModel::LatitudeRole).value<GeoCoord>();
        site.longitude = city.data(CityModel::LongitudeRole).value<GeoCoord>();
        site.utcOffsetMinutes = qint16(city.data(CityModel::UtcOffsetRole).toInt());
        site.timeZoneName = city.data(CityModel::DstRuleNameRole).toString();
        const DstRules rules = cities->dstRules(site.timeZoneName);
        site.dstStart = rules.start;
        site.dstEnd = rules.end;
        site.locationFlag = true;
        return site;
    }
    ADD_FAILURE() << "no city " << prefix.toStdString();
    return site;
}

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
    // Commands as a view's mouse handling hands them over, each expected to run.
    std::function<void(std::unique_ptr<ArchiveCommand>)> pusher()
    {
        return [this](std::unique_ptr<ArchiveCommand> command) { EXPECT_TRUE(push(std::move(command))); };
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

    // A cue of a timeline: the dimmer's level reached at once at the time
    // (hundredths), with the macros fired there.
    struct CueSetup
    {
        qint32 time;
        int percent;
        std::vector<CueMacro> macros = {};
    };
    // A timeline scene of the space whose timeline plays the cues on the
    // space's dimmer, then the empty cue at its length that every built
    // timeline ends with.
    ObjectId addTimelineScene(ObjectId space, quint32 element, const QPointF &at, quint32 optionFlags,
                              qint32 length, const std::vector<CueSetup> &cueSetups)
    {
        EXPECT_TRUE(within([] { return TimelineBuilder::pendingCount() == 0; }, 10000));
        auto command = std::make_unique<CreateSceneCommand>(Scene::TimelineScene,
                                                            SpaceLocation{quint32(space), at}, false, engine());
        CreateSceneCommand *made = command.get();
        EXPECT_TRUE(push(std::move(command)));
        const ObjectId scene = ObjectId(made->sceneId());
        const ObjectId timeline = ObjectId(Archive::getObject<Scene>(scene, db)->contentId);
        EXPECT_TRUE(within([] { return TimelineBuilder::pendingCount() == 0; }, 10000));
        {
            Archive::EditTransaction edit(db);
            auto t = Archive::editObject<Timeline>(timeline, db);
            t->options().optionFlags = optionFlags;
            t->setLength(length * 10);
            edit.commit();
        }
        QCoreApplication::processEvents();
        programCues(timeline, element, length, cueSetups);
        return scene;
    }

    // The built cue list that the engine plays, given the cues: the
    // timeline's own elements stay empty, so a new build leaves only the end
    // cue and the cues must be given again.
    void programCues(ObjectId timeline, quint32 element, qint32 length, const std::vector<CueSetup> &cueSetups)
    {
        EXPECT_TRUE(within([] { return TimelineBuilder::pendingCount() == 0; }, 10000));
        {
            Archive::EditTransaction edit(db);
            auto cues = Archive::editObject<Cuelist>(timeline, db);
            EXPECT_TRUE(bool(cues));
            if (cues) {
                cues->clear();
                for (size_t i = 0; i < cueSetups.size(); ++i) {
                    Cue &cue = cues->cueAt(cues->insertCue(i, cueSetups[i].time));
                    cue.look = Look();
                    cue.look.setFadeTime(0);
                    cue.look.appendElement(ShellTest::level(
                        element, Intensity, quint16(std::min(0xFFFF, cueSetups[i].percent * 0x10000 / 100))));
                    cue.macros = cueSetups[i].macros;
                }
                cues->insertCue(cueSetups.size(), length);
            }
            edit.commit();
        }
        QCoreApplication::processEvents();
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
    void setSiteToLondon() { setSite(QStringLiteral("London,")); }
    // A city of the list by the start of its name ("Reykjavik,").
    void setSite(const QString &cityPrefix)
    {
        const LocationData site = cityLocation(engine(), cityPrefix);
        Archive::EditTransaction edit(db);
        auto properties = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db);
        ASSERT_TRUE(bool(properties));
        properties->location = site;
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
    ObjectId schedule(ObjectId target, const QDate &first, const Timing &timing,
                      quint32 targetArray = Lumek::SchedulingEvent::SCENE_ARRAY)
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
        event->targetArray = targetArray;
        event->targetId = target;
        Archive::EditTransaction edit(db);
        const ObjectId id = addObject(Lumek::SchedulingEvent::ARRAY_ID, event);
        // Recorded as the calendar records a new event, so that deleting
        // its scene or tag takes the event with it.
        if (targetArray == Lumek::SchedulingEvent::TAG_ARRAY) {
            bitvector tags(200);
            tags.setBit(target, false);
            UsageTracker::addEventToTags(tags, id, db);
        } else {
            UsageTracker::addSceneEventUse(id, target, db);
        }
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

    // The hall and the foyer, each with a dimmer and its Off scene.
    void addHallAndFoyer()
    {
        const FixtureModelKey dimmer = addDimmerModel();
        std::tie(hall, hallDimmer) = addSpaceWithDimmer(dimmer, QPointF(100, 100));
        std::tie(foyer, foyerDimmer) = addSpaceWithDimmer(dimmer, QPointF(1000, 100));
        hallOff = offSceneOf(hall);
        foyerOff = offSceneOf(foyer);
    }

    // The hall: Evening (100 %) on weekdays 18:00 for five hours, Night
    // (50 %) every day 22:00 for four hours, Morning (25 %) every day 07:00
    // for an hour up to 24 March, Holiday (100 %) once on Saturday 28 March
    // 12:00 for two hours and once on Friday 27 March with the evening, 18:00
    // for half an hour. The foyer: Dusk (100 %) every day half an hour
    // after sunset for two hours.
    virtual void build()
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

    // The project saved as a new file at the path, closed and opened again.
    void saveAndReopen(const QString &path)
    {
        {
            AppTestSupport::ModalScript script;
            script.pick(path);
            app.saveProjectAsNew();
            ASSERT_TRUE(script.finished());
        }
        app.setProjectModified(false);
        ASSERT_TRUE(app.closeProject());
        ASSERT_TRUE(app.openProjectFile(path));
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
    }

    // Undo and Redo as the menu gives them.
    void undo()
    {
        engine()->undoManager()->undoAction()->trigger();
        QCoreApplication::processEvents();
    }
    void redo()
    {
        engine()->undoManager()->redoAction()->trigger();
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
        // To the nearest percent: a level such as 75 % is not a whole
        // number of 16-bit steps.
        return int((quint64(record.value) + 0x8000) >> 16);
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

    // One step of a walk over the schedule while playing: a jump in the
    // clock's editor to a moment, or real time passing; where the clock then
    // stands and what plays there.
    struct Walk
    {
        const char *step;
        QDate date;   // a jump in the editor to this moment, or
        QTime time;   //
        int64_t ms;   // real time passing
        QDateTime at; // where the clock then stands
        Playing plays;
    };
    void walk(const std::vector<Walk> &steps, const std::function<void(const Walk &)> &also = {})
    {
        for (const Walk &step : steps) {
            if (step.date.isValid())
                setClock(step.date, step.time);
            if (step.ms)
                pass(step.ms);
            EXPECT_EQ(clock()->dateTime(), step.at) << step.step;
            expectPlaying(step.plays, step.step);
            if (also)
                also(step);
        }
    }

    // What the plan draws at the centre of the space's one fixture; the
    // space's part of the plan saved for a look.
    QColor drawnIn(ObjectId space, const QString &shot = QString()) const
    {
        LumekPlanScene *plan = engine()->planScene();
        LumekPlanSpaceItem *area = plan->spaceItem(space);
        if (!area)
            return QColor();
        const QRectF bounds = area->sceneBoundingRect();
        if (!shot.isEmpty()) {
            QImage image(bounds.size().toSize(), QImage::Format_ARGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            plan->render(&painter, QRectF(QPointF(), bounds.size()), bounds);
            painter.end();
            image.save(QDir::tempPath() + QLatin1Char('/') + shot + QStringLiteral(".png"));
        }
        for (const auto &entry : plan->fixtureItemMap()) {
            const QPointF centre = entry.second->sceneBoundingRect().center();
            if (!bounds.contains(centre))
                continue;
            QImage image(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::magenta);
            QPainter painter(&image);
            plan->render(&painter, QRectF(0, 0, 1, 1), QRectF(centre, QSizeF(1, 1)));
            painter.end();
            return image.pixelColor(0, 0);
        }
        return QColor();
    }
    void expectDrawn(ObjectId space, const QColor &colour, const std::string &step,
                     const QString &shot = QString()) const
    {
        EXPECT_TRUE(within([&] { return drawnIn(space) == colour; }))
            << step << ": drawn " << ShellTest::text(drawnIn(space, shot)) << ", not " << ShellTest::text(colour);
        if (!shot.isEmpty())
            drawnIn(space, shot);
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

} // namespace scheduled_days
