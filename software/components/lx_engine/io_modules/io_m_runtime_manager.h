#pragma once

// The IO-module runtime as the rest of the engine reaches it: a QObject on
// the IO-module thread that serves request events one at a time.

#include "lx_engine/io/trigger_value.h"
#include "lx_engine/io_modules/io_m_runtime.h"
#include "lx_engine/io_modules/trigger_event.h"

#include "lx_objects/programming/trigger.h"

#include "tarnix_core/archive/transponders.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

struct IoMTriggerData;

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
                          const TriggerEvent &triggerEvent, int32_t negateFlag, std::promise<bool> answer,
                          TriggerValueList *variables = nullptr)
        : QEvent(registeredType()), data(std::move(conditionData)), event(triggerEvent), negate(negateFlag),
          promise(std::move(answer)), capturedVariables(variables)
    {}
    static QEvent::Type registeredType();

    const std::shared_ptr<const IoMTriggerData> data;
    const TriggerEvent event;
    const int32_t negate;
    std::promise<bool> promise;
    // The waiting caller's list, which a true condition may extend; null: none.
    TriggerValueList *const capturedVariables;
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

// Per object id: (current object, previous object); a null current object
// means removed, a null previous one added.
template <class T>
using IoMPendingChanges =
    std::map<Archive::ObjectId, std::pair<Archive::ObjectPtr<T>, Archive::ObjectPtr<T>>>;

class IoMRuntimeManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int APPLY_PENDING_CHANGES = IoMEvent::SYNCHRONISE;

    IoMRuntimeManager() = default;
    ~IoMRuntimeManager() override;

    // On the IO-module thread: builds a new runtime from arrays 40 and 41.
    void initialise(const QString &modulesFolder, const QString &certificatePath,
                    const QString &privateKeyPath);
    void load(const QString &modulesFolder, const QString &certificatePath, const QString &privateKeyPath)
    {
        initialise(modulesFolder, certificatePath, privateKeyPath);
    }

    bool isInitialised() const { return m_initialised.load(); }
    // Read on the IO-module thread only.
    const IoMRuntime &state() const { return *m_runtime; }
    IoMRuntime *runtime() const { return m_runtime.get(); }
    // The thread initialise ran on, and how many synchronise and match requests arrived.
    QThread *initialisedOn() const { return m_initialisedOn.load(); }
    int synchroniseCount() const { return m_synchroniseCount.load(); }
    int matchCount() const { return m_matchCount.load(); }
    // Whether a frame's refresh has anything to do: false once a refresh
    // ran with no module loaded (nothing left to flush or time), until a
    // module is created.
    bool needsRefresh() const { return m_needsRefresh.load(std::memory_order_acquire); }
    // The engine's latest clock, kept while refreshes are skipped so that a
    // module created meanwhile starts at the current time.
    void noteEngineTime(int64_t time) { m_latestEngineTime.store(time, std::memory_order_release); }
    int64_t latestEngineTime() const { return m_latestEngineTime.load(std::memory_order_acquire); }

    void createModule(Archive::ObjectId id);
    void createInstance(Archive::ObjectId id);
    // kind 0: the instance main script, 1: the module main script.
    bool compileMainScript(lua_State *state, const Archive::ObjectPtr<IoModule> &module, int kind,
                           QByteArray &chunk, bool &scrambled);
    void applyPendingChanges();

protected:
    bool event(QEvent *event) override;

private:
    void broadcast(const TriggerValueList &values);
    IoMRuntimeInstance *runtimeInstance(int64_t id) const;
    void watchArchive();
    QString modulePath(const IoModule &module) const;

    std::mutex m_pendingLock;
    IoMPendingChanges<IoModule> m_pendingModules;
    IoMPendingChanges<IoMInstance> m_pendingInstances;
    std::unique_ptr<IoMRuntime> m_runtime = std::make_unique<IoMRuntime>();
    std::unique_ptr<Archive::ArrayTransponder> m_moduleChanges;
    std::unique_ptr<Archive::ArrayTransponder> m_instanceChanges;
    std::atomic<bool> m_initialised{false};
    std::atomic<QThread *> m_initialisedOn{nullptr};
    std::atomic<int> m_synchroniseCount{0};
    std::atomic<int> m_matchCount{0};
    std::atomic<bool> m_needsRefresh{true};
    std::atomic<int64_t> m_latestEngineTime{0};
};
