#include "lx_engine/io_modules/io_modules_api.h"

#include "lx_engine/io_modules/io_m_facilities.h"
#include "lx_engine/io_modules/io_m_runtime_manager.h"

#include "lx_objects/programming/trigger_action.h"

#include "os/crash_handler.h"
#include "tarnix_core/util/debug.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

namespace {

// Written on the GUI thread by start and stop only, while no one requests.
IoMRuntimeManager *_pRuntimeManager = nullptr;

void ioModulesPost(QEvent *event)
{
    QCoreApplication::postEvent(_pRuntimeManager, event, Qt::HighEventPriority);
}

// A request dropped unanswered (the thread ended) must not throw into the
// playback thread: it answers the fallback.
template <class T> T ioModulesAnswer(std::future<T> &answer, T fallback)
{
    try {
        return answer.get();
    } catch (const std::future_error &) {
        return fallback;
    }
}

} // namespace

QThread &IoModulesAPI::thread()
{
    static QThread ioModuleThread;
    return ioModuleThread;
}

IoMRuntimeManager *IoModulesAPI::runtime()
{
    return _pRuntimeManager;
}

void IoModulesAPI::start(const QString &modulesFolder, const QString &certificatePath,
                         const QString &privateKeyPath)
{
    TARNIX_ASSERT(_pRuntimeManager == nullptr);
    _pRuntimeManager = new IoMRuntimeManager;
    IoMRuntimeManager *runtime = _pRuntimeManager;
    QThread &ioThread = thread();
    runtime->moveToThread(&ioThread);
    QObject::connect(
        &ioThread, &QThread::started, &ioThread,
        [runtime, modulesFolder, certificatePath, privateKeyPath] {
            Os::CrashHandler::prepareThread();
            runtime->initialise(modulesFolder, certificatePath, privateKeyPath);
        },
        Qt::DirectConnection);
    QObject::connect(&ioThread, &QThread::finished, runtime, &QObject::deleteLater);
    ioThread.start(QThread::InheritPriority);
}

void IoModulesAPI::startForProject(const QString &projectFolder)
{
    const QString certificate = projectFolder + "/" + "custom_certificate" + "/certificate.pem";
    const QString tls = QFile::exists(certificate) ? certificate : QString();
    start(projectFolder + "/" + "io_modules", tls, tls);
}

void IoModulesAPI::stop()
{
    QThread &ioThread = thread();
    ioThread.quit();
    ioThread.wait();
    QObject::disconnect(&ioThread, nullptr, nullptr, nullptr);
    _pRuntimeManager = nullptr;
}

void IoModulesAPI::clearMatchData(int32_t instanceId, int32_t matchId, uint16_t triggerIndex)
{
    TARNIX_ASSERT(_pRuntimeManager);
    ioModulesPost(new IoMClearMatchDataEvent(instanceId, matchId, triggerIndex));
}

void IoModulesAPI::runAction(const TriggerAction &action, const TriggerEvent &event)
{
    TARNIX_ASSERT(_pRuntimeManager);
    const IoMTriggerData *data = action.action.ioModule.get();
    ioModulesPost(new IoMActionEvent(data ? std::make_shared<const IoMTriggerData>(*data) : nullptr, event));
}

void IoModulesAPI::broadcast(const TriggerValueList &values)
{
    TARNIX_ASSERT(_pRuntimeManager);
    ioModulesPost(new IoMBroadcastEvent(values));
}

bool IoModulesAPI::match(int32_t instanceId, int32_t matchId, const TriggerEventSpec &spec,
                         TriggerValueList &capturedVariables)
{
    TARNIX_ASSERT(_pRuntimeManager);
    std::promise<bool> promise;
    std::future<bool> answer = promise.get_future();
    ioModulesPost(new IoMMatchEvent(instanceId, matchId, spec, &capturedVariables, std::move(promise)));
    return ioModulesAnswer(answer, false);
}

bool IoModulesAPI::testCondition(const IoMTriggerData &conditionData, TriggerEvent &event, int32_t negate)
{
    TARNIX_ASSERT(_pRuntimeManager);
    std::promise<bool> promise;
    std::future<bool> answer = promise.get_future();
    ioModulesPost(new IoMTestConditionEvent(std::make_shared<const IoMTriggerData>(conditionData), event,
                                            negate, std::move(promise), &event.capturedVariables));
    return ioModulesAnswer(answer, false);
}

int IoModulesAPI::refresh(int64_t engineTime)
{
    TARNIX_ASSERT(_pRuntimeManager);
    // A project without IO modules would otherwise cost the engine a round
    // trip to the module thread on every frame for nothing.
    _pRuntimeManager->noteEngineTime(engineTime);
    if (_pRuntimeManager->isInitialised() && !_pRuntimeManager->needsRefresh())
        return 0;
    std::promise<int> promise;
    std::future<int> answer = promise.get_future();
    ioModulesPost(new IoMRefreshEvent(engineTime, std::move(promise)));
    return ioModulesAnswer(answer, 0);
}

void IoModulesAPI::synchronise()
{
    if (!_pRuntimeManager || !_pRuntimeManager->isInitialised())
        return;
    ioModulesPost(new IoMEvent(IoMEvent::SYNCHRONISE));
}

void IoModulesAPI::setModulesFolder(const QString &folder)
{
    TARNIX_ASSERT(_pRuntimeManager);
    // Handled on the runtime's thread after its initialisation, whenever it was posted.
    ioModulesPost(new IoMEvent(IoMEvent::SET_MODULES_FOLDER, folder));
}

QString IoModulesAPI::certificatePath()
{
    return _pRuntimeManager->state().certificatePath;
}
QString IoModulesAPI::privateKeyPath()
{
    return _pRuntimeManager->state().privateKeyPath;
}
int64_t IoModulesAPI::engineTime()
{
    // While frames skip the empty runtime, its own copy is not kept up.
    const IoMRuntimeManager &manager = *_pRuntimeManager;
    return manager.needsRefresh() ? manager.state().engineTime : manager.latestEngineTime();
}
bool IoModulesAPI::cloudConnected()
{
    return _pRuntimeManager->state().cloudConnected;
}
namespace {

IoMFacilities *ioModulesFacilities()
{
    IoMRuntime *runtime = _pRuntimeManager ? _pRuntimeManager->runtime() : nullptr;
    return runtime ? &ioMFacilitiesOf(*runtime) : nullptr;
}

template <class T> T *ioModulesFacility(T IoMFacilities::*member)
{
    IoMFacilities *facilities = ioModulesFacilities();
    return facilities ? &(facilities->*member) : nullptr;
}

} // namespace

IoMAlarmService *IoModulesAPI::alarms()
{
    return ioModulesFacility(&IoMFacilities::alarms);
}
IoMGpioService *IoModulesAPI::gpio()
{
    return ioModulesFacility(&IoMFacilities::gpio);
}
IoMSerialManager *IoModulesAPI::serialPorts()
{
    return ioModulesFacility(&IoMFacilities::serial);
}
IoMStopwatchService *IoModulesAPI::stopwatches()
{
    return ioModulesFacility(&IoMFacilities::stopwatches);
}
IoMTimerService *IoModulesAPI::timers()
{
    return ioModulesFacility(&IoMFacilities::timers);
}
IoMHttpManager *IoModulesAPI::webRequests()
{
    return ioModulesFacility(&IoMFacilities::http);
}
IoMRdm *IoModulesAPI::rdm()
{
    return _pRuntimeManager ? _pRuntimeManager->state().rdm.get() : nullptr;
}
