/*
 * Runs one RDM search at a time against the target given by setTarget. startDiscovery asks the
 * node controller to begin, then each accepted report may add a device to the model and restarts
 * the timeout. The search closes through endDiscovery, either on a report of 100 percent or from
 * stopDiscovery, which the timeout also calls. The object is also the writer handed to the model,
 * and it sends personality and start address changes to the same target.
 */
#include "hardware/controller_actions/rdm_controller.h"

#include <QAction>
#include <QTimer>

#include <algorithm>

RdmController::RdmController(NodeController *controller, const RdmNames *names, QObject *parent)
    : QObject(parent), m_controller(controller), m_discoverAction(new QAction(tr("Discover"), this)),
      m_timeoutTimer(new QTimer(this)), m_model(new RdmDeviceModel(names, this, this)),
      m_identifyDevice(noDevice())
{
    m_universe.kind = 0xFFFF;
    m_discoverAction->setEnabled(false);
    m_timeoutTimer->setSingleShot(true);
    connect(m_discoverAction, &QAction::triggered, this, &RdmController::startDiscovery);
    connect(m_timeoutTimer, &QTimer::timeout, this, &RdmController::stopDiscovery);
    connect(m_controller, &NodeController::rdmDeviceFound, this, &RdmController::onDeviceFound);
}

RdmController::~RdmController()
{
    // Switches off a device left identifying. This calls the node controller through a plain
    // pointer, so that controller must outlive this object.
    setIdentifyDevice(noDevice());
}

Rdm::DeviceId RdmController::noDevice()
{
    Rdm::DeviceId none;
    none.manufacturer = 0xFFFF;
    none.device = 0xFFFFFFFFu;
    return none;
}

int RdmController::timeoutInterval() const
{
    return m_universe.kind == 4 ? SLOW_TIMEOUT_MS : TIMEOUT_MS;
}

void RdmController::setTarget(const NodeKey &key, const UniverseAddress &universe)
{
    // Must come before the key and universe change, because the stop request has to name the
    // target the search was started on.
    stopDiscovery();
    m_model->clear();
    m_key = key;
    if (!key.isEmpty()) {
        m_universe = Rdm::rdmUniverseKey(universe);
    } else {
        m_universe = Rdm::UniverseKey();
        m_universe.kind = 0xFFFF;
    }
}

void RdmController::startDiscovery()
{
    if (m_discovering)
        return;
    m_model->clear();
    // The old list is already cleared here, so a refused start leaves it empty, with no timer
    // running and no progress sent.
    if (m_universe.kind == 0xFFFF || !m_controller->rdmDiscovery(m_key, m_universe, true))
        return;
    m_discovering = true;
    m_discoverAction->setEnabled(false);
    m_timeoutTimer->start(timeoutInterval());
    emit discoveryProgress(0);
}

void RdmController::endDiscovery()
{
    m_discovering = false;
    m_discoverAction->setEnabled(true);
    m_timeoutTimer->stop();
    // Sent for a stopped or timed-out search too, so 100 means over, not complete.
    emit discoveryProgress(100);
}

void RdmController::stopDiscovery()
{
    if (m_key.isEmpty() || !m_discovering)
        return;
    m_controller->rdmDiscovery(m_key, m_universe, false);
    endDiscovery();
}

bool RdmController::setPersonality(const Rdm::DeviceInfo &device, uint8_t personality)
{
    if (m_key.isEmpty())
        return false;
    return m_controller->rdmSetPersonality(m_key, m_universe, device.id, personality);
}

bool RdmController::setStartAddress(const Rdm::DeviceInfo &device, uint16_t address)
{
    if (m_key.isEmpty())
        return false;
    return m_controller->rdmSetStartAddress(m_key, m_universe, device.id, address);
}

void RdmController::setIdentifyDevice(const Rdm::DeviceId &device)
{
    if (m_key.isEmpty() || device == m_identifyDevice)
        return;
    // The old device is switched off before the new one is switched on. The broadcast id stands
    // for no device, so it is skipped on both sides.
    if (!m_identifyDevice.isBroadcast())
        m_controller->rdmIdentify(m_key, m_universe, m_identifyDevice, false);
    m_identifyDevice = device;
    if (!device.isBroadcast())
        m_controller->rdmIdentify(m_key, m_universe, device, true);
}

bool RdmController::isListed(const Rdm::DeviceId &id) const
{
    const auto &devices = m_model->devices();
    return std::any_of(devices.begin(), devices.end(), [&](const Rdm::DeviceInfo &d) { return d.id == id; });
}

void RdmController::onDeviceFound(const Rdm::DeviceInfo &device)
{
    // Reports after the stop, or from a discovery on another universe, are not ours.
    if (!m_discovering || !(device.universe == m_universe))
        return;
    // A responder answering twice in one search is still one device: listed
    // twice it would be readdressed and patched as two.
    if (device.id.manufacturer != 0xFFFF && !isListed(device.id))
        m_model->addDevice(device);
    // Progress is read from the id even when the report added no device, so repeats and reports
    // with manufacturer 0xFFFF still restart the timeout or end the search.
    const int progress = RdmDeviceModel::progressOf(device.id);
    if (progress != 100) {
        m_timeoutTimer->start(timeoutInterval());
        emit discoveryProgress(progress);
    } else {
        endDiscovery();
    }
}
