// The discovered-device table, its proxy with the page's own device, the
// checkable one-choice list and the direct-connect addresses, over the real
// node controller fed by the small network simulator; every model under the
// item-model tester while nodes come, change and go.

#include "orbisk/models/discovered_device_models.h"

#include "node_network_simulator.h"

#include "lx_gui/tests/command_round_trip.h"
#include "lx_objects/device_model_tables.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Each test drives the simulator and reads the table straight afterwards, without running an event
// loop of its own, so rows are expected to be up to date when a simulator call returns.
class DiscoveredDevices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OperationsTestSupport::widgetApplication();
        // The second argument turns a site id into the name to show, so "north" is listed as "Site
        // north". In Fatal mode the tester ends the run at the first signal or index that breaks
        // the item model rules.
        model = std::make_unique<DiscoveredDevicesModel>(
            &net.controller, [](const QString &site) { return QStringLiteral("Site ") + site; });
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Column 0 gives the NodeKey itself under EditRole, so rows are found by key and not by the
    // displayed name. Returns -1 when the key is not held.
    int rowOf(const NodeKey &key) const
    {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(Qt::EditRole).value<NodeKey>() == key)
                return row;
        return -1;
    }

    // Members are destroyed in reverse order: first the tester, then the model it watches, and
    // last the network whose controller the model points to.
    NodeNetworkSimulator net;
    std::unique_ptr<DiscoveredDevicesModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(DiscoveredDevices, ListsControllersAndStationsOnly)
{
    // The first announcement shows up below as a key of type 7 and the second as one of type 112;
    // the table keys its rows by that type and the serial.
    net.foundDirect("WOB", "123", "127.0.0.5", "2.1.3");
    net.foundDirect("ZUN8", "88", "127.0.0.6");
    // Types the table never holds: a controller of another model, a remote
    // device that is no station.
    net.reportedByCloud(NodeNetworkSimulator::key(8, "Y1"), "S", "d8", "Other", 3, true);
    net.reportedByCloud(NodeNetworkSimulator::key(106, "K1"), "S", "d106", "Other", 3, true);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 8);

    const int controller = rowOf(NodeNetworkSimulator::key(7, "123"));
    ASSERT_EQ(controller, 0) << "rows in the order found";
    // Reads the controller's row, by default as display text; the sorting and row-wide roles are
    // passed explicitly.
    auto at = [&](int column, int role = Qt::DisplayRole) { return model->index(controller, column).data(role); };
    EXPECT_EQ(at(0).toString(), deviceModelNameWithSerial(QStringLiteral("123"), 7, 0));
    EXPECT_EQ(at(1).toString(), SoftwareVersion(2, 1, 3).toString(false));
    EXPECT_EQ(at(1, Qt::EditRole).value<SoftwareVersion>(), SoftwareVersion(2, 1, 3));
    EXPECT_EQ(at(2).toString(), QStringLiteral("127.0.0.5"));
    EXPECT_EQ(at(2, Qt::EditRole).toUInt(), QHostAddress(QStringLiteral("127.0.0.5")).toIPv4Address());
    EXPECT_TRUE(at(6).toString().isEmpty()) << "no cloud id, no site";
    // The row-wide roles answer in every column; others stay empty.
    for (int column = 0; column < 8; ++column) {
        EXPECT_TRUE(at(column, DiscoveredDevicesModel::OnlineRole).toBool()) << column;
        EXPECT_TRUE(at(column, DiscoveredDevicesModel::ConfiguredRole).isValid()) << column;
        EXPECT_FALSE(at(column, Qt::DecorationRole).isValid()) << column;
    }
    // 262 is Qt::UserRole + 6, a role for which the model has no answer.
    EXPECT_FALSE(model->index(0, 0).data(262).isValid());

    const int station = rowOf(NodeNetworkSimulator::key(112, "88"));
    ASSERT_EQ(station, 1);
    EXPECT_EQ(model->index(station, 0).data().toString(), deviceModelNameWithSerial(QStringLiteral("88"), 112, 0));
    // A default constructed status has no flag set, so this also rules out a stray flag on a
    // station.
    EXPECT_EQ(model->index(station, 0).data(DiscoveredDevicesModel::CloudStatusRole).value<Cloud::DeviceStatus>(),
              Cloud::DeviceStatus()) << "stations carry no cloud status";

    // A repeated announcement of a held key adds nothing.
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    // The signal is emitted directly, past the simulator, so that the model sees the same key
    // twice. It has to recognise the key itself; a second row would make lookups by key ambiguous.
    emit net.controller.nodeFound(NodeNetworkSimulator::key(7, "123"));
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model->rowCount(), 2);
    // A key the network does not know reads as an empty record, offline.
    emit net.controller.nodeFound(NodeNetworkSimulator::key(113, ""));
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_FALSE(model->index(2, 0).data(DiscoveredDevicesModel::OnlineRole).toBool());
    // With no address known the column is empty text, not the text of a zero address.
    EXPECT_EQ(model->index(2, 2).data().toString(), QString());
}

