#include "orbisk/helpers/dali_discovery/dali_discovery_device_interface.h"

#include "orbisk/appengine/dali_ballast_highlight_buffer.h"
#include "orbisk/appengine/dali_ballast_highlighter.h"
#include "orbisk/appengine/lumek_app_engine.h"

#include "hardware/controller_actions/dali_controller.h"
#include "hardware/controller_network/dali_ballast_model.h"
#include "lx_objects/controller.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/util/progress_handler.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

namespace {

constexpr quint8 DALI_CONTROLLER_DEVICE_TYPE = 7;

QString controllerSerial()
{
    const Archive::ObjectPtr<Controller> controller(Archive::getObject(Controller::ARRAY_ID, 0, 0));
    return controller ? controller->nameFor(0) : QString();
}

} // namespace

DaliDiscoveryDeviceInterface::DaliDiscoveryDeviceInterface(LumekAppEngine *engine)
    : m_watcher(engine->nodeController()), m_controller(engine->daliController()),
      m_highlightBuffer(new DaliBallastHighlightBuffer(this)),
      m_highlighter(new DaliBallastHighlighter(m_highlightBuffer, engine->nodeController(), this))
{
    NodeKey key;
    key.deviceType = DALI_CONTROLLER_DEVICE_TYPE;
    key.serial = controllerSerial();
    m_watcher.setKey(key);
    m_highlighter->setTarget(m_watcher.key());
    updateNodeReady();
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, &DaliDiscoveryDeviceInterface::updateNodeReady);
}

DaliDiscoveryDeviceInterface::~DaliDiscoveryDeviceInterface() = default;

bool DaliDiscoveryDeviceInterface::isAuthorised() const
{
    return m_watcher.isAuthenticated();
}

DaliBallastModel *DaliDiscoveryDeviceInterface::ballastModel() const
{
    return m_controller->ballastModel();
}

void DaliDiscoveryDeviceInterface::updateNodeReady()
{
    const bool ready = !m_watcher.key().serial.isEmpty() && m_watcher.hasDirectAddress() && m_watcher.isPresent() &&
                       m_watcher.sameFirmware() && m_watcher.sameNetwork() && isAuthorised();
    if (ready == m_nodeReady)
        return;
    m_nodeReady = ready;
    m_highlighter->setActive(ready);
    if (!ready)
        m_highlightBuffer->clear();
    emit nodeReadyChanged(ready);
}

void DaliDiscoveryDeviceInterface::pauseHighlight()
{
    // The highlighter stops flashing before commands go out on the line.
    m_highlightBuffer->clear();
    const QDeadlineTimer until(HIGHLIGHT_PAUSE_MS);
    while (!until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<qint64>(1, until.remainingTime())));
}

void DaliDiscoveryDeviceInterface::search(ProgressHandler &progress)
{
    pauseHighlight();
    progress.beginStage(SEARCH_STEPS);
    progress.setText(tr("Searching on %1").arg(m_watcher.displayName()));
    int reached = 0;
    QElapsedTimer idle;
    const auto connection = connect(m_controller, &DaliController::progress, this, [&](int value, int) {
        const int found = ballastModel()->rowCount();
        progress.setDetailText(found > 0 ? tr("%n ballast(s) discovered.", nullptr, found)
                                         : tr("No ballasts discovered."));
        reached = value;
        progress.setProgress(uint64_t(std::max(0, value)));
        idle.restart();
    });
    idle.start();
    m_controller->findAddressedAction()->trigger();
    while (reached < SEARCH_STEPS) {
        if (idle.elapsed() > SEARCH_IDLE_MS || progress.isCancelled()) {
            m_controller->cancel();
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    disconnect(connection);
    progress.endStage();
}

void DaliDiscoveryDeviceInterface::runAddressing(ProgressHandler &progress, const std::function<void()> &start)
{
    pauseHighlight();
    progress.beginStage(ADDRESSING_STEPS);
    int reached = 0;
    bool reported = false;
    const auto connection = connect(m_controller, &DaliController::progress, this, [&](int value, int) {
        reported = true;
        reached = value;
        progress.setProgress(uint64_t(std::max(0, value)));
    });
    // The controller starts nothing while its line is not online: then no
    // report would ever come.
    const bool starts = m_controller->onlineState() == DaliController::Online;
    if (starts)
        start();
    const QDeadlineTimer startBound(ADDRESSING_START_MS);
    while (starts && reached < ADDRESSING_STEPS && (reported || !startBound.hasExpired()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    disconnect(connection);
    progress.endStage();
}

void DaliDiscoveryDeviceInterface::address(ProgressHandler &progress)
{
    progress.setText(tr("Addressing ballasts on %1").arg(m_watcher.displayName()));
    runAddressing(progress, [this] { m_controller->addressAction()->trigger(); });
}

void DaliDiscoveryDeviceInterface::readdressAll(ProgressHandler &progress)
{
    progress.setText(tr("Readdressing ballasts on %1").arg(m_watcher.displayName()));
    runAddressing(progress, [this] { m_controller->readdressAllAction()->trigger(); });
}

void DaliDiscoveryDeviceInterface::resolveClash(int address, ProgressHandler &progress)
{
    progress.setText(tr("Resolving clash at address %1").arg(address + 1));
    runAddressing(progress, [this, address] { m_controller->resolveClash(address); });
}

void DaliDiscoveryDeviceInterface::readdress(int from, int to)
{
    pauseHighlight();
    m_controller->moveBallast(from, to);
}
