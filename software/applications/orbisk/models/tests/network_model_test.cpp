// The network list over a real project and the real node controller fed by
// the network simulator: rows and roles, removals in runs, refreshes of one
// role, and the selection bridge against the real selection manager.

#include "list_models_support.h"
#include "node_network_simulator.h"

#include "orbisk/models/network_model.h"
#include "orbisk/models/object_filter_models.h"

#include "lx_objects/controller.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/remote_device.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;

// Lists one controller and the devices a test adds. SetUp() leaves the model unloaded, so each
// test decides when reload() runs and what already exists by then.
class NetworkList : public ListModelProject
{
protected:
    void SetUp() override
    {
        ListModelProject::SetUp();
        committed([&] {
            auto controller = Archive::editObject<Controller>(0, db);
            // This name becomes the serial in the controller's node key, {7, "123"}. The simulator
            // has to report the same serial for row 0 to count as found.
            controller->setNameFor(0, QStringLiteral("123"));
        });
        lobby = addStation(spaces[1], QStringLiteral("Lobby"));
        services.colours[spaces[1]] = QColor(10, 200, 30);
        services.orders[spaces[1]] = 4;
        // Space 0 stands for the project itself. Its order 1 is what a row without a station
        // reports, while rows at the lobby report 4.
        services.orders[0] = 1;
        model = std::make_unique<NetworkModel>(&services, &net.controller);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        route<RemoteDevice>([this](const ArrayChanges<RemoteDevice> &changes) { model->onRemoteDevicesChanged(changes); });
    }
    void TearDown() override
    {
        tester.reset();
        model.reset();
        ListModelProject::TearDown();
    }

    // NoObject leaves the device without a station and an empty serial leaves it unnamed. Both are
    // set before addObject(), so the model sees a complete device in a single insertion.
    ObjectId addDevice(quint8 type, quint8 variant, quint32 station, const QString &serial = QString())
    {
        RDKey key;
        key.type = type;
        key.variant = variant;
        ObjectId id = 0;
        committed([&] {
            auto *device = new RemoteDevice(key);
            if (station != NetworkModel::NoObject)
                device->setStationId(station);
            if (!serial.isEmpty())
                device->setNameFor(0, serial);
            id = addObject(RemoteDevice::ARRAY_ID, device);
        });
        return id;
    }
    // Turns the manager's bit set for one array into a list of ids. Bits are walked from the
    // lowest, so the result is in ascending order and can be compared directly with a vector.
    std::vector<uint> managerIds(Archive::ArrayId array) const
    {
        std::vector<uint> ids;
        const bitvector &bits = selection->selection(array);
        for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
            ids.push_back(uint(bit));
        return ids;
    }

    NodeNetworkSimulator net;
    ObjectId lobby = 0;
    std::unique_ptr<NetworkModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(NetworkList, RowsAndRoles)
{
    EXPECT_EQ(model->rowCount(), 0) << "no project open: not even the controller";
    model->reload();
    const ObjectId panel = addDevice(112, 0, lobby, QStringLiteral("P1"));
    const ObjectId node = addDevice(106, 0, NetworkModel::NoObject);
    // The controller takes row 0 and the two devices follow in the order they were added. Both
    // were added after reload(), so their rows come from the routed commits.
    ASSERT_EQ(model->rowCount(), 3);
    const QModelIndex controller = model->index(0, 0);
    EXPECT_EQ(controller.data().toString(), deviceModelName(7, 0, false));
    EXPECT_EQ(controller.data(NetworkModel::ArrayRole).toInt(), 19);
    EXPECT_EQ(controller.data(NetworkModel::ObjectIdRole).toUInt(), 0u);
    EXPECT_EQ(controller.data(NetworkModel::StationIdRole).toUInt(), NetworkModel::NoObject);
    EXPECT_EQ(controller.data(NetworkModel::NodeKeyRole).value<NodeKey>(), (NodeKey{7, QStringLiteral("123")}));
    EXPECT_FALSE(controller.data(NetworkModel::SpaceColourRole).isValid());
    EXPECT_EQ(controller.data(NetworkModel::SpaceOrderRole).toUInt(), 1u);
    EXPECT_EQ(controller.data(NetworkModel::KindRole).toInt(), 0);
    EXPECT_FALSE(controller.data(NetworkModel::NumberRole).isValid());
    EXPECT_FALSE(controller.data(NetworkModel::UnderMouseRole).toBool());

    const QModelIndex station = model->index(1, 0);
    EXPECT_EQ(station.data().toString(), Station::getDisplayName(lobby, false));
    EXPECT_EQ(station.data(NetworkModel::ArrayRole).toInt(), 20);
    // The object id of a device row is the device's own, even though the row shows its station's
    // name. The station has a separate role, and code that acts on a row must pick the right one.
    EXPECT_EQ(station.data(NetworkModel::ObjectIdRole).toUInt(), panel);
    EXPECT_EQ(station.data(NetworkModel::StationIdRole).toUInt(), lobby);
    EXPECT_EQ(station.data(NetworkModel::NodeKeyRole).value<NodeKey>(), (NodeKey{112, QStringLiteral("P1")}));
    EXPECT_EQ(station.data(NetworkModel::SpaceColourRole).value<QColor>(), QColor(10, 200, 30));
    EXPECT_EQ(station.data(NetworkModel::SpaceOrderRole).toUInt(), 4u);
    EXPECT_EQ(station.data(NetworkModel::KindRole).toInt(), 1);
    EXPECT_EQ(station.data(NetworkModel::NumberRole).toUInt(), 1u);

    // A remote device that is no touch panel: no station, no colour, no number.
    const QModelIndex other = model->index(2, 0);
    EXPECT_EQ(other.data(NetworkModel::ObjectIdRole).toUInt(), node);
    EXPECT_TRUE(other.data().toString().isEmpty());
    EXPECT_EQ(other.data(NetworkModel::StationIdRole).toUInt(), NetworkModel::NoObject);
    EXPECT_FALSE(other.data(NetworkModel::SpaceColourRole).isValid());
    EXPECT_FALSE(other.data(NetworkModel::NumberRole).isValid());
    EXPECT_FALSE(other.data(Qt::DecorationRole).isValid());

    // The station under the mouse, and one refresh of that role alone.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // The fields are set before the signal, so the model finds the new answer if it asks during
    // the emit.
    services.mouseArray = Station::ARRAY_ID;
    services.mouseObject = lobby;
    emit services.itemUnderMouseChanged(Station::ARRAY_ID, lobby);
    // One signal has to cover the refresh. Its third argument lists the roles, so a model that
    // announced every role would fail the next check.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{NetworkModel::UnderMouseRole});
    EXPECT_TRUE(station.data(NetworkModel::UnderMouseRole).toBool());
    EXPECT_FALSE(other.data(NetworkModel::UnderMouseRole).toBool());
    emit services.spaceColoursChanged();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(2).value<QVector<int>>(), QVector<int>{NetworkModel::SpaceColourRole});
    // The second argument is the bottom right index; row 2 is the last of three rows, so the
    // refresh reaches the end of the list.
    EXPECT_EQ(changed.at(1).at(1).toModelIndex().row(), 2);

