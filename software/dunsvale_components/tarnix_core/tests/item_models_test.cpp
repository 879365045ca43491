#include "archive_fixture.h"
#include "qt_test_app.h"

#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/models/archive_object_model.h"
#include "tarnix_core/models/archive_object_sort_filter_model.h"
#include "tarnix_core/models/model_helper.h"
#include "tarnix_core/models/tree_model.h"
#include "tarnix_core/models/unique_proxy_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Archive::ObjectId;
using Archive::ObjectPtr;
using Archive::ObjectBase;

struct ResettableTreeModel : TreeModel
{
    using TreeModel::beginResetModel;
    using TreeModel::endResetModel;
};

TEST(TreeModel, StructureFlagsAndCells)
{
    ResettableTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);

    model.beginResetModel();
    auto *a = new TreeModelItem(model.rootItem());
    auto *b = new TreeModelItem(model.rootItem());
    auto *child = new TreeModelItem(b);
    auto *grandchild = new TreeModelItem(child);
    a->setData(0, QStringLiteral("a"), Qt::DisplayRole);
    b->setData(0, QStringLiteral("b"), Qt::DisplayRole);
    child->setData(0, QStringLiteral("child"), Qt::DisplayRole);
    grandchild->setData(0, 42, Qt::UserRole);
    model.endResetModel();

    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 1);
    const QModelIndex bIndex = model.index(1, 0);
    EXPECT_EQ(bIndex.data().toString(), QStringLiteral("b"));
    EXPECT_FALSE(model.parent(bIndex).isValid());
    const QModelIndex childIndex = model.index(0, 0, bIndex);
    const QModelIndex grandIndex = model.index(0, 0, childIndex);
    EXPECT_EQ(model.parent(grandIndex), childIndex);
    EXPECT_EQ(model.parent(childIndex), bIndex);
    EXPECT_EQ(model.parent(childIndex).row(), 1);
    EXPECT_EQ(grandIndex.data(Qt::UserRole).toInt(), 42);
    EXPECT_FALSE(grandIndex.data(Qt::DisplayRole).isValid());
    EXPECT_EQ(model.columnCount(grandIndex), 0);
    EXPECT_EQ(model.columnCount(model.index(0, 0)), 0);
    EXPECT_EQ(int(model.flags(bIndex)), 32);
    EXPECT_EQ(int(model.flags(QModelIndex())), 0);
    EXPECT_EQ(b->row(), 1);
    EXPECT_EQ(model.rootItem()->row(), 0);
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_FALSE(model.index(0, 1).isValid());
}

// A subclass of the list model as the application writes them: filled from
// the array, then kept current through its transponder.
class ItemListModel : public ArchiveObjectModel
{
public:
    ItemListModel(Archive::ArrayId arrayId, uint32_t dbId) : m_arrayId(arrayId), m_dbId(dbId), m_transponder(arrayId, dbId)
    {
        QObject::connect(&m_transponder, &Archive::ArrayTransponder::arrayChanged, this,
                         [this](const Archive::ArrayChangeSignal &signal) {
                             applyArrayChanges(signal, [this](ObjectId id) { return nameOf(id); }, dataTest);
                         });
    }

    void fill(const std::vector<ObjectId> &ids)
    {
        std::vector<Entry> entries;
        for (ObjectId id : ids)
            entries.push_back(Entry{id, nameOf(id), Archive::getObject(m_arrayId, id, m_dbId)});
        appendEntries(std::move(entries));
    }

    QString nameOf(ObjectId id) const
    {
        return QStringLiteral("item %1").arg(ArchiveFixture::valueOf(Archive::getObject(m_arrayId, id, m_dbId)));
    }

    DataChangeTest dataTest;

private:
    Archive::ArrayId m_arrayId;
    uint32_t m_dbId;
    Archive::ArrayTransponder m_transponder;
};

class ArchiveObjectModelTest : public ArchiveFixture::Test
{
protected:
    void SetUp() override
    {
        TestSupport::application();
        ArchiveFixture::Test::SetUp();
    }

    std::vector<std::string> names(const QAbstractItemModel &model)
    {
        std::vector<std::string> out;
        for (int r = 0; r < model.rowCount(); ++r)
            out.push_back(model.index(r, 0).data().toString().toStdString());
        return out;
    }
};

