#pragma once

// The edit steps of a test that drives the running program: a command
// pushed as the program pushes it, undo and redo through its undo group,
// each followed by the deliveries the step queued.

#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/shell/lumek_app.h"

#include <QCoreApplication>
#include <QUndoGroup>

#include <memory>

namespace ShellTest {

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
        engine()->undoManager()->group()->undo();
        QCoreApplication::processEvents();
    }
    void redo()
    {
        engine()->undoManager()->group()->redo();
        QCoreApplication::processEvents();
    }

    LumekApp &app = ShellTest::app();
};

} // namespace ShellTest
