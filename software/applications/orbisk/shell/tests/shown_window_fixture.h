#pragma once

// A new project in the real main window, shown at a fixed size and closed
// unsaved afterwards, playback stopped: the frame of the tests that drive
// the window's panels as a person does.

#include "browser_test_project.h"
#include "shell_test_support.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/archive_project.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <vector>

namespace ShellTest {

class ShownWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
        settle();
        m_wasVisible = gui()->isVisible();
        gui()->resize(1400, 900);
        gui()->show();
        settle();
    }
    void TearDown() override
    {
        if (simulating(engine()))
            stopSimulation(engine());
        // Suites after this one find the window as it was before it.
        if (!m_wasVisible)
            gui()->hide();
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    // The browser's four fixtures and their hall, in one commit.
    std::vector<Archive::ObjectId> addFixtures()
    {
        std::vector<Archive::ObjectId> made;
        {
            Archive::EditTransaction edit(db);
            made = addBrowserFixtures(db);
            edit.commit();
        }
        settle();
        return made;
    }

    LumekAppEngine *engine() const { return app.engine(); }
    LumekGui *gui() const { return engine()->gui(); }
    QUndoStack *projectStack() const { return engine()->undoManager()->projectStack(); }

    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
    bool m_wasVisible = false;
};

} // namespace ShellTest
