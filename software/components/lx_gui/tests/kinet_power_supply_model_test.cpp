#include "operations_project_support.h"

#include "lx_gui/models/kinet_power_supply_model.h"
#include "lx_gui/operations/universe_operations.h"

#include "lx_objects/kinet_power_supply.h"

#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace OperationsTestSupport;
using Archive::ObjectId;

namespace {

class KinetPowerSupplyModelTest : public ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        for (const ObjectId controller : {2u, 3u, 5u, 7u})
            committed([&] { addObject(Controller::ARRAY_ID, new Controller, controller); });
        buildIndex();
        committed([&] {
            unnamed = VastelOperations::createKinetPowerSupply(description(4, QString(), 0xC0A80105), 5);
            named = VastelOperations::createKinetPowerSupply(description(2, QStringLiteral("Roof"), 0xC0A80106), 6);
        });
        first = addKinet(3, unnamed, 0);
        addKinet(7, unnamed, 2);

        model = std::make_unique<KinetPowerSupplyModel>();
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->reload();
        supplies = std::make_unique<Archive::ArrayTransponder>(KinetPowerSupply::ARRAY_ID, db);
        supplies->callback = [this](const Archive::ArrayChangeSignal &s) { model->onPowerSuppliesChanged(s); };
        universes = std::make_unique<Archive::ArrayTransponder>(Universe::ARRAY_ID, db);
        universes->callback = [this](const Archive::ArrayChangeSignal &s) { model->onUniversesChanged(s); };
    }

    static VastelOperations::KinetPowerSupplyDescription description(quint32 ports, const QString &name,
                                                                     quint32 address)
    {
        VastelOperations::KinetPowerSupplyDescription made;
        made.type.name = QStringLiteral("PDS-%1").arg(ports);
        made.type.portCount = ports;
        made.type.protocolVersion = 2;
        made.name = name;
        made.address = address;
        return made;
    }
    ObjectId addKinet(ObjectId controller, ObjectId supply, quint16 port)
    {
        UniverseKey key;
        key.kind = UniverseKey::Kinet;
        key.number = supply;
        key.port = port;
        ObjectId id = 0;
        committed([&] { id = VastelOperations::createUniverse(controller, key); });
        return id;
    }
    QVariant cell(ObjectId supply, int column, int role) const
    {
        return model->index(model->rowOf(supply), column).data(role);
    }
    std::vector<uint32_t> controllers(ObjectId supply) const
    {
        const QVariant value = cell(supply, 0, KinetPowerSupplyModel::ControllersRole);
        std::vector<uint32_t> bits;
        if (!value.isValid())
            return bits;
        EXPECT_STREQ(value.typeName(), "bitvector");
        const auto set = value.value<bitvector>();
        EXPECT_EQ(set.size(), 40u);
        for (auto bit = set.find_first(); bit != bitvector::npos; bit = set.find_next(bit))
            bits.push_back(uint32_t(bit));
        return bits;
    }

    ObjectId unnamed = 0, named = 0, first = 0;
    std::unique_ptr<KinetPowerSupplyModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<Archive::ArrayTransponder> supplies, universes;
};

