#pragma once

// Small helpers of the tests that play a project and read what it shows.

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/lkel.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QAbstractState>
#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

namespace ShellTest {

// Runs the event loop until the test holds or the time passes. The bound
// is for a sanitizer build on a loaded machine: a slow run waits longer.
// The test is asked once a round and its answer kept: many hold only for a
// moment (the middle of a second of a loop), and asking again could miss it.
inline bool within(const std::function<bool()> &test, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (test())
            return true;
        if (clock.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs the event loop until the engine thread has run that many more
// frames: it has taken the edits made before, and what it posted has been
// taken here, however slowly the machine runs it. Without the thread (a
// test stepping the engine itself) there is nothing to wait for.
inline void engineFrames(uint32_t frames = 5)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    const uint32_t from = engine.frameCount();
    within([&] { return !engine.isRunning() || engine.frameCount() - from >= frames; });
    QCoreApplication::processEvents();
}

// Waits until what the sample reads is the same two engine frames apart:
// the engine has taken what it was asked and plays it steadily, however
// slowly the machine runs it and however many frames the settling takes.
template <class Sample> bool standsStill(Sample sample)
{
    auto before = sample();
    return within([&] {
        engineFrames(2);
        auto now = sample();
        const bool still = now == before;
        before = std::move(now);
        return still;
    });
}

// For as long as it lives, the engine runs a frame every 15 ms instead of
// every 60, for tests that look at a held or paused clock's frames and wait
// until what they see agrees (the frames are the same, only sooner). A
// fixture may hold one over a base that holds one too.
class FasterFrames
{
public:
    FasterFrames()
    {
        if (holders()++ == 0)
            PlaybackEngine::instance().setFrameIntervalOverride(15);
    }
    ~FasterFrames()
    {
        if (--holders() == 0)
            PlaybackEngine::instance().setFrameIntervalOverride(0);
    }
    FasterFrames(const FasterFrames &) = delete;
    FasterFrames &operator=(const FasterFrames &) = delete;

private:
    static int &holders()
    {
        static int count = 0;
        return count;
    }
};

// Starts or stops the project simulation as its toggle does, and lets the
// state machine take the change.
inline void simulateProject(LumekStateMachine *machine, bool on)
{
    if (on)
        machine->postEvent(new ActivateProjectSimulationEvent);
    else
        machine->postEvent(new DeactivateProjectSimulationEvent);
    flushQueuedCalls(machine);
    QCoreApplication::processEvents();
}

// Whether the project simulation runs.
inline bool simulating(LumekAppEngine *engine)
{
    return engine->stateMachine()->state(QStringLiteral("ProjectSimulationActive"))->active();
}

// Presses the run controls' Stop when the simulation runs, and lets the
// state machine take it.
inline void stopSimulation(LumekAppEngine *engine)
{
    if (!simulating(engine))
        return;
    engine->simulationController()->actions().action(SimulatorActions::Stop)->trigger();
    flushQueuedCalls(engine->stateMachine());
    QCoreApplication::processEvents();
}

// Presses the run controls' Play as a user does and lets the state machine
// take it; false when Play is not offered.
inline bool pressPlay(LumekAppEngine *engine)
{
    QAction *play = engine->simulationController()->actions().action(SimulatorActions::Play);
    if (!play->isEnabled())
        return false;
    play->trigger();
    flushQueuedCalls(engine->stateMachine());
    QCoreApplication::processEvents();
    return true;
}

// A scene left open in the scene editor closed without its edits, the
// question about them answered Discard.
inline void discardOpenScene(LumekAppEngine *engine)
{
    SceneEditor *editor = engine->sceneEditor();
    if (editor->currentScene() == Archive::INVALID_OBJECT)
        return;
    AppTestSupport::ModalScript script(2000);
    script.click(QStringLiteral("Discard"));
    editor->cancelAction()->trigger();
    QCoreApplication::processEvents();
}

// A look's level of one function of one fixture element, at once.
inline Lkel level(quint32 element, quint32 function, quint16 value)
{
    Lkel e(quint8(function), value);
    e.setFixelId(quint16(element));
    e.setFirstTime(0);
    e.setSourceFlags(1);
    return e;
}

// A 16-bit channel at that offset over its whole range.
inline Parameter wide(quint16 offset = 0, Parameter::Type type = Parameter::Ltp16)
{
    Parameter p;
    p.type = type;
    p.offset = offset;
    ParamRange all;
    all.low = 0;
    all.high = 0xFFFF;
    all.flags = ParamRange::Proportional;
    p.ranges.append(all);
    return p;
}

// A fixture model element with a 16-bit channel per function, one after
// the other.
inline FixtureModelElement modelElement(quint16 flags, std::initializer_list<quint32> kinds)
{
    FixtureModelElement element;
    element.flags = flags;
    quint16 channels = 0;
    for (quint32 kind : kinds) {
        Parameter p = wide();
        p.offset = quint16(2 * channels++);
        element.parameters.insert(kind, p);
    }
    element.patchPoints.append(PatchPointData{0, quint16(2 * channels)});
    return element;
}

inline std::string text(const QColor &c)
{
    return "(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " + std::to_string(c.blue()) + ")";
}

} // namespace ShellTest
