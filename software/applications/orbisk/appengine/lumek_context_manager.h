#pragma once

#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include <QObject>

#include <cstdint>

class QStateMachine;

enum LumekContext : uint8_t
{
    NoContext = 0,
    FixtureContext = 1,
    StationContext = 2,
    SceneContext = 3,
    SpaceContext = 4,
    MediaClipContext = 5
};

Q_DECLARE_METATYPE(LumekContext)

// The kind of project object the user is working on. The mode state machine
// learns of a change by a posted event, after the current call stack returns;
// listeners of contextChanged at once.
class LumekContextManager : public QObject
{
    Q_OBJECT
public:
    explicit LumekContextManager(QStateMachine *stateMachine);

    LumekContext context() const { return m_context; }
    void setContext(LumekContext context);
    void resetContext();

signals:
    void contextChanged(LumekContext context);

private:
    QStateMachine *m_stateMachine;
    LumekContext m_context = NoContext;
};
