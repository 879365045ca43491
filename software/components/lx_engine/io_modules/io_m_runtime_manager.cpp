#include "lx_engine/io_modules/io_m_runtime_manager.h"

#include "tarnix_core/util/log.h"

#include <QCoreApplication>

#define IOM_EVENT_TYPE(Class)                                                                                \
    QEvent::Type Class::registeredType()                                                                     \
    {                                                                                                        \
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());                          \
        return type;                                                                                         \
    }

IOM_EVENT_TYPE(IoMEvent)
IOM_EVENT_TYPE(IoMClearMatchDataEvent)
IOM_EVENT_TYPE(IoMActionEvent)
IOM_EVENT_TYPE(IoMBroadcastEvent)
IOM_EVENT_TYPE(IoMMatchEvent)
IOM_EVENT_TYPE(IoMTestConditionEvent)
IOM_EVENT_TYPE(IoMRefreshEvent)

#undef IOM_EVENT_TYPE

void IoMRuntimeManager::initialise(const QString &modulesFolder, const QString &certificatePath,
                                   const QString &privateKeyPath)
{
    auto fresh = std::make_unique<IoMRuntimeState>();
    fresh->modulesFolder = modulesFolder;
    fresh->certificatePath = certificatePath;
    fresh->privateKeyPath = privateKeyPath;
    fresh->engineTime = 0;
    fresh->initialised = true;
    m_state = std::move(fresh);
    m_initialisedOn = QThread::currentThread();
    m_initialised = true;
}

bool IoMRuntimeManager::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == IoMRefreshEvent::registeredType()) {
        auto *refresh = static_cast<IoMRefreshEvent *>(event);
        m_state->engineTime = refresh->time;
        refresh->promise.set_value(0);
        return true;
    }
    if (type == IoMMatchEvent::registeredType()) {
        // No instance is running, so none can match.
        ++m_matchCount;
        static_cast<IoMMatchEvent *>(event)->promise.set_value(false);
        return true;
    }
    if (type == IoMTestConditionEvent::registeredType()) {
        static_cast<IoMTestConditionEvent *>(event)->promise.set_value(false);
        return true;
    }
    if (type == IoMBroadcastEvent::registeredType()) {
        broadcast(static_cast<IoMBroadcastEvent *>(event)->values);
        return true;
    }
    if (type == IoMClearMatchDataEvent::registeredType() || type == IoMActionEvent::registeredType())
        return true; // no instance holds match data or runs actions
    if (type == IoMEvent::registeredType()) {
        const auto *request = static_cast<IoMEvent *>(event);
        if (request->code == IoMEvent::SYNCHRONISE)
            ++m_synchroniseCount;
        else if (request->code == IoMEvent::SET_MODULES_FOLDER)
            m_state->modulesFolder = request->folder;
        return true;
    }
    return QObject::event(event);
}

void IoMRuntimeManager::broadcast(const TriggerValueList &values)
{
    if (values.empty()) {
        engineLog(5, 5, "%s",
                  QCoreApplication::translate("IoMRuntimeManager", "Empty broadcast event received")
                      .toUtf8()
                      .constData());
        return;
    }
    // The first value names the receiving instance; none is running here.
}
