// The browser's selection bridges on real list views (offscreen), driven by
// mouse clicks, against the real selection manager over a real project.

#include "list_models_support.h"

#include "orbisk/models/lumek_selection_bridges.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"

#include <QListView>
#include <QStandardItemModel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;

class SelectionBridges : public ListModelProject
{
protected:
    void SetUp() override
    {
        ListModelProject::SetUp();
        for (int i = 0; i < 3; ++i)
            fixtures.push_back(addFixture(models[0], QStringLiteral("F%1").arg(i)));
        scene = addScene(spaces[0], Scene::Static, 1, QStringLiteral("Evening"));
        buildIndex();
        fixtureModel = std::make_unique<LumekItemModels::Fixtures>(&services);
        fixtureModel->reload();
        sceneModel = std::make_unique<SceneModel>(&services);
        sceneModel->reload();
        fixtureView = makeView(fixtureModel.get());
        fixtureBridge = new FixtureSelectionModel(selection.get(), fixtureView->model(), fixtureView.get());
        fixtureView->setSelectionModel(fixtureBridge);
        sceneView = makeView(sceneModel.get());
        sceneBridge = new SceneSelectionModel(selection.get(), sceneView->model(), sceneView.get());
        sceneView->setSelectionModel(sceneBridge);
        QObject::connect(selection.get(), &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             ++changes;
                             fixtureBridge->onSelectionChanged(deselected, selected);
                             sceneBridge->onSelectionChanged(deselected, selected);
                         });
    }
    void TearDown() override
    {
        fixtureView.reset();
        sceneView.reset();
        fixtureModel.reset();
        sceneModel.reset();
        ListModelProject::TearDown();
    }
    std::unique_ptr<QListView> makeView(QAbstractItemModel *model)
    {
        auto view = std::make_unique<QListView>();
        auto *sorted = new SpaceChildSortModel(view.get());
        sorted->setSourceModel(model);
        sorted->sort(0);
        view->setModel(sorted);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->resize(200, 200);
        view->show();
        return view;
    }
    void click(QListView &view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect rect = view.visualRect(view.model()->index(row, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    std::vector<uint> managerIds(Archive::ArrayId array) const
    {
        std::vector<uint> ids;
        const bitvector &bits = selection->selection(array);
        for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
            ids.push_back(uint(bit));
        return ids;
    }
    std::vector<int> viewRows(const QListView &view) const
    {
        std::vector<int> rows;
        for (const QModelIndex &index : view.selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::vector<ObjectId> fixtures;
    ObjectId scene = 0;
    std::unique_ptr<LumekItemModels::Fixtures> fixtureModel;
    std::unique_ptr<SceneModel> sceneModel;
    std::unique_ptr<QListView> fixtureView, sceneView;
    FixtureSelectionModel *fixtureBridge = nullptr;
    SceneSelectionModel *sceneBridge = nullptr;
    int changes = 0;
};

TEST_F(SelectionBridges, ClicksReachTheManagerAndOtherListsFollow)
{
    // A scene selected first is deselected by a plain fixture click.
    click(*sceneView, 0);
    EXPECT_EQ(managerIds(Scene::ARRAY_ID), std::vector<uint>{scene});
    EXPECT_EQ(viewRows(*sceneView), std::vector<int>{0});

    click(*fixtureView, 1);
    EXPECT_EQ(managerIds(Fixture::ARRAY_ID), std::vector<uint>{fixtures[1]});
    EXPECT_FALSE(managerIds(3).empty()) << "the fixture's elements come along";
    EXPECT_TRUE(managerIds(Scene::ARRAY_ID).empty());
    EXPECT_TRUE(viewRows(*sceneView).empty()) << "the other bridge deselected its row";
    EXPECT_EQ(viewRows(*fixtureView), std::vector<int>{1});

    // Ctrl toggles: adds an unselected row, removes a selected one.
    click(*fixtureView, 2, Qt::ControlModifier);
    EXPECT_EQ(managerIds(Fixture::ARRAY_ID), (std::vector<uint>{fixtures[1], fixtures[2]}));
    EXPECT_EQ(viewRows(*fixtureView), (std::vector<int>{1, 2}));
    click(*fixtureView, 1, Qt::ControlModifier);
    EXPECT_EQ(managerIds(Fixture::ARRAY_ID), std::vector<uint>{fixtures[2]});
    EXPECT_EQ(viewRows(*fixtureView), std::vector<int>{2});

    // Shift extends from the current row.
    click(*fixtureView, 0, Qt::ShiftModifier);
    EXPECT_EQ(managerIds(Fixture::ARRAY_ID), (std::vector<uint>{fixtures[0], fixtures[1], fixtures[2]}));

    // Clearing the view clears the array in the manager, instances too.
    fixtureBridge->clear();
    EXPECT_TRUE(managerIds(Fixture::ARRAY_ID).empty());
    EXPECT_TRUE(managerIds(3).empty());
    EXPECT_TRUE(viewRows(*fixtureView).empty());
}

TEST_F(SelectionBridges, ChangesFromElsewhereSelectRowsWithoutEcho)
{
    const int before = changes;
    selection->selectFixture(fixtures[0], SelectionManager::Add | SelectionManager::ClearFirst);
    EXPECT_EQ(changes, before + 1) << "the bridge sends nothing back";
    EXPECT_EQ(viewRows(*fixtureView), std::vector<int>{0});
    selection->selectFixture(fixtures[0], SelectionManager::Remove);
    EXPECT_TRUE(viewRows(*fixtureView).empty());

    // A deleted fixture that is still in the change set has no row: skipped.
    std::map<Archive::ArrayId, bitvector> sets;
    sets[Fixture::ARRAY_ID] = bitvector(2000, 1999);
    fixtureBridge->onSelectionChanged(IdChangeSet(), IdChangeSet(sets));
    EXPECT_TRUE(viewRows(*fixtureView).empty());
}

// A list whose ids lie past the bridge's bits, or stand for no object.
TEST_F(SelectionBridges, IdsPastTheBitsAndTheAllRowAreNeverSent)
{
    SpaceModel spaceModel(&services);
    spaceModel.reload();
    SpaceOrAllModel all(&spaceModel);
    QListView view;
    view.setModel(&all);
    auto *bridge = new SpaceSelectionModel(selection.get(), &all, &view);
    view.setSelectionModel(bridge);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.resize(200, 200);
    view.show();
    click(view, all.rowCount() - 1);
    EXPECT_TRUE(managerIds(45).empty()) << "the All row stays out of the manager";

    QStandardItemModel items;
    for (const uint id : {5u, 30u, 70000u}) {
        auto *item = new QStandardItem(QString::number(id));
        item->setData(id, 257);
        items.appendRow(item);
    }
    QListView other;
    other.setModel(&items);
    auto *spaces = new SpaceSelectionModel(selection.get(), &items, &other);
    other.setSelectionModel(spaces);
    spaces->select(QItemSelection(items.index(0, 0), items.index(2, 0)),
                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(managerIds(45), std::vector<uint>{5});
    EXPECT_EQ(selection->selection(45).size(), 30u) << "never written past the set";
}

} // namespace
