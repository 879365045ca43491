#pragma once

// The edit steps of a test that drives the running program: a command
// pushed as the program pushes it, undo and redo through its undo group,
// each followed by the deliveries the step queued.

#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QCoreApplication>
#include <QUuid>
#include <QPolygonF>
#include <QUndoGroup>

#include <memory>
#include <vector>

namespace ShellTest {

// A wash of one four-channel cell, 40 by 40.
inline FixtureModel fourChannelWash(const FixtureModelKey &key)
{
    FixtureModel wash;
    wash.spec.key = key;
    wash.spec.name = QStringLiteral("Wash");
    wash.spec.uuid = QUuid::createUuid();
    wash.spec.elementWidth = 40;
    wash.spec.elementHeight = 40;
    FixtureModelElement element;
    element.index = 0;
    element.patchPoints.append(PatchPointData{0, 4});
    wash.elements.append(element);
    return wash;
}

// A fixture model of the project's own, added and counted as the library's
// import adds one, in an edit of its own.
inline Archive::ObjectId addProjectFixtureModel(const FixtureModel &model, uint32_t db)
{
    Archive::EditTransaction edit(db);
    Archive::ObjectPtr<Archive::ObjectBase> handle(model.clone(), 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(34, id, handle, db);
    UsageTracker::addFixtureModel(*Archive::getLatestObject<FixtureModel>(id, db), db);
    edit.commit();
    QCoreApplication::processEvents();
    return id;
}

class EngineEditSteps
{
protected:
    LumekAppEngine *engine() const { return app.engine(); }

    bool push(std::unique_ptr<ArchiveCommand> command)
    {
        const bool ok = engine()->undoManager()->push(std::move(command));
        QCoreApplication::processEvents();
        return ok;
    }
    void undo()
    {
        engine()->undoManager()->undo();
        QCoreApplication::processEvents();
    }
    void redo()
    {
        engine()->undoManager()->redo();
        QCoreApplication::processEvents();
    }
    // A space of 1200 by 600 drawn at that place of the project space, as
    // the plan's space tool draws one; -1 when refused.
    Archive::ObjectId drawSpace(const QPointF &at)
    {
        auto command = std::make_unique<CreateSpaceCommand>(
            0, at, QPolygonF({{0, 0}, {1200, 0}, {1200, 600}, {0, 600}, {0, 0}}), engine());
        CreateSpaceCommand *made = command.get();
        if (!push(std::move(command)))
            return Archive::INVALID_OBJECT;
        return Archive::ObjectId(made->spaceId());
    }
    // A scene of that kind placed in the space, as the plan places one.
    Archive::ObjectId placeScene(quint8 kind, Archive::ObjectId space, const QPointF &at)
    {
        auto command =
            std::make_unique<CreateSceneCommand>(kind, SpaceLocation{quint32(space), at}, false, engine());
        CreateSceneCommand *made = command.get();
        if (!push(std::move(command)))
            return Archive::INVALID_OBJECT;
        return Archive::ObjectId(made->sceneId());
    }
    // The objects of the array that the selection holds, by id.
    std::vector<Archive::ObjectId> selected(Archive::ArrayId array) const
    {
        std::vector<Archive::ObjectId> ids;
        const bitvector &bits = engine()->selectionManager()->selection(array);
        for (auto id = bits.find_first(); id != bitvector::npos; id = bits.find_next(id))
            ids.push_back(Archive::ObjectId(id));
        return ids;
    }
    // Nothing selected of what the plan shows.
    void clearSelection()
    {
        for (Archive::ArrayId array : {Fixture::ARRAY_ID, FixtureInstance::ARRAY_ID, Scene::ARRAY_ID, Space::ARRAY_ID,
                                       Station::ARRAY_ID})
            engine()->selectionManager()->clearSelection(array);
        QCoreApplication::processEvents();
    }
    // Save As with the path picked in the file dialog; true when the dialog
    // took it and the project is now that file.
    bool saveAsNew(const QString &path)
    {
        AppTestSupport::ModalScript script;
        script.pick(path);
        app.saveProjectAsNew();
        return script.finished() && app.projectPath() == path;
    }
    // The project closed without asking and that file opened, as a user
    // opens it again; true when it opened.
    bool closeAndOpen(const QString &path)
    {
        app.setProjectModified(false);
        if (!app.closeProject())
            return false;
        QCoreApplication::processEvents();
        const bool opened = app.openProjectFile(path);
        QCoreApplication::processEvents();
        return opened;
    }

    LumekApp &app = ShellTest::app();
};

} // namespace ShellTest
