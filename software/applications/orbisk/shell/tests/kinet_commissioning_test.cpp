// KiNET supplies as a commissioning engineer meets them in the program: the
// engine's discovery finds the fake supplies on a link of their own, the
// table greys what the project already uses, and adding a found supply,
// readdressing it, deleting it and undoing each step keep the table and
// the project's supplies and universes in step.

#include "engine_edit_steps.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/models/lumek_kinet_power_supply_model.h"
#include "orbisk/shell/lumek_app.h"

#include "fake_supplies.h"
#include "network_test_support.h"

#include "lx_gui/models/discovered_kinet_power_supplies.h"

#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoGroup>

#include <gtest/gtest.h>

#include <set>

namespace kinet_commissioning {

using Supplies = DiscoveredKinetPowerSupplies;

class KinetCommissioning : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
    }
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    int rowOf(quint32 address) const
    {
        Supplies *table = engine()->discoveredKinetPowerSupplies();
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->data(table->index(row, 0), Supplies::AddressRole).toUInt() == address)
                return row;
        return -1;
    }
    bool selectable(quint32 address) const
    {
        Supplies *table = engine()->discoveredKinetPowerSupplies();
        return table->flags(table->index(rowOf(address), 0)) & Qt::ItemIsSelectable;
    }

    // The project's supplies by address, with their KiNET universes' ports.
    std::map<quint32, std::set<int>> projectSupplies() const
    {
        std::map<quint32, std::set<int>> out;
        std::map<quint32, quint32> addressOf;
        for (auto it = Archive::objects<KinetPowerSupply>(db); it.next();) {
            addressOf[it.current()->objectId()] = it.current()->address;
            out[it.current()->address];
        }
        for (auto it = Archive::objects<Universe>(db); it.next();) {
            const UniverseKey key = it.current()->key();
            if (key.kind == UniverseKey::Kinet)
                out[addressOf.count(key.number) ? addressOf[key.number] : 0].insert(key.port);
        }
        return out;
    }

    uint32_t db = 0;
};

} // namespace kinet_commissioning

using namespace kinet_commissioning;

TEST_F(KinetCommissioning, FoundSuppliesAreAddedReaddressedAndDeletedWithUndo)
{
    NETTEST_IN_NAMESPACE();
    FakeKinet::FakeSupplies fake;
    ASSERT_TRUE(fake.start());
    const int32_t adapter = FakeKinet::adapterNamed("k0");
    ASSERT_GE(adapter, 0);

    Supplies *table = engine()->discoveredKinetPowerSupplies();
    QSignalSpy progress(table, &Supplies::progress);
    table->start({adapter});
    ASSERT_TRUE(NetTest::waitUntil(
        [&] { return !progress.isEmpty() && progress.last().at(0).toInt() == progress.last().at(1).toInt() &&
                     progress.count() > 1; },
        25000));
    ASSERT_EQ(table->rowCount(), 2);

    // Both reported ports (the first through its value reply alone), so both can be chosen.
    EXPECT_TRUE(selectable(FakeKinet::FIRST));
    ASSERT_TRUE(selectable(FakeKinet::SECOND));
    const QModelIndex found = table->index(rowOf(FakeKinet::SECOND), 0);
    EXPECT_EQ(table->data(table->index(found.row(), 2)).toString(), QStringLiteral("10.39.0.3"));
    EXPECT_EQ(table->data(table->index(found.row(), 1)).toString(), QStringLiteral("SN-0002"));
    {
        QTableView view;
        view.setModel(table);
        view.resize(900, 140);
        view.resizeColumnsToContents();
        view.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.grab().save(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/kinet_found_supplies.png")));
    }

    // Added as the discovery page adds a row: an unknown type takes the supply's name.
    VastelOperations::KinetPowerSupplyDescription description;
    description.type.name = table->data(found, Supplies::TypeNameRole).toString();
    if (description.type.name.isEmpty())
        description.type.name = table->data(table->index(found.row(), 1)).toString();
    description.type.portCount = table->data(found, Supplies::PortCountRole).toUInt();
    description.type.protocolVersion = quint8(table->data(found, Supplies::ProtocolVersionRole).toInt());
    description.type.chromasic = table->data(found, Supplies::ChromasicRole).toBool();
    description.address = table->data(found, Supplies::AddressRole).toUInt();
    const quint32 ports = description.type.portCount;
    ASSERT_GT(ports, 0u);
    std::set<int> allPorts;
    for (quint32 p = 0; p < ports; ++p)
        allPorts.insert(int(p));
    ASSERT_TRUE(push(std::make_unique<CreateKinetPowerSuppliesCommand>(
        engine(), std::multiset<VastelOperations::KinetPowerSupplyDescription>{description})));
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Add KiNET power supply"));
    EXPECT_EQ(projectSupplies(), (std::map<quint32, std::set<int>>{{FakeKinet::SECOND, allPorts}}));
    EXPECT_FALSE(selectable(FakeKinet::SECOND)) << "in the project now";

    undo();
    EXPECT_TRUE(projectSupplies().empty());
    EXPECT_TRUE(selectable(FakeKinet::SECOND)) << "free again after undo";
    redo();
    EXPECT_EQ(projectSupplies(), (std::map<quint32, std::set<int>>{{FakeKinet::SECOND, allPorts}}));
    EXPECT_FALSE(selectable(FakeKinet::SECOND)) << "taken again after redo";

    // Readdressed in the supply list: the found row is free, and the undo takes it back.
    LumekKinetPowerSupplyModel *list = engine()->kinetPowerSupplyModel();
    ASSERT_EQ(list->rowCount(), 1);
    constexpr quint32 moved = 0x0A270009; // 10.39.0.9
    ASSERT_TRUE(list->setData(list->index(0, 3), moved, Qt::EditRole));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->data(list->index(0, 3)).toString(), QStringLiteral("10.39.0.9"));
    EXPECT_TRUE(selectable(FakeKinet::SECOND));
    undo();
    EXPECT_EQ(list->data(list->index(0, 3)).toString(), QStringLiteral("10.39.0.3"));
    EXPECT_FALSE(selectable(FakeKinet::SECOND));

    // Deleted with its universes; undo brings both back.
    bitvector chosen(64);
    chosen.setBit(list->data(list->index(0, 0), 257).toUInt(), true);
    ASSERT_TRUE(push(std::make_unique<DeleteKinetPowerSuppliesCommand>(engine(), chosen)));
    EXPECT_TRUE(projectSupplies().empty());
    EXPECT_TRUE(selectable(FakeKinet::SECOND));
    undo();
    EXPECT_EQ(projectSupplies(), (std::map<quint32, std::set<int>>{{FakeKinet::SECOND, allPorts}}));
    EXPECT_FALSE(selectable(FakeKinet::SECOND));

    // The table outlives the project: closed, the supply is free; opened
    // again, the project's supply is taken once more.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(AppTestSupport::saveCloseAndReopen(app, folder.filePath(QStringLiteral("supplies.kmproj"))));
    QCoreApplication::processEvents();
    db = Archive::currentDatabaseId();
    ASSERT_EQ(projectSupplies(), (std::map<quint32, std::set<int>>{{FakeKinet::SECOND, allPorts}}));
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_FALSE(selectable(FakeKinet::SECOND)) << "the reopened project uses it";
    EXPECT_TRUE(selectable(FakeKinet::FIRST));
    fake.finish();
}
