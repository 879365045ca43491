/*
 * Gives each test a new project in the application object that the whole run shares, and closes it
 * afterwards. SetUp() stores the project's database id, which commit() and add() use; tests call
 * add() inside the callable they pass to commit(). Warnings raised meanwhile collect in a vector
 * through a sink that TearDown() swaps back.
 */
#pragma once

// A new project in the run's one application: its engine's models, real
// commits to its database and the project's own undo stack; refusals that
// would show a message box are caught.

#include "orbisk/shell/tests/shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/shell/lumek_app.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/util/warning_sink.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <gtest/gtest.h>

class ShellProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
        m_previousSink = setWarningSink([this](const CapacityWarningText &w) { warnings.push_back(w); });
    }
    void TearDown() override
    {
        setWarningSink(m_previousSink);
        // Tests leave edits behind, so the modified mark is cleared before the project is closed.
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    template <class Edit> void commit(Edit &&edit)
    {
        Archive::EditTransaction transaction(db);
        edit();
        // Reached when the edit returns normally; an exception skips it.
        transaction.commit();
    }
    Archive::ObjectId add(Archive::ArrayId arrayId, Archive::ObjectBase *object)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        // Starts as invalid and is filled in by addObject().
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, handle, db);
        return id;
    }
    LumekAppEngine *engine() const { return app.engine(); }
    QUndoStack *stack() const { return engine()->undoManager()->projectStack(); }

    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
    std::vector<CapacityWarningText> warnings;

private:
    WarningTextSink m_previousSink;
};
