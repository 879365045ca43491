#pragma once

// The one interaction mode machine of the application: what the user is
// doing on the plan. Modes change only through posted events; the innermost
// interaction state is the top of the stack.

#include "orbisk/widgets/plan/states/lumek_state.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include <QStateMachine>

class LumekAppEngine;
class QAbstractState;

// Runs an object's queued calls now, so that an event just posted to a state
// machine (or its start) is handled before the caller goes on.
void flushQueuedCalls(QObject *object);
void postOpenProject(QStateMachine *machine);
// Ends a running simulation first, so the next project opens without one;
// both events are handled before it returns.
void postCloseProject(QStateMachine *machine);

class LumekStateMachine : public QStateMachine
{
public:
    // The engine may be null: the states then drive no tools.
    explicit LumekStateMachine(LumekAppEngine *engine, QObject *parent = nullptr);

    LumekStateStack *stack() { return &m_stack; }
    void updateStateIcons();
    void retranslateStates();
    // Any state of the tree by its object name; null for an unknown name.
    QAbstractState *state(const QString &name) const;

    TarnixState *projectClosed() const { return m_projectClosed; }
    TarnixState *projectOpen() const { return m_projectOpen; }
    TarnixState *arrange() const { return m_arrange; }
    TarnixState *select() const { return m_select; }
    TarnixState *painter() const { return m_painter; }
    LumekState *projectSimulationActive() const { return m_projectSimulationActive; }
    LumekState *editFixtureOrder() const { return m_editFixtureOrder; }
    LumekState *fixturePainter() const { return m_fixturePainter; }
    TarnixState *singleFixturePainter() const { return m_singleFixturePainter; }
    LumekState *fixtureArrayPainter() const { return m_fixtureArrayPainter; }
    TarnixState *circularFixtureArrayPainter() const { return m_circularFixtureArrayPainter; }
    TarnixState *rectangularFixtureArrayPainter() const { return m_rectangularFixtureArrayPainter; }
    TarnixState *endingArrayPainterState() const { return m_endingArrayPainterState; }
    LumekState *moveFixtures() const { return m_moveFixtures; }
    LumekState *scenePainter() const { return m_scenePainter; }
    LumekState *sceneEditor() const { return m_sceneEditor; }
    TarnixState *editScene() const { return m_editScene; }
    LumekState *timelineElementPainter() const { return m_timelineElementPainter; }
    LumekState *editSceneFixtureSampler() const { return m_editSceneFixtureSampler; }
    LumekState *spacePainter() const { return m_spacePainter; }
    TarnixState *spacePainterIdle() const { return m_spacePainterIdle; }
    LumekState *freeformSpacePainter() const { return m_freeformSpacePainter; }
    TarnixState *rectangleSpacePainter() const { return m_rectangleSpacePainter; }
    LumekState *editSpaceFixtureSampler() const { return m_editSpaceFixtureSampler; }
    TarnixState *spaceEditActive() const { return m_spaceEditActive; }
    LumekState *stationPainter() const { return m_stationPainter; }

private:
    LumekAppEngine *m_engine;
    LumekStateStack m_stack;
    TarnixState *m_projectClosed = nullptr;
    TarnixState *m_projectOpen = nullptr;
    TarnixState *m_arrange = nullptr;
    TarnixState *m_select = nullptr;
    TarnixState *m_painter = nullptr;
    LumekState *m_projectSimulationActive = nullptr;
    LumekState *m_editFixtureOrder = nullptr;
    LumekState *m_fixturePainter = nullptr;
    TarnixState *m_singleFixturePainter = nullptr;
    LumekState *m_fixtureArrayPainter = nullptr;
    TarnixState *m_circularFixtureArrayPainter = nullptr;
    TarnixState *m_rectangularFixtureArrayPainter = nullptr;
    TarnixState *m_endingArrayPainterState = nullptr;
    LumekState *m_moveFixtures = nullptr;
    LumekState *m_scenePainter = nullptr;
    LumekState *m_sceneEditor = nullptr;
    TarnixState *m_editScene = nullptr;
    LumekState *m_timelineElementPainter = nullptr;
    LumekState *m_editSceneFixtureSampler = nullptr;
    LumekState *m_spacePainter = nullptr;
    TarnixState *m_spacePainterIdle = nullptr;
    LumekState *m_freeformSpacePainter = nullptr;
    TarnixState *m_rectangleSpacePainter = nullptr;
    LumekState *m_editSpaceFixtureSampler = nullptr;
    TarnixState *m_spaceEditActive = nullptr;
    LumekState *m_stationPainter = nullptr;
};