    // A station that is gone reads as nothing, without a crash.
    committed([&] { Archive::removeObject(Station::ARRAY_ID, Archive::editObject(Station::ARRAY_ID, lobby, db), db); });
    // Only the station was removed. The device row is still there, so the old index stays usable,
    // but the lookups behind it now find no station.
    EXPECT_FALSE(station.data(NetworkModel::SpaceColourRole).isValid());
    EXPECT_FALSE(station.data(NetworkModel::NumberRole).isValid());
    EXPECT_EQ(station.data(NetworkModel::SpaceOrderRole).toUInt(), 1u) << "the project space's order";

    // Closed: no rows, and a refresh then names no range.
    model->clear();
    EXPECT_EQ(model->rowCount(), 0);
    changed.clear();
    emit services.spaceColoursChanged();
    emit net.controller.nodeFound(NodeKey{7, QStringLiteral("123")});
    model->refresh();
    // Both signals and the direct refresh() run with no rows. Announcing a range here would mean
    // an end row of -1, so nothing may be emitted.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(NetworkList, ReachableByAddressOrConnectedCloud)
{
    const ObjectId direct = addDevice(112, 0, lobby, QStringLiteral("P1"));
    const ObjectId cloudy = addDevice(112, 1, lobby, QStringLiteral("P2"));
    const ObjectId linked = addDevice(112, 2, lobby, QStringLiteral("P3"));
    // This device has no serial and is never reported, so row 4 is the plain unreachable case.
    addDevice(112, 3, lobby);
    model->reload();
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    net.foundDirect("WOB", "123", "127.0.0.5");
    // The count is only a lower bound, since one discovery may be announced more than once. The
    // last announcement must still name the display role alone.
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(2).value<QVector<int>>(), QVector<int>{Qt::DisplayRole});
    net.foundDirect("ZUN8", "P1", "127.0.0.6");
    // State 3 is enough even with the link flag false, which makes row 2 reachable. The next call
    // swaps both values, state 2 with the flag true, and row 3 stays unreachable.
    net.reportedByCloud(NodeKey{112, QStringLiteral("P2")}, "s", "d2", "", 3, false);
    // A cloud id with another state, even with the link up, is not enough.
    net.reportedByCloud(NodeKey{112, QStringLiteral("P3")}, "s", "d3", "", 2, true);
    struct Case
    {
        int row;
        bool reachable;
    };
    // Rows 0 and 1 are reached directly, row 2 through the cloud. Rows 3 and 4 must stay false
    // after all the reports, so one device's report must not leak to another.
    for (const Case &c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}})
        EXPECT_EQ(model->index(c.row, 0).data(NetworkModel::ReachableRole).toBool(), c.reachable) << c.row;
    EXPECT_EQ(model->rowOf(20, direct), 1);
    EXPECT_EQ(model->rowOf(20, cloudy), 2);
    EXPECT_EQ(model->rowOf(20, linked), 3);
    EXPECT_EQ(model->rowOf(19, 0), 0);
    // Array 19 has a row only for id 0, and array 45 has none at all; both misses give -1 rather
    // than an invalid row.
    EXPECT_EQ(model->rowOf(19, 5), -1);
    EXPECT_EQ(model->rowOf(45, 0), -1);
}

