#pragma once

// RDM discovery on one universe of one controller: starts and stops it,
// follows the controller's reports, stops it when they stop coming, and keeps
// the devices found in its table model. GUI thread only.

#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/rdm_device_model.h"

#include <QObject>

class QAction;
class QTimer;

class RdmController : public QObject, public RdmDeviceWriter
{
    Q_OBJECT

public:
    static constexpr int TIMEOUT_MS = 5000;
    // Universes of kind 4 answer more slowly.
    static constexpr int SLOW_TIMEOUT_MS = 20000;

    RdmController(NodeController *controller, const RdmNames *names, QObject *parent = nullptr);
    ~RdmController() override;

    void setTarget(const NodeKey &key, const UniverseAddress &universe);
    void startDiscovery();
    void stopDiscovery();
    bool setPersonality(const Rdm::DeviceInfo &device, uint8_t personality) override;
    bool setStartAddress(const Rdm::DeviceInfo &device, uint16_t address) override;
    void setIdentifyDevice(const Rdm::DeviceId &device);

    bool isDiscovering() const { return m_discovering; }
    QAction *discoverAction() const { return m_discoverAction; }
    RdmDeviceModel *model() const { return m_model; }
    const Rdm::UniverseKey &universe() const { return m_universe; }
    int timeoutInterval() const;

signals:
    void discoveryProgress(int percent);

private slots:
    void onDeviceFound(const Rdm::DeviceInfo &device);

private:
    static Rdm::DeviceId noDevice();
    bool isListed(const Rdm::DeviceId &id) const;
    void endDiscovery();

    NodeController *m_controller;
    NodeKey m_key;
    Rdm::UniverseKey m_universe;
    QAction *m_discoverAction;
    QTimer *m_timeoutTimer;
    bool m_discovering = false;
    RdmDeviceModel *m_model;
    Rdm::DeviceId m_identifyDevice;
};
