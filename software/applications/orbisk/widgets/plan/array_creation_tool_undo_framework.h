#pragma once

// The array tool's own undo history: every change of the array after its
// first drawing is a step here, and committing the array moves the result to
// the project's history as one step.

#include "orbisk/commands/operations/fixture_array_tool.h"

#include <QObject>
#include <QUndoStack>

#include <memory>

class ArrayCreationToolPropertyModel;
class CommittableState;
class LumekAppEngine;
class LumekUndoManager;
class QStateMachine;

class ArrayCreationToolUndoFramework : public QObject
{
    Q_OBJECT
public:
    // The state is the array painter's; the machine receives the mode events.
    ArrayCreationToolUndoFramework(LumekAppEngine *engine, LumekUndoManager *undo,
                                   ArrayCreationToolPropertyModel *model, QStateMachine *stateMachine,
                                   CommittableState *arrayPainter);
    ~ArrayCreationToolUndoFramework() override;

    bool initialise();
    bool setProperty(int propertyId, const QVariant &value);
    bool setProperties(const FixtureArrayTool::Values &change);
    bool isActive() const;
    bool commit();
    void commitAndComplete();
    void endArrayPainting();

    QUndoStack *stack() { return &m_stack; }

private:
    LumekAppEngine *m_engine;
    LumekUndoManager *m_undo;
    ArrayCreationToolPropertyModel *m_model;
    QStateMachine *m_stateMachine;
    QUndoStack m_stack;
    bool m_opened = false;
};