TEST_F(NetworkList, RemovalsInRunsAndAdditions)
{
    std::vector<ObjectId> devices;
    // The controller is row 0, so the device at entry i sits at row i + 1 and the seven devices
    // fill rows 1 to 7.
    for (quint8 i = 0; i < 7; ++i)
        devices.push_back(addDevice(106, i, NetworkModel::NoObject));
    model->reload();
    ASSERT_EQ(model->rowCount(), 8);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    // Rows 2, 3 and 6: the devices at entries 1, 2 and 5.
    committed([&] {
        for (size_t entry : {1u, 2u, 5u})
            Archive::removeObject(RemoteDevice::ARRAY_ID, Archive::editObject(RemoteDevice::ARRAY_ID, devices[entry], db),
                                  db);
    });
    // Rows 2 and 3 are adjacent and go as one run, row 6 as another. Each signal carries first and
    // last row as its second and third arguments.
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 3);
    // Old row 6 is reported as 4, because two rows above it have already gone. Runs are therefore
    // removed from the top down, with later rows shifted by what went before.
    EXPECT_EQ(removed.at(1).at(1).toInt(), 4);
    EXPECT_EQ(removed.at(1).at(2).toInt(), 4);
    const std::vector<ObjectId> left{devices[0], devices[3], devices[4], devices[6]};
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ(model->index(int(i) + 1, 0).data(NetworkModel::ObjectIdRole).toUInt(), left[i]);

    const ObjectId added = addDevice(111, 0, lobby);
    ASSERT_EQ(inserted.count(), 1);
    // After the removals there is one controller and four devices in rows 0 to 4, so the new
    // device is appended at row 5.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 5);
    EXPECT_EQ(model->index(5, 0).data(NetworkModel::ObjectIdRole).toUInt(), added);
    EXPECT_EQ(model->index(5, 0).data(NetworkModel::StationIdRole).toUInt(), lobby);
}

TEST_F(NetworkList, SelectionBridge)
{
    const ObjectId first = addDevice(112, 0, lobby);
    const ObjectId second = addDevice(106, 1, NetworkModel::NoObject);
    buildIndex();
    model->reload();
    QListView view;
    // The proxy and the bridge are children of the view, which ends with the test body and so
    // before TearDown() destroys the source model.
    auto *sorted = new SpaceChildSortModel(&view);
    sorted->setSourceModel(model.get());
    view.setModel(sorted);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *bridge = new NetworkSelectionModelBridge(selection.get(), model.get(), sorted, &view);
    // Qt requires a view's selection model to work on the view's own model, so the proxy is set on
    // the view first and the bridge is built over that same proxy.
    view.setSelectionModel(bridge);
    // This carries only manager changes to the view. The other direction starts with select() on
    // the bridge, so both paths are active in the checks below.
    QObject::connect(selection.get(), &SelectionManager::selectionChanged,
                     [bridge](const IdChangeSet &deselected, const IdChangeSet &selected) {
                         bridge->onSelectionChanged(deselected, selected);
                     });
    // Finds the source row by array and id, then maps it through the proxy. It is computed anew at
    // each use because sorting may place a row elsewhere in the view.
    auto viewRow = [&](Archive::ArrayId array, ObjectId id) {
        return sorted->mapFromSource(model->index(model->rowOf(array, id), 0));
    };

    // From the application to the view, through the proxy.
    selection->selectRemoteDevice(first, SelectionManager::Replace);
    EXPECT_TRUE(bridge->isSelected(viewRow(20, first)));

    // A controller row replaces the selected remote devices.
    bridge->select(viewRow(19, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(managerIds(19), std::vector<uint>{0});
    EXPECT_TRUE(managerIds(20).empty());

    // A mixed view selection commits only one kind.
    QItemSelection mixed;
    for (const QModelIndex &index : {viewRow(19, 0), viewRow(20, first), viewRow(20, second)})
        mixed.select(index, index);
    bridge->select(mixed, QItemSelectionModel::ClearAndSelect);
    // The test leaves open which kind wins. It requires that exactly one of the two is non-empty,
    // and that no more than one controller is ever selected.
    const bool controllers = !managerIds(19).empty();
    const bool remotes = !managerIds(20).empty();
    EXPECT_NE(controllers, remotes) << "one kind only";
    EXPECT_LE(managerIds(19).size(), 1u);

    // An empty commit clears controllers, remote devices and stations.
    selection->selectStation(lobby, SelectionManager::Add);
    bridge->select(QItemSelection(), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(managerIds(19).empty());
    EXPECT_TRUE(managerIds(20).empty());
    EXPECT_TRUE(managerIds(50).empty());
}

} // namespace
