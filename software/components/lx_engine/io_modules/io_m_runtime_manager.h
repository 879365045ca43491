#pragma once

// The IO-module runtime as the rest of the engine reaches it: a QObject on
// the IO-module thread that serves request events. This form serves a
// project without loaded modules: every instance is unknown, so matches and
// tests answer false.

#include "lx_engine/io/trigger_value.h"
#include "lx_engine/io_modules/trigger_event.h"

#include "lx_objects/programming/trigger.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>

struct IoMTriggerData;

// The state that IoMRuntimeManager::initialise replaces.
struct IoMRuntimeState
{
    bool initialised = false;
    QString modulesFolder;
    QString certificatePath;
    QString privateKeyPath;
    int64_t engineTime = 0;
    bool cloudConnected = false;
};

class IoMEvent : public QEvent
{
public:
    static constexpr int SYNCHRONISE = 5;
    static constexpr int SET_MODULES_FOLDER = 6;

    explicit IoMEvent(int eventCode, QString path = QString())
        : QEvent(registeredType()), code(eventCode), folder(std::move(path))
    {}
    static QEvent::Type registeredType();

    const int code;
    const QString folder;
};

class IoMClearMatchDataEvent : public QEvent
{
public:
    IoMClearMatchDataEvent(int32_t instanceId, int32_t matchId, uint16_t triggerIndex)
        : QEvent(registeredType()), instance(instanceId), match(matchId), index(triggerIndex)
    {}
    static QEvent::Type registeredType();

    const int32_t instance;
    const int32_t match;
    const uint16_t index;
};

class IoMActionEvent : public QEvent
{
public:
    IoMActionEvent(std::shared_ptr<const IoMTriggerData> actionData, const TriggerEvent &triggerEvent)
        : QEvent(registeredType()), data(std::move(actionData)), event(triggerEvent)
    {}
    static QEvent::Type registeredType();

    const std::shared_ptr<const IoMTriggerData> data;
    const TriggerEvent event;
};

class IoMBroadcastEvent : public QEvent
{
public:
    explicit IoMBroadcastEvent(TriggerValueList broadcastValues)
        : QEvent(registeredType()), values(std::move(broadcastValues))
    {}
    static QEvent::Type registeredType();

    const TriggerValueList values;
};

class IoMMatchEvent : public QEvent
{
public:
    IoMMatchEvent(int32_t instanceId, int32_t matchId, const TriggerEventSpec &triggerSpec,
                  TriggerValueList *variables, std::promise<bool> answer)
        : QEvent(registeredType()), instance(instanceId), match(matchId), spec(triggerSpec),
          capturedVariables(variables), promise(std::move(answer))
    {}
    static QEvent::Type registeredType();

    const int32_t instance;
    const int32_t match;
    const TriggerEventSpec spec;
    // The caller waits on the promise, so its list outlives the request.
    TriggerValueList *const capturedVariables;
    std::promise<bool> promise;
};

class IoMTestConditionEvent : public QEvent
{
public:
    IoMTestConditionEvent(std::shared_ptr<const IoMTriggerData> conditionData,
                          const TriggerEvent &triggerEvent, int32_t negateFlag, std::promise<bool> answer)
        : QEvent(registeredType()), data(std::move(conditionData)), event(triggerEvent), negate(negateFlag),
          promise(std::move(answer))
    {}
    static QEvent::Type registeredType();

    const std::shared_ptr<const IoMTriggerData> data;
    const TriggerEvent event;
    const int32_t negate;
    std::promise<bool> promise;
};

class IoMRefreshEvent : public QEvent
{
public:
    IoMRefreshEvent(int64_t engineTime, std::promise<int> answer)
        : QEvent(registeredType()), time(engineTime), promise(std::move(answer))
    {}
    static QEvent::Type registeredType();

    const int64_t time;
    std::promise<int> promise;
};

class IoMRuntimeManager : public QObject
{
    Q_OBJECT
public:
    IoMRuntimeManager() = default;

    // On the IO-module thread.
    void initialise(const QString &modulesFolder, const QString &certificatePath,
                    const QString &privateKeyPath);

    bool isInitialised() const { return m_initialised.load(); }
    // Read on the IO-module thread only.
    const IoMRuntimeState &state() const { return *m_state; }
    // The thread initialise ran on, and how many synchronise and match requests arrived.
    QThread *initialisedOn() const { return m_initialisedOn.load(); }
    int synchroniseCount() const { return m_synchroniseCount.load(); }
    int matchCount() const { return m_matchCount.load(); }

protected:
    bool event(QEvent *event) override;

private:
    void broadcast(const TriggerValueList &values);

    std::unique_ptr<IoMRuntimeState> m_state = std::make_unique<IoMRuntimeState>();
    std::atomic<bool> m_initialised{false};
    std::atomic<QThread *> m_initialisedOn{nullptr};
    std::atomic<int> m_synchroniseCount{0};
    std::atomic<int> m_matchCount{0};
};