TEST_F(KinetPowerSupplyModelTest, ColumnsAndRoles)
{
    ASSERT_EQ(model->rowCount(), 2);
    const QStringList headers{"Number", "Type", "Name", "IP Address"};
    for (int section = 0; section < 4; ++section)
        EXPECT_EQ(model->headerData(section, Qt::Horizontal).toString(), headers[section]);
    EXPECT_FALSE(model->headerData(4, Qt::Horizontal).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(int(model->flags(model->index(0, 3))), 0x23);
    EXPECT_EQ(int(model->flags(QModelIndex())), 0);

    struct Case
    {
        ObjectId *supply;
        int column;
        int role;
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {&unnamed, 0, Qt::DisplayRole, 5u},
        {&unnamed, 1, Qt::DisplayRole, QStringLiteral("PDS-4")},
        {&unnamed, 2, Qt::DisplayRole, QString()},
        {&unnamed, 3, Qt::DisplayRole, QStringLiteral("192.168.1.5")},
        {&unnamed, 3, Qt::EditRole, 0xC0A80105u},
        {&unnamed, 3, KinetPowerSupplyModel::SortKeyRole, 0xC0A80105u},
        // Without a name a supply sorts by its type.
        {&unnamed, 2, KinetPowerSupplyModel::SortKeyRole, QStringLiteral("PDS-4")},
        {&named, 2, KinetPowerSupplyModel::SortKeyRole, QStringLiteral("Roof")},
        {&named, 2, Qt::EditRole, QStringLiteral("Roof")},
        {&named, 0, KinetPowerSupplyModel::SortKeyRole, 6u},
        {&named, 2, ArchiveObjectModel::ObjectIdRole, uint(named)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cell(*c.supply, c.column, c.role), c.expected) << c.column << " " << c.role;

    EXPECT_EQ(controllers(unnamed), (std::vector<uint32_t>{3, 7}));
    // No patched universe: no set, the base's answer.
    EXPECT_FALSE(cell(named, 0, KinetPowerSupplyModel::ControllersRole).isValid());
    EXPECT_EQ(model->indexForKinetPowerSupply(named), model->index(model->rowOf(named), 0));
    EXPECT_FALSE(model->indexForKinetPowerSupply(999).isValid());

    // The base model edits nothing, in any column or role.
    for (int column = 0; column < 5; ++column) {
        EXPECT_FALSE(model->setData(model->index(0, column), 1u, Qt::EditRole)) << column;
        EXPECT_FALSE(model->setData(model->index(0, column), 1u, Qt::DisplayRole)) << column;
    }
}

TEST_F(KinetPowerSupplyModelTest, ControllerSetsFollowUniverseCommits)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    auto announcedRows = [&] {
        std::vector<int> rows;
        for (const QList<QVariant> &signal : changed) {
            const QModelIndex from = signal.at(0).toModelIndex();
            EXPECT_EQ(signal.at(1).toModelIndex(), from.sibling(from.row(), 3));
            rows.push_back(from.row());
        }
        changed.clear();
        return rows;
    };
    const int unnamedRow = model->rowOf(unnamed), namedRow = model->rowOf(named);

    // Another controller for a universe: its supply's set and row.
    committed([&] { VastelOperations::moveUniverseToController(*Archive::editObject<Universe>(first, db), 5); });
    EXPECT_EQ(controllers(unnamed), (std::vector<uint32_t>{5, 7}));
    EXPECT_EQ(announcedRows(), std::vector<int>{unnamedRow});

    // A universe patched onto a supply, then deleted: the supply follows both.
    const ObjectId added = addKinet(2, named, 1);
    EXPECT_EQ(controllers(named), std::vector<uint32_t>{2});
    EXPECT_EQ(announcedRows(), std::vector<int>{namedRow});
    committed([&] { VastelOperations::deleteUniverse(added); });
    EXPECT_TRUE(controllers(named).empty());
    EXPECT_EQ(announcedRows(), std::vector<int>{namedRow});

    // A field outside key and controller touches no set.
    committed([&] { Archive::editObject<Universe>(first, db)->setProtocolOption(3); });
    EXPECT_TRUE(announcedRows().empty());
}

TEST_F(KinetPowerSupplyModelTest, SupplyCommitsKeepRowsAndSets)
{
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    committed([&] { Archive::editObject<KinetPowerSupply>(named, db)->address = 0xC0A80107; });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().column(), 3);
    EXPECT_EQ(cell(named, 3, Qt::DisplayRole).toString(), QStringLiteral("192.168.1.7"));

    // The universes go with the supply; a restored supply reads its set again.
    const auto saved = Archive::getObject<KinetPowerSupply>(unnamed, db);
    std::vector<Archive::ObjectPtr<Universe>> dropped;
    committed([&] {
        bitvector ids(64);
        for (auto it = Archive::objects<Universe>(db); it.next();)
            ids.setBit(it->objectId(), false);
        VastelOperations::deleteUniversesInto(ids, dropped);
        VastelOperations::deleteKinetPowerSupply(unnamed);
    });
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model->rowOf(unnamed), -1);
    EXPECT_EQ(model->rowCount(), 1);

    committed([&] {
        Archive::restoreObject(KinetPowerSupply::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(saved),
                               Archive::INVALID_OBJECT, db);
        bitvector restored(64);
        VastelOperations::restoreUniverses(dropped, restored);
    });
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model->rowOf(unnamed), 1) << "rows never move: the restored one goes last";
    EXPECT_EQ(controllers(unnamed), (std::vector<uint32_t>{3, 7}));

    model->clear();
    EXPECT_EQ(model->rowCount(), 0);
    model->reload();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(controllers(unnamed), (std::vector<uint32_t>{3, 7}));
}

} // namespace
