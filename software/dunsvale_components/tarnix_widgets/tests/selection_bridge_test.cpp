/*
 * Checks that a Qt selection model and a SelectionManager, which holds selected ids as bits, agree
 * whichever side changes first. TestBridge supplies the steps SelectionModelBridge leaves to a
 * subclass: reading ids from rows, gathering them in a bit vector and handing that to the manager.
 * The way back is a signal connection made in the fixture or test, which passes the manager's
 * change sets to onSelectionChanged. The tests compare the ids read from both sides and count
 * commits and reports, so a change sent back by mistake shows up as an extra one.
 */
#include "tarnix_core/selection/selection_model_bridge.h"

#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>
#include <set>

namespace {

constexpr int bridgeIdRole = 257;
constexpr Archive::ArrayId bridgeArray = 12;

// A bridge over a model whose items carry their object id under role 257.
class TestBridge : public SelectionModelBridge
{
public:
    // With shown given, the base class works on that model, such as a filter proxy, while ids are
    // still looked up in model. The pointers are not owned here, so model and manager have to
    // outlive the bridge.
    TestBridge(QStandardItemModel *model, SelectionManager *manager, QAbstractItemModel *shown = nullptr)
        : SelectionModelBridge(shown ? shown : model), m_items(model), m_manager(manager)
    {
    }

