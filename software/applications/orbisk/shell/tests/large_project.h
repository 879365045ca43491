#pragma once

// A project of a real building's size, made through the commands the pages
// push: spaces, fixtures of several models placed on the plan, patched across
// universes of several protocols, and scenes of every kind.

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/fixture_placement_commands.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/commands/universe_commands.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_record_container.h"
#include "lx_gui/tests/operations_project_support.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/scene.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>
#include <QPolygonF>

#include <vector>

namespace ShellTest {

struct LargeProject
{
    std::vector<Archive::ObjectId> spaces;
    std::vector<Archive::ObjectId> universes;
    std::vector<quint32> fixtures;
    std::vector<quint32> instances;
    size_t patched = 0;
};

// Fills the open project: `perModelAndSpace` fixtures of each of the four
// models in each of the four spaces, on a grid; then every fixture patched
// back to back over DMX, Art-Net and sACN universes. False when a command
// refused.
inline bool buildLargeProject(LumekAppEngine *engine, LargeProject &made, int perModelAndSpace = 125)
{
    const uint32_t db = Archive::currentDatabaseId();
    auto push = [engine](std::unique_ptr<LumekUndoCommand> command) {
        const bool ok = engine->undoManager()->push(std::move(command));
        QCoreApplication::processEvents();
        return ok;
    };
    // Models come from the library in the program; here straight in, as
    // the library command would copy them.
    const int channels[] = {1, 3, 4, 10};
    std::vector<FixtureModelKey> keys;
    {
        Archive::EditTransaction edit(db);
        for (int i = 0; i < 4; ++i) {
            FixtureModel model =
                OperationsTestSupport::projectTestModel(FixtureModelKey(9, quint16(40 + i), 0), false, 1);
            model.spec.name = QStringLiteral("Model %1ch").arg(channels[i]);
            model.spec.elementWidth = 60;
            model.spec.elementHeight = 60;
            model.elements[0].patchPoints[0].channelCount = quint16(channels[i]);
            Archive::ObjectPtr<Archive::ObjectBase> handle(model.clone(), 0, 0);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(34, id, handle, db);
            UsageTracker::addFixtureModel(*Archive::getLatestObject<FixtureModel>(id, db), db);
            keys.push_back(model.spec.key);
        }
        edit.commit();
    }
    QCoreApplication::processEvents();

    for (int s = 0; s < 4; ++s) {
        const QPointF at(200 + (s % 2) * 3900, 200 + (s / 2) * 2900);
        auto command = std::make_unique<CreateSpaceCommand>(
            0, at, QPolygonF({{0, 0}, {3700, 0}, {3700, 2700}, {0, 2700}, {0, 0}}), engine);
        CreateSpaceCommand *space = command.get();
        if (!push(std::move(command)) || space->spaceId() < 0)
            return false;
        made.spaces.push_back(Archive::ObjectId(space->spaceId()));
    }

    QList<UniverseKey> universeKeys;
    for (const quint16 kind : {quint16(UniverseKey::Dmx), quint16(UniverseKey::ArtNet), quint16(UniverseKey::Sacn)}) {
        for (quint32 n = 2; n < 12; ++n) {
            UniverseKey key;
            key.kind = kind;
            key.number = n;
            universeKeys.append(key);
        }
    }
    {
        auto command = std::make_unique<AddUniverseCommand>(engine, universeKeys);
        AddUniverseCommand *universes = command.get();
        if (!push(std::move(command)))
            return false;
        for (const auto id : universes->createdUniverses())
            made.universes.push_back(id);
    }

    for (const Archive::ObjectId space : made.spaces) {
        for (int m = 0; m < 4; ++m) {
            std::vector<QPoint> positions;
            for (int i = 0; i < perModelAndSpace; ++i)
                positions.emplace_back(100 + (i % 25) * 140, 100 + m * 640 + (i / 25) * 120);
            auto command = std::make_unique<CreateFixtureCommand>(keys[size_t(m)], quint32(space), positions, engine);
            CreateFixtureCommand *fixtures = command.get();
            if (!push(std::move(command)))
                return false;
            for (const quint32 id : fixtures->createdFixtures())
                made.fixtures.push_back(id);
            for (const quint32 id : fixtures->createdInstances())
                made.instances.push_back(id);
        }
    }

    PatchRecordContainer records;
    size_t universe = 0;
    quint32 address = 0;
    for (const quint32 id : made.fixtures) {
        const auto fixture = Archive::getObject<Fixture>(id, db);
        const auto model = Archive::getObject<FixtureModel>(fixture->fixtureModelId(), db);
        const quint32 footprint = quint32(model->channelCount(-1, true));
        if (address + footprint > 512) {
            address = 0;
            ++universe;
        }
        if (universe >= made.universes.size())
            break;
        records.patchFixture(id, fixture->patchGroupIds(0).value(0, 0), made.universes[universe], address);
        address += footprint;
        ++made.patched;
    }
    if (!push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine, nullptr)))
        return false;

    for (const quint8 kind : {quint8(Scene::Static), quint8(Scene::Dynamic), quint8(Scene::TimelineScene)}) {
        for (int i = 0; i < 4; ++i) {
            const SpaceLocation location{quint32(made.spaces[size_t(i)]), QPointF(3000, 200 + 200 * kind)};
            if (!push(std::make_unique<CreateSceneCommand>(kind, location, false, engine)))
                return false;
        }
    }
    return true;
}

} // namespace ShellTest
