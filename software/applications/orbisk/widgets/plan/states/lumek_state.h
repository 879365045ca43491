#pragma once

// The interaction states that the state tool bar shows: each pushes itself on
// the machine's stack while it is active, and owns the actions of the bar.

#include "orbisk/widgets/plan/states/lumek_state_text.h"

#include "tarnix_core/tarnix_app/tarnix_state.h"

#include <QEvent>
#include <QObject>

#include <deque>
#include <vector>

class LumekState;
class QAction;
class QToolBar;

// The active interaction states, outermost first.
class LumekStateStack : public QObject
{
    Q_OBJECT
public:
    LumekState *top() const { return m_states.empty() ? nullptr : m_states.back(); }
    const std::deque<LumekState *> &states() const { return m_states; }

signals:
    void stateChanged();

private:
    friend class LumekState;
    void push(LumekState *state);
    void remove(LumekState *state);

    std::deque<LumekState *> m_states;
};

class LumekState : public TarnixState
{
public:
    LumekState(LumekStateStack *stack, const QString &name, QState *parent);

    virtual LumekStateText *stateText() const = 0;
    // Hooks after entry and exit; not the signals of the same names.
    virtual void entered() {}
    virtual void exited() {}
    virtual void retranslateActions() {}

    const std::vector<QAction *> &actions() const { return m_actions; }
    void addActionsTo(QToolBar *bar) const;
    LumekStateStack *stack() const { return m_stack; }

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

    QAction *addAction(const QString &objectName = QString());
    // Posts an event of the type to the machine that this state belongs to.
    void postToMachine(QEvent::Type type);

private:
    LumekStateStack *m_stack;
    std::vector<QAction *> m_actions;
};

class CancellableState : public LumekState
{
public:
    CancellableState(LumekStateStack *stack, const QString &name, QState *parent);
    void updateIcons();
    QAction *cancelAction() const { return m_cancel; }

private:
    QAction *m_cancel;
};

class CommittableState : public LumekState
{
    Q_OBJECT
public:
    CommittableState(LumekStateStack *stack, const QString &name, QState *parent);
    void updateIcons();
    QAction *commitAction() const { return m_commit; }
    QAction *cancelAction() const { return m_cancel; }

signals:
    void committed();
    void cancelled();

protected:
    // Texts in this class's translation context.
    void setTexts(const char *commitDescription, const char *cancelDescription);

private:
    QAction *m_commit;
    QAction *m_cancel;
};

class FinishableState : public LumekState
{
public:
    FinishableState(LumekStateStack *stack, const QString &name, QState *parent);
    void updateIcons();
    QAction *finishAction() const { return m_finish; }

protected:
    // Texts in the "QState" translation context.
    void setFinishTexts(const char *text, const char *description);

private:
    QAction *m_finish;
};