    // Counts the batches that pass through commitBits. A single index handed to selectId leaves it
    // alone, which is how the tests tell the two routes apart.
    int commits = 0;
    std::vector<uint32_t> commitFlags;
    std::set<uint32_t> lastCommitted;

protected:
    void selectId(const QModelIndex &index, SelectionManager::SelectionFlags flags) override
    {
        if (index.isValid())
            m_manager->selectOne(bridgeArray, index.data(bridgeIdRole).toUInt(), flags);
    }
    bool handlesType(Archive::ArrayId arrayId) const override { return arrayId == bridgeArray; }
    // The search starts at the first top-level row and goes down through children, stopping at the
    // first hit, so ids are expected to be unique within column 0. An id without a row gives an
    // invalid index. The result belongs to m_items even when the bridge stands over a proxy.
    QModelIndex indexForId(Archive::ArrayId, Archive::ObjectId objectId) const override
    {
        const QModelIndexList found = m_items->match(m_items->index(0, 0), bridgeIdRole, objectId, 1,
                                                     Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    // Drops the size along with the bits, so addIndex depends on setBit to make room for the id it
    // sets.
    void clearBits() override { m_bits = bitvector(); }
    bool addIndex(const QModelIndex &index) override
    {
        if (!index.isValid())
            return false;
        bool ok = false;
        // A row with no numeric id, or with the id 0xFFFFFFFF, sets no bit and reports false. Two
        // columns of one row carry the same id, so adding both still leaves a single bit set.
        const uint32_t id = index.data(bridgeIdRole).toUInt(&ok);
        if (!ok || id == 0xFFFFFFFFu)
            return false;
        m_bits.setBit(id, true);
        return true;
    }
    void commitBits(SelectionManager::SelectionFlags &flags) override
    {
        ++commits;
        // The flags are recorded as they arrive, one entry per batch, whereas lastCommitted is
        // emptied first and so describes the latest batch alone.
        commitFlags.push_back(flags);
        lastCommitted.clear();
        for (auto bit = m_bits.find_first(); bit != bitvector::npos; bit = m_bits.find_next(bit))
            lastCommitted.insert(static_cast<uint32_t>(bit));
        m_manager->select(bridgeArray, m_bits, flags);
    }
    void clearManagerSelection() override { m_manager->clear(bridgeArray); }
    bool isSelectedInManager(const QModelIndex &index) const override
    {
        // Without the ok check a row that has no id would read as 0 and take on the selection
        // state of id 0.
        bool ok = false;
        const uint32_t id = index.data(bridgeIdRole).toUInt(&ok);
        return ok && m_manager->isSelected(bridgeArray, id);
    }

private:
    QStandardItemModel *m_items;
    SelectionManager *m_manager;
    bitvector m_bits;
};

// The caller gets a bare item and must append it to a model or a parent item, which then owns it.
// Being non-editable, the item cannot open an editor when the view tests click it or send it keys.
QStandardItem *bridgeItem(const QString &text, uint32_t id)
{
    auto *item = new QStandardItem(text);
    item->setData(id, bridgeIdRole);
    item->setEditable(false);
    return item;
}

std::set<uint32_t> bridgeManagerIds(const SelectionManager &manager)
{
    std::set<uint32_t> ids;
    const bitvector &set = manager.selection(bridgeArray);
    for (auto bit = set.find_first(); bit != bitvector::npos; bit = set.find_next(bit))
        ids.insert(static_cast<uint32_t>(bit));
    return ids;
}

std::set<uint32_t> bridgeViewIds(const QItemSelectionModel &model)
{
    std::set<uint32_t> ids;
    // A selected row lists one index per column. Counting column 0 alone means a row whose extra
    // column is selected by itself would not pass as selected.
    for (const QModelIndex &index : model.selectedIndexes())
        if (index.column() == 0)
            ids.insert(index.data(bridgeIdRole).toUInt());
    return ids;
}

// A manager, a model of ten rows with ids 100 + row, and a bridge joined as
// the application joins them.
struct BridgeFixture
{
    BridgeFixture()
    {
        // The application object has to exist before the views and models are used. Rows are added
        // before the tester and the bridge are made, so neither sees these insertions.
        WidgetTestSupport::application();
        for (uint32_t row = 0; row < 10; ++row)
            model.appendRow({bridgeItem(QStringLiteral("item %1").arg(row), 100 + row),
                             bridgeItem(QStringLiteral("extra %1").arg(row), 100 + row)});
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        bridge = std::make_unique<TestBridge>(&model, &manager);
        // The bridge is the context object of the connection, so the connection ends when the
        // bridge is destroyed and the lambda cannot call a dead bridge.
        QObject::connect(&manager, &SelectionManager::selectionChanged, bridge.get(),
                         [this](const IdChangeSet &d, const IdChangeSet &s) {
                             bridge->onSelectionChanged(d, s);
                         });
        QObject::connect(bridge.get(), &QItemSelectionModel::selectionChanged, bridge.get(),
                         [this](const QItemSelection &s, const QItemSelection &d) {
                             // Qt reports selected first and deselected second; the pair is stored
                             // the other way round, matching the order in which the tests read it.
                             viewChanges.emplace_back(d, s);
                         });
    }

    // Members are destroyed in reverse order, so the bridge goes before the manager and the model
    // it points to. Keep the bridge declared after both.
    QStandardItemModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    SelectionManager manager{{{bridgeArray, 200}}};
    std::unique_ptr<TestBridge> bridge;
    std::vector<std::pair<QItemSelection, QItemSelection>> viewChanges; // deselected, selected
};

} // namespace

TEST(SelectionBridgeTest, ViewSelectionReachesTheManagerOnceAsRowRuns)
{
    BridgeFixture f;
    // The block covers rows 2 to 4 in both columns, that is six indexes but three ids, 102 to 104.
    // Clear together with Select has to reach the manager as one Replace, not as a clear followed
    // by an add.
    QItemSelection selection(f.model.index(2, 0), f.model.index(4, 1));
    f.bridge->select(selection, QItemSelectionModel::Clear | QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(f.bridge->commits, 1);
    EXPECT_EQ(f.bridge->commitFlags, std::vector<uint32_t>{SelectionManager::Replace});
    EXPECT_EQ(f.bridge->lastCommitted, (std::set<uint32_t>{102, 103, 104}));
    EXPECT_EQ(bridgeManagerIds(f.manager), (std::set<uint32_t>{102, 103, 104}));
    ASSERT_EQ(f.viewChanges.size(), 1u);
    // One range, column 0, widened to whole rows by the Rows flag.
    EXPECT_EQ(f.bridge->selection().size(), 1);
    EXPECT_EQ(f.bridge->selection().first().top(), 2);
    EXPECT_EQ(f.bridge->selection().first().bottom(), 4);
}

TEST(SelectionBridgeTest, ChangeMadeElsewhereArrivesAsDeselectThenSelect)
{
    BridgeFixture f;
    // Row 5 is selected beforehand so that the Replace below has something to deselect. The record
    // is then cleared, leaving just the signals of the Replace.
    f.manager.select(bridgeArray, bitvector(200, 105), SelectionManager::Add);
    f.viewChanges.clear();
    bitvector ids(200);
    ids.set(101);
    ids.set(102);
    ids.set(150); // not shown by this model
    f.manager.select(bridgeArray, ids, SelectionManager::Replace);
    EXPECT_EQ(f.bridge->commits, 0);
    // The two halves arrive as separate signals: first row 5 leaves with nothing selected, then
    // rows 1 and 2 come in with nothing deselected. Ids 101 and 102 sit in neighbouring rows and
    // so form one range, top 1 and bottom 2, while 150 adds no range.
    ASSERT_EQ(f.viewChanges.size(), 2u);
    EXPECT_EQ(f.viewChanges[0].first.size(), 1);
    EXPECT_TRUE(f.viewChanges[0].second.isEmpty());
    EXPECT_TRUE(f.viewChanges[1].first.isEmpty());
    ASSERT_EQ(f.viewChanges[1].second.size(), 1);
    EXPECT_EQ(f.viewChanges[1].second.first().top(), 1);
    EXPECT_EQ(f.viewChanges[1].second.first().bottom(), 2);
    EXPECT_EQ(bridgeViewIds(*f.bridge), (std::set<uint32_t>{101, 102}));
}

TEST(SelectionBridgeTest, ChangeThroughTheBridgeIsNotEchoed)
{
    BridgeFixture f;
    int managerReports = 0;
    QObject::connect(&f.manager, &SelectionManager::selectionChanged, [&] { ++managerReports; });
    // This is the overload that takes one index, so it goes through selectId and not through a
    // batch; the commit count at the end of the test is still 0 for that reason.
    f.bridge->select(f.model.index(3, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(managerReports, 1);
    EXPECT_EQ(f.viewChanges.size(), 1u);
    EXPECT_EQ(bridgeManagerIds(f.manager), (std::set<uint32_t>{103}));
    // A single-index toggle goes to the manager once, not again through the
    // selection override.
    f.bridge->select(f.model.index(3, 0), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    EXPECT_EQ(managerReports, 2);
    EXPECT_TRUE(bridgeManagerIds(f.manager).empty());
    EXPECT_TRUE(bridgeViewIds(*f.bridge).empty());
    EXPECT_EQ(f.bridge->commits, 0);
}

TEST(SelectionBridgeTest, ToggleOfASelectionToggleseachId)
{
    BridgeFixture f;
    // Ids 101 and 102 are selected first, then 102 and 103 are toggled: 102 goes off, 103 comes on
    // and 101 is untouched, leaving 101 and 103. Replacing or adding instead would give a
    // different set.
    f.bridge->select(QItemSelection(f.model.index(1, 0), f.model.index(2, 0)),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f.bridge->select(QItemSelection(f.model.index(2, 0), f.model.index(3, 0)),
                     QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    EXPECT_EQ(bridgeManagerIds(f.manager), (std::set<uint32_t>{101, 103}));
    EXPECT_EQ(bridgeViewIds(*f.bridge), bridgeManagerIds(f.manager));
}

TEST(SelectionBridgeTest, ClearEmptiesBoth)
{
    BridgeFixture f;
    f.bridge->select(QItemSelection(f.model.index(1, 0), f.model.index(2, 0)),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Clearing the Qt side has to empty the manager as well, or the two would disagree until the
    // next change.
    f.bridge->clear();
    EXPECT_TRUE(bridgeManagerIds(f.manager).empty());
    EXPECT_FALSE(f.bridge->hasSelection());
}

TEST(SelectionBridgeTest, SelectionAcrossParentsAndDeepRows)
{
    WidgetTestSupport::application();
    QStandardItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Two top-level rows; the second holds twelve children, beyond the top-level count.
    model.appendRow(bridgeItem(QStringLiteral("a"), 1));
    QStandardItem *parent = bridgeItem(QStringLiteral("b"), 2);
    for (uint32_t i = 0; i < 12; ++i)
        parent->appendRow(bridgeItem(QStringLiteral("child %1").arg(i), 10 + i));
    model.appendRow(parent);
    // The ids in this tree are 1, 2 and 10 to 21, all below the 64 used here and for the bit
    // vector further down.
    SelectionManager manager{{{bridgeArray, 64}}};
    TestBridge bridge(&model, &manager);
    QObject::connect(&manager, &SelectionManager::selectionChanged, &bridge,
                     [&](const IdChangeSet &d, const IdChangeSet &s) { bridge.onSelectionChanged(d, s); });

    const QModelIndex b = model.index(1, 0);
    // Rows 8 to 11 under b hold ids 18 to 21. The top level has just two rows, so code that
    // dropped the parent and looked up row 8 there would find nothing.
    QItemSelection selection(model.index(8, 0, b), model.index(11, 0, b));
    // A selection range cannot span two parents, so the top-level row with id 1 goes in as a
    // second range.
    selection.select(model.index(0, 0), model.index(0, 0));
    bridge.select(selection, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(bridgeManagerIds(manager), (std::set<uint32_t>{1, 18, 19, 20, 21}));
    EXPECT_EQ(bridgeViewIds(bridge), bridgeManagerIds(manager));

    // And back: ids deep in the tree are mirrored under their parent.
    bitvector ids(64);
    // Ids 10 and 21 are the first and last child, rows 0 and 11 under b. Replace also has to drop
    // the five ids selected above.
    ids.set(10);
    ids.set(21);
    manager.select(bridgeArray, ids, SelectionManager::Replace);
    EXPECT_EQ(bridgeViewIds(bridge), (std::set<uint32_t>{10, 21}));
}

TEST(SelectionBridgeTest, MouseAndKeysInRealViews)
{
    struct Step
    {
        const char *what;
        // Used by clicks alone; the key steps act on whatever row is current and leave this at 0.
        int row;
        Qt::KeyboardModifiers modifiers;
        int key; // 0: a click on row
    };
    // The steps build on each other: the first three give 101, then 101 and 104, then 104. Shift
    // clicks and arrow keys start from the current row and anchor left by the step before, so
    // changing the order changes what they select.
    const Step steps[] = {
        {"click", 1, Qt::NoModifier, 0},
        {"ctrl click", 4, Qt::ControlModifier, 0},
        {"ctrl click again", 1, Qt::ControlModifier, 0},
        {"shift click", 7, Qt::ShiftModifier, 0},
        {"down", 0, Qt::NoModifier, Qt::Key_Down},
        {"shift down", 0, Qt::ShiftModifier, Qt::Key_Down},
        {"shift down", 0, Qt::ShiftModifier, Qt::Key_Down},
        {"shift up", 0, Qt::ShiftModifier, Qt::Key_Up},
        {"shift click nearer", 5, Qt::ShiftModifier, 0},
        {"ctrl a", 0, Qt::ControlModifier, Qt::Key_A},
        {"click", 0, Qt::NoModifier, 0},
    };
    for (int kind = 0; kind < 2; ++kind) {
        BridgeFixture f;
        std::unique_ptr<QAbstractItemView> view;
        if (kind == 0)
            view = std::make_unique<QListView>();
        else
            view = std::make_unique<QTreeView>();
        // The model is set first because setModel gives the view a selection model of its own,
        // which the bridge then replaces; Qt accepts a selection model only if it works on the
        // view's model.
        view->setModel(&f.model);
        view->setSelectionModel(f.bridge.get());
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->resize(300, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        for (const Step &step : steps) {
            if (step.key == 0) {
                // visualRect is in viewport coordinates, so clicks go to the viewport, while keys
                // go to the view itself. The rectangle is meaningful once the window is shown and
                // laid out, hence the wait above.
                const QRect r = view->visualRect(f.model.index(step.row, 0));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, step.modifiers, r.center());
            } else {
                QTest::keyClick(view.get(), static_cast<Qt::Key>(step.key), step.modifiers);
            }
            EXPECT_EQ(bridgeViewIds(*f.bridge), bridgeManagerIds(f.manager)) << (kind ? "tree " : "list ") << step.what;
        }
        // A plain click on row 0 ends the list of steps, so whatever came before, just id 100 may
        // remain.
        EXPECT_EQ(bridgeManagerIds(f.manager), (std::set<uint32_t>{100}));
    }
}

// An id can be selected before its row exists; the row must come in selected,
// however it arrives, without the bridge sending anything back.
TEST(SelectionBridgeTest, RowsThatAppearForSelectedIdsComeInSelected)
{
    struct Case
    {
        const char *how;
        bool throughFilter; // the bridge over a proxy that shows the rows named "item ..." only
        // Receives the source model in every case, also when the bridge stands over the filter.
        std::function<void(QStandardItemModel &)> appear;
    };
    const std::vector<Case> cases{
        {"appended", false, [](QStandardItemModel &model) {
             model.appendRow({bridgeItem(QStringLiteral("item new"), 150), bridgeItem(QStringLiteral("x"), 150)});
             model.appendRow(bridgeItem(QStringLiteral("item other"), 151));
         }},
        {"inserted in the middle", false, [](QStandardItemModel &model) {
             model.insertRow(1, bridgeItem(QStringLiteral("item new"), 150));
         }},
        {"a child that comes with its parent", false, [](QStandardItemModel &model) {
             QStandardItem *parent = bridgeItem(QStringLiteral("item parent"), 151);
             parent->appendRow(bridgeItem(QStringLiteral("child"), 150));
             model.appendRow(parent);
         }},
        {"a child added later", false, [](QStandardItemModel &model) {
             model.item(5)->appendRow(bridgeItem(QStringLiteral("child"), 150));
         }},
        {"appended through a proxy", true, [](QStandardItemModel &model) {
             model.appendRow(bridgeItem(QStringLiteral("item new"), 150));
         }},
        {"let in by a proxy's filter", true, [](QStandardItemModel &model) {
             model.appendRow(bridgeItem(QStringLiteral("hidden"), 150));
             model.item(10)->setText(QStringLiteral("item 10"));
         }},
    };
    for (const Case &c : cases) {
        WidgetTestSupport::application();
        QStandardItemModel model;
        for (uint32_t row = 0; row < 10; ++row)
            model.appendRow(bridgeItem(QStringLiteral("item %1").arg(row), 100 + row));
        QSortFilterProxyModel filter;
        filter.setFilterRegularExpression(QStringLiteral("^item"));
        filter.setSourceModel(&model);
        SelectionManager manager{{{bridgeArray, 200}}};
        // The filter exists in each case but is handed to the bridge just for the cases that ask
        // for it; otherwise the bridge watches the source model directly.
        TestBridge bridge(&model, &manager, c.throughFilter ? static_cast<QAbstractItemModel *>(&filter) : nullptr);
        int managerReports = 0;
        QObject::connect(&manager, &SelectionManager::selectionChanged, &bridge,
                         [&](const IdChangeSet &d, const IdChangeSet &s) {
                             ++managerReports;
                             bridge.onSelectionChanged(d, s);
                         });
        // 150 has no row yet: selected in the manager only.
        bitvector ids(200);
        ids.set(103);
        ids.set(150);
        manager.select(bridgeArray, ids, SelectionManager::Replace);
        ASSERT_EQ(bridgeViewIds(bridge), (std::set<uint32_t>{103})) << c.how;
        c.appear(model);
        EXPECT_EQ(bridgeViewIds(bridge), (std::set<uint32_t>{103, 150})) << c.how;
        EXPECT_EQ(bridgeManagerIds(manager), (std::set<uint32_t>{103, 150})) << c.how;
        // The one report is the Replace above. Together with the zero commits below it shows that
        // selecting the new row stayed within the view.
        EXPECT_EQ(managerReports, 1) << c.how << ": nothing went back to the manager";
        EXPECT_EQ(bridge.commits, 0) << c.how;
    }
}
