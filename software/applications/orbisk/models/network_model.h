#pragma once

// The project's network devices in one flat list: the controller in row 0
// while a project is open, then every remote device; and the selection bridge
// that keeps the system panel's view and the application's selection of
// controllers and remote devices in step.

#include "orbisk/appengine/array_changes.h"

#include "tarnix_core/selection/selection_model_bridge.h"
#include "tarnix_core/util/bitvector.h"

#include <QAbstractListModel>

#include <utility>
#include <vector>

class LumekSelectionManager;
class NodeController;
class ObjectModelServices;
class QAbstractItemView;
class RemoteDevice;

class NetworkModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ArrayRole = 257,
        ObjectIdRole = 258,
        StationIdRole = 259,
        NodeKeyRole = 260,
        ReachableRole = 261,
        SpaceColourRole = 262,
        SpaceOrderRole = 263,
        KindRole = 264,
        NumberRole = 265,
        UnderMouseRole = 266,
    };
    static constexpr quint32 NoObject = 0xFFFFFFFFu;

    NetworkModel(ObjectModelServices *services, NodeController *controller, QObject *parent = nullptr);

    void reload();
    void clear();
    void onRemoteDevicesChanged(const ArrayChanges<RemoteDevice> &changes);
    // A station or the controller changed: every row may read differently.
    void refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    quint32 controllerId() const { return m_controllerId; }
    // The row of an object of array 19 or 20; -1 without one.
    int rowOf(Archive::ArrayId arrayId, Archive::ObjectId objectId) const;

private:
    void refreshRole(int role);

    ObjectModelServices *m_services;
    NodeController *m_controller;
    quint32 m_controllerId = NoObject;
    std::vector<std::pair<quint32, quint32>> m_entries;
};

class NetworkSelectionModelBridge : public SelectionModelBridge
{
    Q_OBJECT
public:
    static constexpr uint32_t ControllerBits = 40;
    static constexpr uint32_t RemoteDeviceBits = 1024;

    NetworkSelectionModelBridge(LumekSelectionManager *manager, NetworkModel *network, QAbstractItemModel *model,
                                QAbstractItemView *view);

    void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;

protected:
    void selectId(const QModelIndex &index, SelectionManager::SelectionFlags flags) override;
    bool handlesType(Archive::ArrayId arrayId) const override;
    QModelIndex indexForId(Archive::ArrayId arrayId, Archive::ObjectId objectId) const override;
    void clearBits() override;
    bool addIndex(const QModelIndex &index) override;
    void commitBits(SelectionManager::SelectionFlags &flags) override;
    void clearManagerSelection() override;
    bool isSelectedInManager(const QModelIndex &index) const override;

private:
    LumekSelectionManager *m_manager;
    NetworkModel *m_network;
    bitvector m_controllerBits;
    bitvector m_remoteDeviceBits;
};