TEST_F(ArchiveObjectModelTest, DataRolesHeaderAndLookups)
{
    const auto ids = seed(ArchiveFixture::ArrayA, {10, 20, 30});
    ItemListModel model(ArchiveFixture::ArrayA, dbId);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.fill(ids);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 1);
    const QVariant id = model.index(1, 0).data(257);
    EXPECT_EQ(id.userType(), int(QMetaType::UInt));
    EXPECT_EQ(id.toUInt(), ids[1]);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("item 20"));
    EXPECT_FALSE(model.index(1, 1).isValid());
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.index(1, 0).data(Qt::UserRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal).isValid());
    EXPECT_EQ(model.roleNames().value(257), QByteArrayLiteral("objectId"));
    EXPECT_EQ(model.roleNames().value(Qt::DisplayRole), QByteArrayLiteral("display"));
    EXPECT_EQ(model.rowOf(ids[2]), 2);
    EXPECT_EQ(model.rowOf(999), -1);

    // Entries already present, or repeated, are neither announced nor added.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fill({ids[0], ids[1]});
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(ArchiveObjectModelTest, CommittedChangesArriveThroughTheTransponderInOrder)
{
    const auto ids = seed(ArchiveFixture::ArrayA, {0, 1, 2, 3});
    ItemListModel model(ArchiveFixture::ArrayA, dbId);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.fill(ids);

    std::vector<std::string> log;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex &a, const QModelIndex &b) {
        log.push_back("changed " + std::to_string(a.row()) + "-" + std::to_string(b.row()));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int first, int last) {
        log.push_back("removed " + std::to_string(first) + "-" + std::to_string(last));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
        log.push_back("inserted " + std::to_string(first) + "-" + std::to_string(last));
    });

    {
        Archive::EditTransaction transaction(dbId);
        edit(ArchiveFixture::ArrayA, ids[3])->value = 33;
        db().removeObject(ArchiveFixture::ArrayA, db().getObject(ArchiveFixture::ArrayA, ids[1]));
        ObjectPtr<ObjectBase> added(new ArchiveFixture::Item(7), 0, 0);
        ObjectId id = Archive::INVALID_OBJECT;
        db().addObject(ArchiveFixture::ArrayA, id, added);
        transaction.commit();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"changed 3-3", "removed 1-1", "inserted 3-3"}));
    EXPECT_EQ(names(model), (std::vector<std::string>{"item 0", "item 2", "item 33", "item 7"}));

    // A test that says the change does not show suppresses the notification
    // but the entry still follows.
    model.dataTest = [](const ObjectPtr<ObjectBase> &, const ObjectPtr<ObjectBase> &) { return false; };
    log.clear();
    {
        Archive::EditTransaction transaction(dbId);
        edit(ArchiveFixture::ArrayA, ids[0])->value = 100;
        transaction.commit();
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("item 100"));
    EXPECT_EQ(ArchiveFixture::valueOf(model.entryAt(0)->object), 100);
}

TEST_F(ArchiveObjectModelTest, RemovalsComeInOneNotificationPerRun)
{
    const auto ids = seed(ArchiveFixture::ArrayA, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    ItemListModel model(ArchiveFixture::ArrayA, dbId);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.fill(ids);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    {
        Archive::EditTransaction transaction(dbId);
        for (ObjectId id : {ids[2], ids[3], ids[7]})
            db().removeObject(ArchiveFixture::ArrayA, db().getObject(ArchiveFixture::ArrayA, id));
        transaction.commit();
    }
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 3);
    EXPECT_EQ(removed.at(1).at(1).toInt(), 5);
    EXPECT_EQ(removed.at(1).at(2).toInt(), 5);
    EXPECT_EQ(names(model), (std::vector<std::string>{"item 0", "item 1", "item 4", "item 5", "item 6", "item 8",
                                                      "item 9"}));
    EXPECT_EQ(model.rowOf(ids[8]), 5);
    // Rows past the end are ignored.
    bitvector outside(40);
    outside.setBit(30, false);
    model.removeRowSet(outside);
    EXPECT_EQ(model.rowCount(), 7);
}

TEST_F(ArchiveObjectModelTest, FindIndexSeesThroughProxyChains)
{
    const auto ids = seed(ArchiveFixture::ArrayA, {5, 15, 25});
    ItemListModel model(ArchiveFixture::ArrayA, dbId);
    model.fill(ids);
    ArchiveObjectSortFilterModel sorted;
    sorted.setSourceModel(&model);
    sorted.sort(0, Qt::DescendingOrder);
    QSortFilterProxyModel filtered;
    filtered.setSourceModel(&sorted);
    filtered.setFilterFixedString(QStringLiteral("5"));
    filtered.setFilterKeyColumn(0);

    const QModelIndex top = ArchiveObjectModel::findIndex(&filtered, ids[1]);
    ASSERT_TRUE(top.isValid());
    EXPECT_EQ(top.model(), &filtered);
    EXPECT_EQ(top.data().toString(), QStringLiteral("item 15"));
    filtered.setFilterFixedString(QStringLiteral("25"));
    EXPECT_FALSE(ArchiveObjectModel::findIndex(&filtered, ids[1]).isValid());
    EXPECT_TRUE(ArchiveObjectModel::findIndex(&filtered, ids[2]).isValid());
    EXPECT_FALSE(ArchiveObjectModel::findIndex(&model, 12345).isValid());
    QStringListModel other;
    EXPECT_FALSE(ArchiveObjectModel::findIndex(&other, ids[0]).isValid());
    EXPECT_FALSE(ArchiveObjectModel::findIndex(nullptr, ids[0]).isValid());
}

