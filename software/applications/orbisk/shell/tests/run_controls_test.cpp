// The window's run controls through the real application: the simulation's
// tool bar actions and the mode they put the window in.

#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/appengine/simulation/simulator_state_machine.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/plan/states/lumek_states.h"

#include "tarnix_core/io/archive_project.h"

#include <QAbstractState>
#include <QAction>
#include <QCoreApplication>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

class RunControls : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(app.newProject()); }
    void TearDown() override
    {
        if (simulation().stateMachine().state() != SimulatorState::Stopped)
            action(SimulatorActions::Stop)->trigger();
        settle();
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
    bool simulationMode() const
    {
        const QAbstractState *state = engine()->stateMachine()->state(QStringLiteral("ProjectSimulationActive"));
        return state && state->active();
    }
    bool clockShown() const { return engine()->gui()->contextWidget()->selectionContext()->isSimulatedClockVisible(); }
    QAction *action(int kind) { return simulation().actions().action(kind); }
    SimulationController &simulation() { return *engine()->simulationController(); }
    LumekAppEngine *engine() const { return app.engine(); }

    LumekApp &app = ShellTest::app();
};

} // namespace

// Play puts the window in the simulation mode with its clock; Stop, and
// the mode's own finish (Escape), take it out again and stop the player.
TEST_F(RunControls, PlayEntersTheSimulationModeAndStopOrEscapeLeavesIt)
{
    const struct
    {
        const char *name;
        bool viaEscape;
    } endings[] = {{"stop", false}, {"escape", true}};
    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_FALSE(simulationMode());
        action(SimulatorActions::Play)->trigger();
        settle();
        EXPECT_EQ(simulation().stateMachine().state(), SimulatorState::Playing);
        EXPECT_TRUE(simulationMode());
        EXPECT_TRUE(clockShown());
        EXPECT_TRUE(action(SimulatorActions::Stop)->isEnabled());

        // Pausing keeps the mode: the simulation is still on.
        action(SimulatorActions::Pause)->trigger();
        settle();
        EXPECT_TRUE(simulationMode());
        action(SimulatorActions::Play)->trigger();
        settle();

        if (ending.viaEscape) {
            auto *mode = static_cast<ProjectSimulationState *>(
                engine()->stateMachine()->state(QStringLiteral("ProjectSimulationActive")));
            ASSERT_NE(mode, nullptr);
            mode->finishAction()->trigger();
        } else {
            action(SimulatorActions::Stop)->trigger();
        }
        settle();
        EXPECT_FALSE(simulationMode());
        EXPECT_FALSE(clockShown());
        EXPECT_EQ(simulation().stateMachine().state(), SimulatorState::Stopped);
        EXPECT_TRUE(action(SimulatorActions::Play)->isVisible());
        EXPECT_FALSE(action(SimulatorActions::Stop)->isEnabled());
    }
}

// The context tabs' bar: the four simulation controls, then live output,
// and at its far end the controller's beacon, which identifies the device.
TEST_F(RunControls, TheTabBarEndsWithTheControllersBeacon)
{
    QToolBar *bar = engine()->gui()->contextWidget()->selectionContext()->tabWidget()->toolBar();
    QStringList texts;
    for (QAction *entry : bar->actions())
        if (!entry->isSeparator() && !entry->text().isEmpty())
            texts << entry->text();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.mid(0, 4), QStringList({"Play", "Pause", "Forward", "Stop"}));
    EXPECT_EQ(texts.last(), QStringLiteral("Beacon"));
    EXPECT_TRUE(bar->actions().last()->isCheckable());
    EXPECT_FALSE(texts.contains(QStringLiteral("Upload project...")));
}