TEST_F(DiscoveredDevices, CloudControllersAndTheirChanges)
{
    const NodeKey key = NodeNetworkSimulator::key(7, "C1");
    // This controller is known through the cloud alone: it has a site, a cloud id and a name, but
    // no address. The name then takes the place of the model name in column 0.
    net.reportedByCloud(key, "north", "dev-1", "Roof", 3, false);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Roof (C1)"));
    EXPECT_EQ(model->index(0, 6).data().toString(), QStringLiteral("Site north"));
    EXPECT_EQ(model->index(0, 7).data().toString(), QStringLiteral("Roof"));
    const auto status = model->index(0, 3).data(DiscoveredDevicesModel::CloudStatusRole).value<Cloud::DeviceStatus>();
    // The comparison is exact, so an additional flag would fail it as well as a missing one.
    EXPECT_EQ(status, Cloud::HasCloudDeviceId | Cloud::CloudStateSet | Cloud::CloudConnected);
    // Online means an address or the cloud link, not the cloud state.
    EXPECT_FALSE(model->index(0, 0).data(DiscoveredDevicesModel::OnlineRole).toBool());

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    net.reportedByCloud(key, "north", "dev-1", "Attic", 3, true);
    // One report gives one signal spanning columns 0 to 7. The name appears in columns 0 and 7 and
    // the online role answers in every column, so a narrower range would leave stale cells in a
    // view.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model->index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model->index(0, 7));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Attic (C1)"));
    EXPECT_TRUE(model->index(0, 0).data(DiscoveredDevicesModel::OnlineRole).toBool());

    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    // The site was the only source for this controller, so its row goes with the site.
    net.siteGone("north");
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model->rowCount(), 0);
    // Losing a key that is not held changes nothing.
    emit net.controller.nodeLost(key);
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(DiscoveredDevices, ProxyKeepsThePagesDeviceAndCheckableChoice)
{
    // Serial 200 is announced before 100 on purpose: the order found differs from the sorted order
    // expected of the checkable list.
    net.foundDirect("WOB", "200", "127.0.0.7");
    net.foundDirect("WOB", "100", "127.0.0.8");
    net.foundDirect("ZUN5", "55", "127.0.0.9");

    DiscoveredDevicesProxyModel proxy(model.get(), &net.controller);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(proxy.rowCount(), 3);

    // The page's device, not on the network: the extra last row.
    const NodeKey lost = NodeNetworkSimulator::key(7, "LOST");
    // The proxy appends a row for a device the table does not hold, so the page can still show its
    // choice while the device is away.
    proxy.setDevice(lost);
    ASSERT_EQ(proxy.rowCount(), 4);
    const QModelIndex extra = proxy.index(3, 0);
    EXPECT_TRUE(proxy.isDummyRow(extra));
    EXPECT_EQ(extra.data().toString(), deviceModelNameWithSerial(QStringLiteral("LOST"), 7, 0));
    EXPECT_EQ(extra.data(Qt::EditRole).value<NodeKey>(), lost);
    // 33 is ItemIsSelectable (1) plus ItemIsEnabled (32): the extra row can be picked like a real
    // one. It has data in column 0 only.
    EXPECT_EQ(int(proxy.flags(extra)), 33);
    EXPECT_FALSE(proxy.index(3, 1).data().isValid());

    // The checkable list sits on the proxy, not on the table, and so gets the extra row as well.
    // Both proxies have their own tester, which makes each later change of rows a check of their
    // signals too.
    CheckableDeviceModel checkable(&proxy, &net.controller);
    QAbstractItemModelTester checkTester(&checkable, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy devices(&checkable, &CheckableDeviceModel::deviceChanged);
    QSignalSpy checks(&checkable, &QAbstractItemModel::dataChanged);

    EXPECT_EQ(checkable.rowCount(), 4) << "no types and show-all: every row";
    checkable.setShowAll(false);
    EXPECT_EQ(checkable.rowCount(), 0) << "no types, not show-all: none";
    checkable.setShowAll(true);
    // Of the four rows the station 55 drops out; 100, 200 and the extra LOST remain. No row here
    // has type 200, and accepting it adds nothing.
    checkable.setDeviceTypes({7, 200});
    ASSERT_EQ(checkable.rowCount(), 3) << "the controllers, with the extra row";
    // Sorted by display text.
    QStringList shown;
    for (int row = 0; row < checkable.rowCount(); ++row)
        shown << checkable.index(row, 0).data().toString();
    QStringList sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shown, sorted);
    EXPECT_TRUE(checkable.flags(checkable.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));

    // A type that is not accepted is no choice.
    checkable.setCheckedDevice(NodeNetworkSimulator::key(111, "55"));
    EXPECT_EQ(devices.count(), 0);

    // The row is looked up anew for each use, because the list is sorted and a key has no fixed
    // position.
    auto rowFor = [&](const NodeKey &key) {
        for (int row = 0; row < checkable.rowCount(); ++row)
            if (checkable.index(row, 0).data(Qt::EditRole).value<NodeKey>() == key)
                return row;
        return -1;
    };
    const NodeKey first = NodeNetworkSimulator::key(7, "100");
    const NodeKey second = NodeNetworkSimulator::key(7, "200");
    checkable.setCheckedDevice(first);
    ASSERT_EQ(devices.count(), 1);
    EXPECT_EQ(checkable.index(rowFor(first), 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    checks.clear();
    devices.clear();
    // Checking through setData(), as a view does, moves the single choice: the device checked
    // before becomes unchecked without a call of its own.
    EXPECT_TRUE(checkable.setData(checkable.index(rowFor(second), 0), Qt::Checked, Qt::CheckStateRole));
    // Two rows change their check mark, and one signal covers the whole list from the first row to
    // the last. It names CheckStateRole alone, so views need not read the texts again.
    ASSERT_EQ(checks.count(), 1);
    EXPECT_EQ(checks.at(0).at(2).value<QVector<int>>(), QVector<int>{Qt::CheckStateRole});
    EXPECT_EQ(checks.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(checks.at(0).at(1).toModelIndex().row(), checkable.rowCount() - 1);
    ASSERT_EQ(devices.count(), 1);
    EXPECT_EQ(devices.at(0).at(0).value<NodeKey>(), second);
    EXPECT_EQ(checkable.index(rowFor(first), 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Checking the checked one again, or unchecking another, changes nothing.
    EXPECT_FALSE(checkable.setData(checkable.index(rowFor(second), 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(checkable.setData(checkable.index(rowFor(first), 0), Qt::Unchecked, Qt::CheckStateRole));
    // A value that is no check state counts as unchecked.
    devices.clear();
    // The text converts to 0, which is Qt::Unchecked. As this row is the checked one, the choice
    // is cleared, and deviceChanged carries an empty key.
    EXPECT_TRUE(checkable.setData(checkable.index(rowFor(second), 0), QStringLiteral("yes please"),
                                  Qt::CheckStateRole));
    ASSERT_EQ(devices.count(), 1);
    EXPECT_TRUE(devices.at(0).at(0).value<NodeKey>().isEmpty());
    EXPECT_TRUE(checkable.checkedDevice().isEmpty());

    // The page's device turns up through the cloud: the extra row goes.
    net.reportedByCloud(lost, "east", "dev-lost", "", 0, false);
    // The count is 4 before and after, for different reasons: three found devices plus the extra
    // row, then four found devices. Only isDummyRow() tells them apart.
    EXPECT_EQ(proxy.rowCount(), 4) << "found: a row of the table now, no extra row";
    EXPECT_FALSE(proxy.isDummyRow(proxy.index(3, 0)));
    net.siteGone("east");
    EXPECT_EQ(proxy.rowCount(), 4) << "lost again: the extra row is back";
    EXPECT_TRUE(proxy.isDummyRow(proxy.index(3, 0)));
    // Setting the same device again does not reset.
    QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
    // An unchanged device must not reset the model, since a reset makes attached views drop their
    // selection and current index.
    proxy.setDevice(lost);
    EXPECT_EQ(resets.count(), 0);
    // An empty key means that the page has no device, so the extra row goes.
    proxy.setDevice(NodeKey());
    EXPECT_EQ(proxy.rowCount(), 3);
}

TEST(DirectConnectAddresses, AscendingTextOnlyThroughItsRole)
{
    DirectConnectAddressesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The order goes by character code: "1" is 0x31, "B" 0x42 and "b" 0x62. Names that differ only
    // in case stay two entries.
    model.setAddresses({QStringLiteral("b.local"), QStringLiteral("10.0.0.2"), QStringLiteral("B.local")});
    ASSERT_EQ(model.rowCount(), 3);
    const QStringList expected{QStringLiteral("10.0.0.2"), QStringLiteral("B.local"), QStringLiteral("b.local")};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model.index(row, 0).data(DirectConnectAddressesModel::AddressRole).toString(), expected[row]);
        EXPECT_FALSE(model.index(row, 0).data(Qt::DisplayRole).isValid());
    }
    // Row 5 does not exist, and an index outside the rows reads as an invalid variant.
    EXPECT_FALSE(model.index(5, 0).data(DirectConnectAddressesModel::AddressRole).isValid());
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