// A list of given names and ids, for the sort proxy.
class NamedIdModel : public ArchiveObjectModel
{
public:
    void set(const std::vector<std::pair<ObjectId, QString>> &rows)
    {
        std::vector<Entry> entries;
        for (const auto &row : rows)
            entries.push_back(Entry{row.first, row.second, {}});
        appendEntries(std::move(entries));
    }
};

TEST(ArchiveObjectSortFilterModel, NoObjectRowsFirstThenNaturalOrder)
{
    NamedIdModel model;
    model.set({{3, QStringLiteral("Fixture 10")},
               {0xFFFFFFFFu, QStringLiteral("zzz none")},
               {1, QStringLiteral("Fixture 2")},
               {2, QStringLiteral("fixture 1")},
               {4, QStringLiteral("Alpha")}});
    ArchiveObjectSortFilterModel sorted;
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sorted.setSourceModel(&model);
    sorted.sort(0);
    std::vector<std::string> order;
    for (int r = 0; r < sorted.rowCount(); ++r)
        order.push_back(sorted.index(r, 0).data().toString().toStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"zzz none", "Alpha", "Fixture 2", "Fixture 10", "fixture 1"}));
    sorted.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(sorted.index(4, 0).data().toString(), QStringLiteral("zzz none"));
}

TEST(UniqueProxyModel, OneRowPerDistinctValue)
{
    QStringListModel source(QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")});
    UniqueProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(&source);
    ASSERT_EQ(proxy.rowCount(), 2);
    EXPECT_EQ(proxy.columnCount(), 1);
    EXPECT_EQ(proxy.mapToSource(proxy.index(0, 0)).row(), 0);
    EXPECT_EQ(proxy.mapToSource(proxy.index(1, 0)).row(), 1);
    EXPECT_EQ(proxy.mapFromSource(source.index(2, 0)).row(), 0);
    EXPECT_EQ(proxy.index(1, 0).data().toString(), QStringLiteral("B"));
    EXPECT_FALSE(proxy.parent(proxy.index(0, 0)).isValid());
    EXPECT_FALSE(proxy.index(2, 0).isValid());

    source.setData(source.index(2, 0), QStringLiteral("C"));
    EXPECT_EQ(proxy.rowCount(), 3);
    proxy.rebuildOnSourceChange = false;
    source.insertRows(0, 2);
    EXPECT_EQ(proxy.rowCount(), 3);
    proxy.rebuildOnSourceChange = true;
    source.removeRows(0, 2);
    EXPECT_EQ(proxy.rowCount(), 3);

    proxy.setRole(Qt::UserRole);
    EXPECT_EQ(proxy.role(), int(Qt::UserRole));
    EXPECT_EQ(proxy.rowCount(), 1);
}

TEST(UniqueProxyModel, DeletedSourceLeavesNoRows)
{
    auto source = std::make_unique<QStringListModel>(QStringList{QStringLiteral("x"), QStringLiteral("y")});
    UniqueProxyModel proxy;
    proxy.setSourceModel(source.get());
    EXPECT_EQ(proxy.rowCount(), 2);
    source.reset();
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.columnCount(), 0);

    QStringListModel second(QStringList{QStringLiteral("q")});
    proxy.setSourceModel(&second);
    EXPECT_EQ(proxy.rowCount(), 1);
    QStringListModel third(QStringList{QStringLiteral("r"), QStringLiteral("s")});
    proxy.setSourceModel(&third);
    second.setStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    EXPECT_EQ(proxy.rowCount(), 2);
}

class HelperTableModel : public QStringListModel, public ModelHelper
{
public:
    using QStringListModel::QStringListModel;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
    }
    void emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) override
    {
        emit dataChanged(topLeft, bottomRight, {});
    }
};

TEST(ModelHelper, OneChangeNotificationPerRun)
{
    HelperTableModel model(QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                       QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    bitvector rows(6);
    for (uint32_t r : {1u, 2u, 5u})
        rows.setBit(r, false);
    model.emitRowsChanged(&model, rows);
    ASSERT_EQ(changed.count(), 2);
    auto range = [&](int i) {
        const QModelIndex a = changed.at(i).at(0).toModelIndex();
        const QModelIndex b = changed.at(i).at(1).toModelIndex();
        return std::vector<int>{a.row(), a.column(), b.row(), b.column()};
    };
    EXPECT_EQ(range(0), (std::vector<int>{1, 0, 2, 2}));
    EXPECT_EQ(range(1), (std::vector<int>{5, 0, 5, 2}));
    EXPECT_TRUE(changed.at(0).at(2).value<QVector<int>>().isEmpty());

    changed.clear();
    model.emitRowsChanged(&model, rows, 1, 1);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(range(0), (std::vector<int>{1, 1, 2, 1}));
    changed.clear();
    model.emitRowsChanged(&model, bitvector(6));
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
