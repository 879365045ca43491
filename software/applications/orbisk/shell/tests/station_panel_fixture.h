/*
 * Supplies the station tests with two Google Test fixtures, the second built on the first. The
 * base opens a new project before each test, closes it afterwards, and writes records into the
 * database whose id it keeps in db; that id has to be read again whenever a project is opened. The
 * derived fixture adds a hall, a scene and a station and can start and stop the simulation.
 * Changes go through edit or push, and both run the event loop before returning, so queued updates
 * can arrive before a test looks at the result.
 */
#pragma once

// A new project with touch stations on it, as the station tests build it:
// objects added straight into the database, or the designer's space and
// scene made by their commands and played with Play.

#include "shell_test_support.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/appengine/simulation/station_simulation_manager.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "touch_engine/appengine/project_data.h"

#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QAbstractState>
#include <QAction>
#include <QCoreApplication>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

class StationPages : public ::testing::Test
{
protected:
    using ObjectId = Archive::ObjectId;
    // A failed ASSERT here makes Google Test skip the test body, so no test runs without a
    // project.
    void SetUp() override
    {
        ASSERT_TRUE(app().newProject());
        db = uint32_t(app().project()->dbId());
    }
    void TearDown() override
    {
        // Station windows show the project's data, so they are closed while the project is still
        // open.
        app().engine()->stationSimulationManager()->closeAll();
        // Clearing the flag makes the project count as unchanged, so the test's edits are dropped
        // on closing.
        app().setProjectModified(false);
        EXPECT_TRUE(app().closeProject());
        QCoreApplication::processEvents();
    }
    static LumekApp &app() { return ShellTest::app(); }
    // With the default id, addObject chooses one and hands it back through id. The record is
    // filled in beforehand, and the tests call this inside edit so the transaction covers it.
    ObjectId add(Archive::ArrayId arrayId, Archive::ObjectBase *object, ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(arrayId, id, handle, db);
        return id;
    }
    // An ASSERT inside change returns from change alone, and whatever was done up to then is still
    // committed.
    void edit(const std::function<void()> &change)
    {
        Archive::EditTransaction transaction(db);
        change();
        transaction.commit();
        QCoreApplication::processEvents();
    }
    // Without a parent the space's location keeps 0xFFFFFFFF; given the hall's id, it becomes the
    // hall's child.
    ObjectId space(const QString &name, quint32 parent = 0xFFFFFFFF)
    {
        auto *record = new Space;
        record->setName(name);
        record->location.spaceId = parent;
        return add(Space::ARRAY_ID, record);
    }
    ObjectId tagSet(const QString &name, bool enabled, bool overrides, quint32 colour)
    {
        // The tag comes first because the set refers to it by id.
        auto *tag = new Tag;
        tag->id = UserObjectId(1, name + QStringLiteral(" on"));
        const ObjectId tagId = add(Tag::ARRAY_ID, tag);
        auto *set = new CustomTagSet;
        set->id = UserObjectId(1, name);
        set->enabled = enabled;
        set->allowManualOverrides = overrides;
        set->colour = colour;
        set->tagIds = {quint32(tagId)};
        return add(TagSet::ARRAY_ID, set);
    }
    // Saved as a new file, closed and opened again, as the designer does.
    void saveAndReopen(const QString &path)
    {
        {
            // The script has to exist before the save opens its dialog, since that call does not
            // return until the dialog is answered.
            AppTestSupport::ModalScript script;
            script.pick(path);
            app().saveProjectAsNew();
            EXPECT_TRUE(script.finished());
        }
        app().setProjectModified(false);
        ASSERT_TRUE(app().closeProject());
        ASSERT_TRUE(app().openProjectFile(path));
        db = uint32_t(app().project()->dbId());
    }
    static std::vector<Touch::TagSetId> setIds(const std::vector<Touch::TagSetData> &sets, bool unlisted)
    {
        std::vector<Touch::TagSetId> ids;
        for (const Touch::TagSetData &set : sets)
            if (set.unlisted == unlisted)
                ids.push_back(set.tagSetId);
        return ids;
    }
    uint32_t db = 0;
};

// A station's panel against the real playback: the designer's space and
// scene made by their commands, the project simulation started with Play.
class StationPanelOnThePlayback : public StationPages
{
protected:
    void SetUp() override
    {
        StationPages::SetUp();
        auto space = std::make_unique<CreateSpaceCommand>(
            0, QPointF(100, 100), QPolygonF({{0, 0}, {800, 0}, {800, 500}, {0, 500}, {0, 0}}), engine());
        // push takes the command over, so a plain pointer is kept to read the new space's id,
        // which is there once the command has run.
        CreateSpaceCommand *madeSpace = space.get();
        ASSERT_TRUE(push(std::move(space)));
        hall = ObjectId(madeSpace->spaceId());
        auto scene = std::make_unique<CreateSceneCommand>(Scene::Static, SpaceLocation{quint32(hall), QPointF(200, 300)},
                                                          false, engine());
        CreateSceneCommand *madeScene = scene.get();
        ASSERT_TRUE(push(std::move(scene)));
        evening = ObjectId(madeScene->sceneId());
        edit([&] {
            auto *touch = new TouchStation;
            touch->location.spaceId = quint32(hall);
            station = add(Station::ARRAY_ID, touch);
        });
    }
    void TearDown() override
    {
        // Tests that never pressed Play have nothing to stop; a running simulation ends before the
        // base closes the project.
        if (simulating())
            stop();
        StationPages::TearDown();
    }
    static LumekAppEngine *engine() { return app().engine(); }
    static bool push(std::unique_ptr<ArchiveCommand> command)
    {
        const bool ok = engine()->undoManager()->push(std::move(command));
        QCoreApplication::processEvents();
        return ok;
    }
    static bool simulating()
    {
        return engine()->stateMachine()->state(QStringLiteral("ProjectSimulationActive"))->active();
    }
    void play()
    {
        QAction *play = engine()->simulationController()->actions().action(SimulatorActions::Play);
        // A disabled QAction ignores trigger, so this separates a Play that was unavailable from
        // one that failed.
        ASSERT_TRUE(play->isEnabled());
        play->trigger();
        // The state machine moves on through queued calls; they are run here so the new state can
        // be asserted at once.
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        ASSERT_TRUE(simulating());
    }
    static void stop()
    {
        engine()->simulationController()->actions().action(SimulatorActions::Stop)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    // Only the newest signal counts, with the space id first and the value second. An empty spy
    // gives false, so this can be polled before anything has arrived.
    static bool lastIs(const QSignalSpy &spy, ObjectId space, const std::function<bool(const QVariant &)> &value)
    {
        return !spy.isEmpty() && spy.last().at(0).toUInt() == quint32(space) && value(spy.last().at(1));
    }
    ObjectId hall = 0, evening = 0, station = 0;
};

