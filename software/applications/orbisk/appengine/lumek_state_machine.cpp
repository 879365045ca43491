#include "orbisk/appengine/lumek_state_machine.h"

#include "orbisk/appengine/engine_log.h"

#include <QAbstractTransition>
#include <QCoreApplication>
#include <QState>

namespace {

const QEvent::Type GoToStateEventType = QEvent::Type(QEvent::registerEventType());

class GoToStateEvent : public QEvent
{
public:
    explicit GoToStateEvent(const QString &name) : QEvent(GoToStateEventType), name(name) {}
    QString name;
};

class GoToStateTransition : public QAbstractTransition
{
public:
    explicit GoToStateTransition(QState *source, QAbstractState *target) : QAbstractTransition(source)
    {
        setTargetState(target);
    }

protected:
    bool eventTest(QEvent *event) override
    {
        return event->type() == GoToStateEventType &&
               static_cast<GoToStateEvent *>(event)->name == targetState()->objectName();
    }
    void onTransition(QEvent *) override {}
};

} // namespace

void flushQueuedCalls(QObject *object)
{
    QCoreApplication::sendPostedEvents(object, QEvent::MetaCall);
}

LumekStateMachine::LumekStateMachine(LumekAppEngine *) : m_projectClosed(new QState(this))
{
    setObjectName(QStringLiteral("LumekStateMachine"));
    m_projectClosed->setObjectName(QStringLiteral("ProjectClosed"));
    QList<QState *> states{m_projectClosed};
    for (const char *name : {"Select", "FixtureArrayPainter", "EditFixtureOrder", "EditSpaceFixtureSampler",
                             "SceneEditor", "SpacePainter"}) {
        auto *state = new QState(this);
        state->setObjectName(QString::fromLatin1(name));
        states << state;
    }
    for (QState *from : states)
        for (QState *to : states)
            if (from != to)
                new GoToStateTransition(from, to);
    setInitialState(m_projectClosed);
}

QAbstractState *LumekStateMachine::state(const QString &name) const
{
    for (QAbstractState *child : findChildren<QAbstractState *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->objectName() == name)
            return child;
    return nullptr;
}

void LumekStateMachine::goTo(const QString &name) { postEvent(new GoToStateEvent(name)); }

int LumekStateMachine::handledCount(QEvent::Type type) const { return int(m_handled.count(int(type))); }

void LumekStateMachine::applyTheme()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("LumekStateMachine::applyTheme"));
}

void LumekStateMachine::retranslate()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("LumekStateMachine::retranslate"));
}

void LumekStateMachine::beginSelectTransitions(QEvent *event)
{
    // The machine's own start and stop arrive without an event.
    if (event && event->type() >= QEvent::User && event->type() != GoToStateEventType) {
        m_handled.append(int(event->type()));
        EngineLog::note(QStringLiteral("LumekStateMachine::event %1").arg(int(event->type())));
    }
    QStateMachine::beginSelectTransitions(event);
}
