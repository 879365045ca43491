#pragma once

// What the controller assignment wizard decides with: which physical
// controller is chosen, how many channels it can drive against the project
// controller's patched total, which universes the user sheds to fit, and the
// one undoable command that binds the choice to the project.

#include "hardware/controller_network/node_watcher.h"

#include "tarnix_core/util/bitvector.h"

#include <QObject>

#include <memory>

class CloudConnection;
class LumekAppEngine;

class AssignControllerHelperModel : public QObject
{
    Q_OBJECT

public:
    // The universe array holds at most this many.
    static constexpr int UniverseCapacity = 64;
    static constexpr quint8 ControllerDeviceType = 7;

    explicit AssignControllerHelperModel(LumekAppEngine *engine);
    ~AssignControllerHelperModel() override;

    void selectDevice(const NodeKey &key);
    void setUniverseUnpatched(quint32 universeId, bool on);
    bool isUniverseUnpatched(quint32 universeId) const;
    // False when the project's cloud settings could not be written; nothing
    // has changed then.
    bool setCloudConnection(const std::shared_ptr<const CloudConnection> &connection);
    bool commit();

    bool hasSelection() const;
    bool differsFromProject() const;
    int excessChannelCount() const;
    bool hasExcessChannels() const;
    bool canAcceptPatch() const;

    NodeEditor *watcher() { return &m_watcher; }
    const NodeEditor *watcher() const { return &m_watcher; }
    const std::shared_ptr<const CloudConnection> &cloudConnection() const { return m_cloudConnection; }
    bool isCloudConnectionChanged() const { return m_cloudConnectionChanged; }
    quint32 patchCapacity() const { return m_patchCapacity; }
    int patchedTotal() const { return m_patchedTotal; }
    int remainingTotal() const { return m_remainingTotal; }
    const bitvector &unpatchSet() const { return m_unpatch; }

    // Rule of the wizard: 0 for a node known neither on the network nor
    // through the cloud.
    static quint32 capacityOf(const NodeInfo &info);

signals:
    void cloudConnectionChanged(std::shared_ptr<const CloudConnection> cloudConnection);
    void excessChannelCountChanged();

private:
    LumekAppEngine *m_engine;
    NodeEditor m_watcher;
    std::shared_ptr<const CloudConnection> m_cloudConnection;
    bool m_cloudConnectionChanged = false;
    quint32 m_patchCapacity = 0;
    int m_patchedTotal = 0;
    int m_remainingTotal = 0;
    bitvector m_unpatch;
};
