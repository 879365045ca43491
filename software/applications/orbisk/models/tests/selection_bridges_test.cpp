// The browser's selection bridges on real list views (offscreen), driven by
// mouse clicks, against the real selection manager over a real project.

#include "list_models_support.h"

#include "orbisk/models/lumek_selection_bridges.h"
#include "orbisk/models/network_model.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"

#include <QListView>
#include <QStandardItemModel>
#include <QSignalSpy>
#include <QTest>

#include "lx_objects/remote_device.h"
#include "lx_objects/station.h"

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;

// Each test starts from a project with three fixtures and one scene, shown in two list views that
// each sit on a sorting proxy and use a bridge as their selection model. A mouse click goes
// through the view into its bridge, and from there into the shared selection manager. The
// manager's change signal is counted and then handed to both bridges, so that each list can adjust
// its highlighted rows. Tests compare the two ends of that path: the ids the manager holds and the
// rows a view shows as selected.
class SelectionBridges : public ListModelProject
{
protected:
    void SetUp() override
    {
        // The base goes first: the lines below index its models and spaces and pass on its
        // services and selection manager, and nothing in this class creates those.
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
        // The bridge is built on the view's own model, which is the sorting proxy and not the
        // fixture model. Qt refuses a selection model that works on a different model than the
        // view, so the view must have its proxy before this line.
        fixtureBridge = new FixtureSelectionModel(selection.get(), fixtureView->model(), fixtureView.get());
        fixtureView->setSelectionModel(fixtureBridge);
        sceneView = makeView(sceneModel.get());
        sceneBridge = new SceneSelectionModel(selection.get(), sceneView->model(), sceneView.get());
        sceneView->setSelectionModel(sceneBridge);
        // Both bridges get every change, including the one whose view was clicked. The counter
        // goes up once per signal, before the bridges react, so a change that a bridge sent back
        // to the manager would show up as an extra count.
        QObject::connect(selection.get(), &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             ++changes;
                             fixtureBridge->onSelectionChanged(deselected, selected);
                             sceneBridge->onSelectionChanged(deselected, selected);
                         });
    }
    void TearDown() override
    {
        // The views go first and take their proxies and bridges with them, while the models and
        // the manager those point to still exist. The base then tears down the rest of the
        // project.
        fixtureView.reset();
        sceneView.reset();
        fixtureModel.reset();
        sceneModel.reset();
        ListModelProject::TearDown();
    }
    std::unique_ptr<QListView> makeView(QAbstractItemModel *model)
    {
        auto view = std::make_unique<QListView>();
        // The proxy is a child of the view and is deleted with it; the source model stays with the
        // caller and has to outlive the view. Row numbers in the tests are therefore rows of the
        // sorted proxy, not of the source.
        auto *sorted = new SpaceChildSortModel(view.get());
        sorted->setSourceModel(model);
        sorted->sort(0);
        view->setModel(sorted);
        // Extended selection gives the Ctrl and Shift clicks their meaning: toggle one row, or
        // select a range.
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Clicks are aimed at row rectangles, so the view needs a real size and layout. The height
        // also leaves free space below three rows for the click that hits none.
        view->resize(200, 200);
        view->show();
        return view;
    }
    void click(QListView &view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The rectangle is in viewport coordinates, so the click has to go to the viewport and not
        // to the view around it.
        const QRect rect = view.visualRect(view.model()->index(row, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    std::vector<uint> managerIds(Archive::ArrayId array) const
    {
        std::vector<uint> ids;
        // A set bit's position is the object id. The walk goes upwards from the lowest bit, so the
        // result is in ascending order and expected lists must be written that way.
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
        // Qt promises no order for the selected rows, so they are sorted before a test compares
        // them with a fixed list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::vector<ObjectId> fixtures;
    ObjectId scene = 0;
    std::unique_ptr<LumekItemModels::Fixtures> fixtureModel;
    std::unique_ptr<SceneModel> sceneModel;
    std::unique_ptr<QListView> fixtureView, sceneView;
    // Both bridges belong to their views; these pointers are valid only until TearDown resets the
    // views.
    FixtureSelectionModel *fixtureBridge = nullptr;
    SceneSelectionModel *sceneBridge = nullptr;
    int changes = 0;
};

// A plain click on the empty part of a list below its rows clears that
// kind's selection in the manager, not only the rows' highlight.
TEST_F(SelectionBridges, AClickBelowTheRowsClearsTheSelection)
{
    click(*fixtureView, 0);
    // Ctrl keeps row 0 and adds row 2, so there are two separate ranges to clear.
    click(*fixtureView, 2, Qt::ControlModifier);
    ASSERT_EQ(managerIds(Fixture::ARRAY_ID), (std::vector<uint>{fixtures[0], fixtures[2]}));
    const QRect last = fixtureView->visualRect(fixtureView->model()->index(2, 0));
    // The point lies 40 pixels under the last of the three rows. The assertion that follows makes
    // sure no row is there, as otherwise the click would select a row and the test would prove
    // nothing.
    const QPoint below(last.center().x(), last.bottom() + 40);
    ASSERT_FALSE(fixtureView->indexAt(below).isValid());
    QTest::mouseClick(fixtureView->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_TRUE(viewRows(*fixtureView).empty());
    EXPECT_TRUE(managerIds(Fixture::ARRAY_ID).empty()) << "the fixtures are deselected";
}

// The steps build on each other: each click starts from the selection the previous one left, so
// moving or removing one changes what the later checks must expect.
TEST_F(SelectionBridges, ClicksReachTheManagerAndOtherListsFollow)
{
    // A scene selected first is deselected by a plain fixture click.
    click(*sceneView, 0);
    EXPECT_EQ(managerIds(Scene::ARRAY_ID), std::vector<uint>{scene});
    EXPECT_EQ(viewRows(*sceneView), std::vector<int>{0});

    click(*fixtureView, 1);
    EXPECT_EQ(managerIds(Fixture::ARRAY_ID), std::vector<uint>{fixtures[1]});
    // Array 3 is filled by the manager when a fixture is selected; the click itself names only the
    // fixture. The test asks only that something is there, not which ids.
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
    // The last Ctrl click deselected row 1 but left it as the starting point. Shift on row 0
    // therefore selects rows 0 to 1, and row 2 is still selected from before, which gives all
    // three.
    EXPECT_EQ(managerIds(Fixture::ARRAY_ID), (std::vector<uint>{fixtures[0], fixtures[1], fixtures[2]}));

    // Clearing the view clears the array in the manager, instances too.
    fixtureBridge->clear();
    EXPECT_TRUE(managerIds(Fixture::ARRAY_ID).empty());
    EXPECT_TRUE(managerIds(3).empty());
    EXPECT_TRUE(viewRows(*fixtureView).empty());
}

TEST_F(SelectionBridges, ChangesFromElsewhereSelectRowsWithoutEcho)
{
    // Only the difference counts, since earlier steps may already have raised the counter.
    const int before = changes;
    // Clearing and adding in one call must arrive as a single signal. Selecting the row in answer
    // to it must not write to the manager again, or the count would pass before + 1.
    selection->selectFixture(fixtures[0], SelectionManager::Add | SelectionManager::ClearFirst);
    EXPECT_EQ(changes, before + 1) << "the bridge sends nothing back";
    EXPECT_EQ(viewRows(*fixtureView), std::vector<int>{0});
    selection->selectFixture(fixtures[0], SelectionManager::Remove);
    EXPECT_TRUE(viewRows(*fixtureView).empty());

    // A deleted fixture that is still in the change set has no row: skipped.
    std::map<Archive::ArrayId, bitvector> sets;
    // This set goes straight to the bridge and not through the manager, so no object has to exist
    // behind the id. The row list must stay empty.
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
    // Declared after both models, the view is destroyed before them, together with the bridge it
    // owns.
    QListView view;
    view.setModel(&all);
    auto *bridge = new SpaceSelectionModel(selection.get(), &all, &view);
    view.setSelectionModel(bridge);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.resize(200, 200);
    view.show();
    // The All row is the last one of the wrapping model.
    click(view, all.rowCount() - 1);
    EXPECT_TRUE(managerIds(45).empty()) << "the All row stays out of the manager";

    QStandardItemModel items;
    // The manager's set for spaces has 30 bits, so ids 0 to 29 fit. Of these three, 5 fits, 30 is
    // the first one past the end and 70000 is far beyond it.
    for (const uint id : {5u, 30u, 70000u}) {
        auto *item = new QStandardItem(QString::number(id));
        item->setData(id, 257);
        items.appendRow(item);
    }
    QListView other;
    other.setModel(&items);
    // This local name hides the project's list of spaces for the rest of the test.
    auto *spaces = new SpaceSelectionModel(selection.get(), &items, &other);
    other.setSelectionModel(spaces);
    // All three rows are selected in one call, so the bridge has to drop the unfit ids one by one
    // and still send the good one.
    spaces->select(QItemSelection(items.index(0, 0), items.index(2, 0)),
                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(managerIds(45), std::vector<uint>{5});
    // The size is checked as well, because a set that grew to make room for 70000 would also be
    // wrong.
    EXPECT_EQ(selection->selection(45).size(), 30u) << "never written past the set";
}

// An undo restores an object and its selection in one commit, before the
// lists hear of the object: each list's new row must come in selected.
TEST_F(SelectionBridges, RowsRestoredWithTheirSelectionComeInSelected)
{
    // Members are destroyed in reverse order, so the view goes before the model it shows. Swapping
    // the two would turn that around.
    struct View
    {
        std::unique_ptr<QAbstractItemModel> model;
        std::unique_ptr<QListView> view;
    };
    auto show = [this](std::unique_ptr<QAbstractItemModel> model, auto makeBridge) {
        // The plain pointer is taken first because the next line moves the model into the struct
        // before it calls makeView; by then the parameter is empty.
        QAbstractItemModel *source = model.get();
        View v{std::move(model), makeView(source)};
        QAbstractItemModel *sorted = v.view->model();
        SelectionModelBridge *bridge = makeBridge(sorted, v.view.get());
        v.view->setSelectionModel(bridge);
        // With the bridge as context object, Qt drops the connection when the bridge dies with its
        // view, so a later change cannot reach a deleted bridge.
        QObject::connect(selection.get(), &SelectionManager::selectionChanged, bridge,
                         [bridge](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             bridge->onSelectionChanged(deselected, selected);
                         });
        return v;
    };
    // The role is a parameter because the network model keeps its object ids under a role of its
    // own.
    auto selectedIds = [](const QListView &view, int role) {
        std::vector<uint> ids;
        for (const QModelIndex &index : view.selectionModel()->selectedRows())
            ids.push_back(index.data(role).toUInt());
        return ids;
    };

    // Object lists.
    auto *fixtureList = new LumekItemModels::Fixtures(&services);
    auto *sceneList = new SceneModel(&services);
    auto *spaceList = new SpaceModel(&services);
    auto *stationList = new LumekItemModels::Stations(&services);
    // The lists are loaded before the routes are set and before anything is restored. The restored
    // rows can then come only from the routed changes, which is the path under test.
    for (LumekObjectListModel *list : std::initializer_list<LumekObjectListModel *>{fixtureList, sceneList, spaceList, stationList})
        list->reload();
    // Each route passes the committed changes of one object type to the list that shows it. The
    // plain pointers stay usable after the views take over ownership, since the models themselves
    // do not move.
    route<Fixture>([fixtureList](const ArrayChanges<Fixture> &c) { fixtureList->applyChanges(c); });
    route<Scene>([sceneList](const ArrayChanges<Scene> &c) { sceneList->applyChanges(c); });
    route<Space>([spaceList](const ArrayChanges<Space> &c) { spaceList->applyChanges(c); });
    route<Station>([stationList](const ArrayChanges<Station> &c) { stationList->applyChanges(c); });
    auto *network = new NetworkModel(&services, nullptr);
    network->reload();
    route<RemoteDevice>([network](const ArrayChanges<RemoteDevice> &c) { network->onRemoteDevicesChanged(c); });

    std::vector<View> views;
    views.push_back(show(std::unique_ptr<QAbstractItemModel>(fixtureList), [this](QAbstractItemModel *m, QListView *v) {
        return new FixtureSelectionModel(selection.get(), m, v);
    }));
    views.push_back(show(std::unique_ptr<QAbstractItemModel>(sceneList), [this](QAbstractItemModel *m, QListView *v) {
        return new SceneSelectionModel(selection.get(), m, v);
    }));
    views.push_back(show(std::unique_ptr<QAbstractItemModel>(spaceList), [this](QAbstractItemModel *m, QListView *v) {
        return new SpaceSelectionModel(selection.get(), m, v);
    }));
    views.push_back(show(std::unique_ptr<QAbstractItemModel>(stationList), [this](QAbstractItemModel *m, QListView *v) {
        return new StationSelectionModel(selection.get(), m, v);
    }));
    // This bridge needs the network model itself as well as the sorted proxy that the view shows.
    views.push_back(show(std::unique_ptr<QAbstractItemModel>(network), [this, network](QAbstractItemModel *m, QListView *v) {
        return new NetworkSelectionModelBridge(selection.get(), network, m, v);
    }));
    // The values are positions in the views vector, so their order must match the push_back calls
    // above: 0 is the fixture list, 4 the network list.
    enum { FixtureView, SceneView, SpaceView, StationView, NetworkView };
    const int idRole = ArchiveObjectModel::ObjectIdRole;

    struct Case
    {
        const char *what;
        std::function<void(std::map<int, uint> &restored)> restore; // view -> the id its new row shows
    };
    // Each case creates its object and selects it inside the same commit, then notes which view
    // should show which id. Replace drops what the previous case selected, so one id per view is
    // expected.
    const std::vector<Case> cases{
        {"a fixture", [&](std::map<int, uint> &restored) {
             const auto fixture = VastelOperations::newFixture(models[0]);
             fixture->setName(QStringLiteral("Restored"));
             restored[FixtureView] = fixture->objectId();
             selection->selectFixture(fixture->objectId(), SelectionManager::Replace);
         }},
        {"a scene", [&](std::map<int, uint> &restored) {
             auto *scene = new Scene;
             scene->type = Scene::Static;
             scene->location.spaceId = spaces[0];
             scene->id = UserObjectId(7, QStringLiteral("Restored"));
             restored[SceneView] = addObject(Scene::ARRAY_ID, scene);
             selection->selectScene(restored[SceneView], SelectionManager::Replace);
         }},
        {"a space", [&](std::map<int, uint> &restored) {
             auto *space = new Space;
             space->id = UserObjectId(9, QStringLiteral("Restored"));
             space->location.spaceId = spaces[0];
             space->outline = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)};
             restored[SpaceView] = addObject(Space::ARRAY_ID, space);
             selection->selectSpace(restored[SpaceView], SelectionManager::Replace);
         }},
        {"a station with its remote device", [&](std::map<int, uint> &restored) {
             auto *record = new TouchStation;
             record->location.spaceId = spaces[1];
             record->identity = UserObjectId(2, QStringLiteral("Restored"));
             restored[StationView] = addObject(Station::ARRAY_ID, record);
             RDKey key;
             key.type = 112;
             auto *device = new RemoteDevice(key);
             // The device refers to the station by id, so the station has to be added first.
             device->setStationId(restored[StationView]);
             restored[NetworkView] = addObject(RemoteDevice::ARRAY_ID, device);
             // The lock spans both selection calls and ends with the lambda, still inside the
             // commit. The second call uses Add so that the station stays selected.
             SelectionManager::Lock batch(*selection);
             selection->selectStation(restored[StationView], SelectionManager::Replace);
             selection->selectRemoteDevice(restored[NetworkView], SelectionManager::Add);
         }},
    };
    for (const Case &c : cases) {
        std::map<int, uint> restored;
        committed([&] { c.restore(restored); });
        for (const auto &[view, id] : restored) {
            const int role = view == NetworkView ? int(NetworkModel::ObjectIdRole) : idRole;
            const QAbstractItemModel *m = views[size_t(view)].view->model();
            // The row is looked for first, so that a list that never got the object is told apart
            // from one that has the row but did not select it.
            ASSERT_FALSE(m->match(m->index(0, 0), role, id, 1, Qt::MatchExactly).isEmpty()) << c.what << " has its row";
            EXPECT_EQ(selectedIds(*views[size_t(view)].view, role), std::vector<uint>{id}) << c.what << " in view " << view;
        }
    }
    // After the last case the manager must still hold both the station and its device: selecting
    // the new rows must neither drop one nor add others.
    EXPECT_EQ(managerIds(Station::ARRAY_ID).size(), 1u);
    EXPECT_EQ(managerIds(RemoteDevice::ARRAY_ID).size(), 1u);
}

} // namespace
