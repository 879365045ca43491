// The plan scene over a real project database: items made by a rebuild,
// kept in step by committed edits routed as the engine routes them, found by
// the provider's lookups, and drawn with a real painter.

#include "orbisk/appengine/array_changes.h"
#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_gui/plan/plan_feedback.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/background_element.h"
#include "lx_objects/layout.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/tarnix_state.h"
#include "tarnix_widgets/dpi_override.h"

#include <QAction>
#include <QApplication>
#include <QStateMachine>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QSignalSpy>

#include <algorithm>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A scene wired to a database of its own. An edit made through committed() goes to the database,
// comes back through the transponders to the scene's change handlers, and has updated the items by
// the time the call returns. What the scene asks of the program, such as selection, edit mode,
// feedback and the pushing of shapes, is answered from plain members that a test sets directly.
class PlanSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application's theme paths belong to the suites after this one.
        savedSearchPaths = QDir::searchPaths(QStringLiteral("tnrl"));
        // With only the built-in resources on the path, what is found does not depend on a theme
        // set by an earlier suite.
        QDir::setSearchPaths(QStringLiteral("tnrl"), {QStringLiteral(":/")});
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        committed([&] {
            ensureProjectDefaults(db);
            // A layout is added only if the defaults made none, so its canvas size of 2000 x 1000
            // holds just in that case. The root space below is given the same size.
            if (!Archive::getObject<Layout>(0, db)) {
                const auto layout = Archive::addNewObject<Layout>(db);
                layout->canvas.size = QSize(2000, 1000);
            }
        });
        // The root is made before the usage types are registered, so newSpace leaves the index
        // alone for it. It is the first space and takes id 0, which several tests use as a number.
        root = addSpace(0xFFFFFFFF, QPointF(0, 0), QRectF(0, 0, 2000, 1000), 0);
        committed([&] { UsageTracker::registerUsageTypes(db); });
        // Set only after the registration, since newSpace then starts to enter each space in the
        // index itself.
        indexed = true;
        transforms = std::make_unique<SpaceTransformCache>(db);
        services.transforms = transforms.get();
        // An element without a stored value reads as a default FeedbackValue, so fixtures need no
        // values before they can be drawn.
        reader = [this](uint32_t element, uint32_t kind) {
            const auto found = values.find({element, kind});
            return found == values.end() ? Gui::FeedbackValue() : found->second;
        };
        feedback = std::make_unique<Gui::PlanFeedback>(reader);
        services.feedback = feedback.get();
        services.dbId = db;
        // Looked up at the time of the call, so a test may change the set between two renderings
        // without telling the scene.
        services.isSelected = [this](uint32_t array, uint32_t id) { return selected.count({array, id}) != 0; };
        services.spaceEditActive = [this] { return editing; };
        // Plays the part of the command that stores a reshaped space. The second argument, the
        // positions, is left unnamed and ignored; only the outlines are written, all in one
        // commit.
        services.pushSpaceShape = [this](const std::map<Archive::ObjectId, QPolygonF> &shapes,
                                         const std::map<Archive::ObjectId, QPointF> &, const QString &text) {
            // Noted before the refusal is decided, so the list counts attempts: a refused push
            // adds an entry as well.
            pushed.push_back(text);
            if (refusePush)
                return false;
            committed([&] {
                for (const auto &shape : shapes)
                    Archive::editObject<Space>(shape.first, db)->outline = shape.second;
            });
            return true;
        };
        scene = std::make_unique<LumekPlanScene>(services);
        // The engine's routing: every commit reaches the scene, then the
        // edit is finished.
        route<FixtureInstance>([this](const auto &c) { scene->onFixtureInstancesChanged(c); });
        route<Scene>([this](const auto &c) { scene->onScenesChanged(c); });
        route<Station>([this](const auto &c) { scene->onStationsChanged(c); });
        // The transforms are invalidated first because the scene places its items through them and
        // would otherwise use the old position of a moved space. finishSpaceEdits comes last, when
        // every changed space has its item, so that a child made in the same commit as its parent
        // can be linked to it.
        route<Space>([this](const auto &c) {
            transforms->invalidate(c);
            scene->onSpacesChanged(c);
            scene->finishSpaceEdits();
        });
    }
    // Takes things down against the order of their use: the transponders call into the scene, and
    // the scene holds pointers to the feedback through its services.
    void TearDown() override
    {
        transponders.clear();
        scene.reset();
        feedback.reset();
        // A transaction left open by a failed test must be gone before its database is deleted.
        Archive::Database::find(db).abandonEditTransaction();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(Archive::NoId);
        QDir::setSearchPaths(QStringLiteral("tnrl"), savedSearchPaths);
    }

    // Subscribes a handler to the array that belongs to T. The raw signal is wrapped as
    // ArrayChanges<T>, so the handler sees typed changes, and the transponder is kept until
    // TearDown because dropping it would end the subscription.
    template <class T> void route(std::function<void(const ArrayChanges<T> &)> handler)
    {
        auto transponder = std::make_unique<Archive::ArrayTransponder>(Archive::ArrayOf<T>::value, db);
        transponder->callback = [handler](const Archive::ArrayChangeSignal &signal) {
            handler(ArrayChanges<T>(signal));
        };
        transponders.push_back(std::move(transponder));
    }
    // Takes lambdas with an auto parameter, which have no single signature to deduce from. Once
    // the lambda is converted, the overload above is the more specialised match, so the call goes
    // there and does not come back here.
    template <class T, class F> void route(F f) { route<T>(std::function<void(const ArrayChanges<T> &)>(f)); }

    // Runs the edit in one transaction and returns when its changes have been delivered. Helpers
    // that commit by themselves, such as addSpace, are not for use inside the edit; newSpace is.
    void committed(const std::function<void()> &edit)
    {
        {
            // The inner block ends the transaction before events are handled, so the routed
            // handlers read committed data and do not run while an edit is still open.
            Archive::EditTransaction transaction(db);
            edit();
            transaction.commit();
        }
        QCoreApplication::processEvents();
    }
    Archive::ObjectId addSpace(Archive::ObjectId parent, QPointF position, QRectF rect, uint32_t colour)
    {
        Archive::ObjectId id = 0;
        committed([&] { id = newSpace(parent, position, rect, colour); });
        return id;
    }
    // Needs an open transaction, which lets a test make several spaces in a single commit.
    // addSpace is the same with a commit of its own.
    Archive::ObjectId newSpace(Archive::ObjectId parent, QPointF position, QRectF rect, uint32_t colour)
    {
        const auto space = Archive::addNewObject<Space>(db);
        // The parent 0xFFFFFFFF stands for none; the root is made with it and its item has no
        // parent item.
        space->location.spaceId = parent;
        space->location.position = position;
        space->colour = colour;
        // The outline is closed, five points with the first repeated. Corner 0 is the top left and
        // corner 2 the bottom right, and the handle tests count on these numbers.
        space->outline = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft(), rect.topLeft()};
        if (indexed)
            UsageTracker::addSpace(*space, db);
        return space->objectId();
    }
    Archive::ObjectId addInstance(Archive::ObjectId space, QPointF at)
    {
        Archive::ObjectId id = 0;
        committed([&] {
            const auto instance = Archive::addNewObject<FixtureInstance>(db);
            instance->location.spaceId = space;
            instance->location.position = at;
            instance->width = 40;
            instance->height = 40;
            id = instance->objectId();
            // The index entry is made last, when the location is set, and in the same commit as
            // the object, so the two cannot disagree between commits.
            UsageTracker::addFixtureInstance(*instance, db);
        });
        return id;
    }
    // A fixture whose model lays out one cell per element, each element
    // fed by the test's values (intensity only, no colour, no gamma).
    Archive::ObjectId addFixture(int cells)
    {
        // Makes the model first and then the fixture that takes its elements from it. The element
        // ids exist only once the model has been set, so the feedback is attached after the
        // commit.
        Archive::ObjectId id = 0;
        committed([&] {
            const auto model = Archive::addNewObject<FixtureModel>(db);
            model->spec.geometry.clear();
            for (int i = 0; i < cells; ++i) {
                // A step of 65536 moves one whole cell: for two cells the positions are 0 and
                // 65536, which places them side by side.
                model->spec.geometry.append(qMakePair(i * 65536, 0));
                FixtureModelElement element;
                element.index = quint16(i);
                model->elements.append(element);
            }
            const auto fixture = Archive::addNewObject<Fixture>(db);
            fixture->setFixtureModel(model->objectId(), db);
            id = fixture->objectId();
        });
        // Each element is given the address of the reader member, so that member has to stay in
        // place for as long as the feedback lives.
        for (quint32 element : Archive::getObject<Fixture>(id, db)->elementIds())
            feedback->replaceElement(element,
                                     std::make_unique<Gui::FeedbackICMYElement>(element, 1, &reader, false, true, false));
        return id;
    }
    std::vector<quint32> elementsOf(Archive::ObjectId fixture)
    {
        const QVector<quint32> &ids = Archive::getObject<Fixture>(fixture, db)->elementIds();
        return std::vector<quint32>(ids.begin(), ids.end());
    }
    // Stores the value and then announces it. The stored form is the percentage shifted by 16
    // bits, so 50 becomes 3276800. What is on the plan may lag behind until the next feedback
    // tick.
    void setIntensity(quint32 element, int percentage)
    {
        values[{element, 0}] = Gui::FeedbackValue{percentage << 16, QString()};
        feedback->onPlayParamChanged(element, 0);
    }
    Archive::ObjectId addInstance(Archive::ObjectId space, QPointF at, Archive::ObjectId fixture)
    {
        // The instance is first committed without a fixture and gets it in a second commit, so the
        // scene sees a creation and then a change.
        const auto id = addInstance(space, at);
        committed([&] { Archive::editObject<FixtureInstance>(id, db)->fixture = fixture; });
        return id;
    }
    Archive::ObjectId addScene(Archive::ObjectId space, QPointF at, quint8 type)
    {
        Archive::ObjectId id = 0;
        committed([&] {
            const auto made = Archive::addNewObject<Scene>(db);
            made->type = type;
            made->location.spaceId = space;
            made->location.position = at;
            id = made->objectId();
            UsageTracker::addScene(*made, db);
        });
        return id;
    }
    // Draws a part of the plan into an image on white. The tests pass a source and a size of equal
    // dimensions, so one plan unit is one pixel: with a source starting at (400, 400), pixel (80,
    // 100) is plan point (480, 500).
    QImage render(const QRectF &source, const QSize &size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene->render(&painter, QRectF(QPointF(), QSizeF(size)), source);
        return image;
    }

    uint32_t db = 0;
    Archive::ObjectId root = 0;
    std::unique_ptr<SpaceTransformCache> transforms;
    std::map<std::pair<uint32_t, uint32_t>, Gui::FeedbackValue> values;
    Gui::FeedbackValueReader reader;
    std::unique_ptr<Gui::PlanFeedback> feedback;
    QStringList savedSearchPaths;
    // Holds plain pointers to the transforms and the feedback, so both must outlive the scene that
    // uses them.
    LumekPlanServices services;
    std::unique_ptr<LumekPlanScene> scene;
    // Declared after the scene, so the callbacks are also gone first when the members are
    // destroyed in their reverse order.
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> transponders;
    // Pairs of array and object id: {3, element} for an element, {2, fixture} for a fixture.
    std::set<std::pair<uint32_t, uint32_t>> selected;
    bool editing = false;
    // Edits keep the usage index as the commands do, once it is registered.
    bool indexed = false;
    bool refusePush = false;
    std::vector<QString> pushed;
};

TEST_F(PlanSceneTest, RebuildMakesTheItemTreeAndClearEmptiesIt)
{
    // The ids are used as bit numbers and literals below, so the test stops here if the root is
    // not space 0.
    ASSERT_EQ(root, 0u);
    const auto outer = addSpace(root, QPointF(100, 0), QRectF(0, 0, 800, 600), 0xFF0000FF);
    const auto inner = addSpace(outer, QPointF(10, 5), QRectF(0, 0, 300, 300), 0xFFFF0000);
    const auto instance = addInstance(inner, QPointF(1, 1));
    const auto played = addScene(outer, QPointF(500, 300), Scene::TimelineScene);
    const auto off = addScene(outer, QPointF(50, 50), Scene::Off);
    // The commits above have already made items one by one. Clearing them makes sure that what is
    // checked comes from the rebuild alone.
    scene->clear();
    scene->rebuild();

    LumekPlanSpaceItem *rootItem = scene->spaceItem(root);
    ASSERT_TRUE(rootItem);
    EXPECT_EQ(rootItem->parentItem(), nullptr);
    ASSERT_TRUE(scene->spaceItem(inner));
    EXPECT_EQ(scene->spaceItem(outer)->parentItem(), rootItem);
    EXPECT_EQ(scene->spaceItem(inner)->parentItem(), scene->spaceItem(outer));
    // This is QGraphicsItem::UserType, 65536, plus one.
    EXPECT_EQ(scene->spaceItem(inner)->type(), 65537);
    EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 2000, 1000));

    // (1, 1) of a space at (10, 5) inside one at (100, 0) is (111, 6).
    LumekPlanFixtureItem *fixture = scene->fixtureItem(instance);
    ASSERT_TRUE(fixture);
    EXPECT_EQ(fixture->pos(), QPointF(111, 6));
    EXPECT_EQ(fixture->zValue(), 1);
    // The tint is that of inner, the nearest space, and not the blue of outer. The channels that
    // red lacks stand at 191, three quarters of 255, which makes a pale form of the colour.
    EXPECT_EQ(fixture->tint().rgb(), qRgb(255, 191, 191));
    ASSERT_TRUE(scene->sceneItem(played));
    // A scene that is off has no place on the plan, so its absence is correct and callers must
    // expect null.
    EXPECT_EQ(scene->sceneItem(off), nullptr);
    EXPECT_EQ(scene->sceneItem(played)->toolTip().section(QLatin1Char('\n'), 1), QStringLiteral("Timeline"));
    EXPECT_EQ(scene->sceneItem(played)->fillColour().rgb(), qRgb(191, 191, 255));

    bitvector spaces(30);
    spaces.setBit(outer, false);
    // Only the bit of outer is set, yet the fixture inside inner is returned, so spaces nested in
    // a wanted one count too. Fixtures come before scenes, and the space items themselves are not
    // part of the result.
    const auto inside = scene->itemsInSpaces(spaces);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0]->graphicsItem(), fixture);
    EXPECT_EQ(inside[1]->graphicsItem(), scene->sceneItem(played));

    // The innermost space wins where several overlap, and a point outside the root gives
    // 0xFFFFFFFF.
    EXPECT_EQ(scene->spaceAt(QPointF(111, 6)), inner);
    EXPECT_EQ(scene->spaceAt(QPointF(1500, 900)), root);
    EXPECT_EQ(scene->spaceAt(QPointF(-10, -10)), 0xFFFFFFFFu);
    EXPECT_EQ(scene->itemAt(QPointF(111, 6), LumekPlanItemProvider::AllKinds), fixture);
    // The same point gives another item when the kinds are limited: the fixture on top is passed
    // over and the space under it is found.
    EXPECT_EQ(scene->itemAt(QPointF(111, 6), LumekPlanItemProvider::Spaces), scene->spaceItem(inner));
    EXPECT_EQ(scene->itemAt(QPointF(-10, -10), LumekPlanItemProvider::AllKinds), nullptr);
    int met = 0;
    // The corners are given in reverse. Put in order they span x from 90 to 130 and y from -10 to
    // 30, which holds the fixture at (111, 6). Other items may be visited as well; the count
    // covers the fixture alone and shows that it comes exactly once.
    scene->forEachItemInRect(QPointF(130, 30), QPointF(90, -10), [&](QGraphicsItem *item) { met += item == fixture; });
    EXPECT_EQ(met, 1);

    scene->clear();
    EXPECT_TRUE(scene->items().isEmpty());
    EXPECT_EQ(scene->spaceItem(inner), nullptr);
    EXPECT_EQ(scene->fixtureItem(instance), nullptr);
}

// Items also go through their parents or directly: the entry of each one
// that goes turns null, and only the entry that still holds it.
TEST_F(PlanSceneTest, AStoreForgetsEveryItemThatGoesHoweverItGoes)
{
    // Each item gets the store's callback, through which the store learns that the item is being
    // destroyed, whoever destroys it.
    PlanItemStore<Space, LumekPlanSpaceItem> store;
    auto make = [&](QGraphicsItem *parent) { return new LumekPlanSpaceItem(store.callback(), &services, parent); };
    auto *outer = make(nullptr);
    auto *inner = make(outer);
    auto *innermost = make(inner);
    auto *loose = make(nullptr);
    store.file(1, outer);
    store.file(2, inner);
    store.file(3, innermost);
    store.file(4, loose);

    // Refiled: the first item's end leaves the second in place.
    auto *replaced = make(nullptr);
    store.file(5, replaced);
    auto *replacement = make(nullptr);
    store.file(5, replacement);
    // The end of the first item must not empty entry 5, which belongs to the second by now. The
    // store therefore has to compare the item and not only the id.
    delete replaced;
    EXPECT_EQ(store.item(5), replacement);

    delete loose;
    EXPECT_EQ(store.item(4), nullptr);
    EXPECT_EQ(store.map().count(4), 1u) << "the entry stays, empty";

    // Erasing removes the entry and deletes the item, and Qt deletes the children with their
    // parent. Entry 3 stays in the map and turns null, unlike entry 2, which is gone.
    store.erase(2);
    EXPECT_EQ(store.map().count(2), 0u);
    EXPECT_EQ(store.item(3), nullptr) << "the child went with its parent";
    EXPECT_EQ(store.item(1), outer);

    // Filed out of order, then taken down whole: a parent's children go
    // with it whether their ids come before or after its own.
    auto *parent = make(nullptr);
    auto *before = make(parent);
    auto *after = make(parent);
    auto *grandchild = make(after);
    store.file(20, parent);
    store.file(10, before);
    store.file(31, grandchild);
    store.file(30, after);
    // An id that was never filed is no error and must leave the others untouched.
    store.erase(99);
    EXPECT_EQ(store.item(10), before);
    EXPECT_EQ(store.item(30), after);
    bitvector wanted(64);
    for (uint32_t id : {1u, 10u, 20u, 30u, 31u})
        wanted.setBit(id, false);
    // The result follows the ids and not the order of filing: 1, 10, 20, 30, 31, although 31 was
    // filed before 30. Entry 5 is left out because its bit is not set.
    EXPECT_EQ(store.items(wanted),
              (std::vector<LumekPlanSpaceItem *>{outer, before, parent, after, grandchild}));

    // Deleting item 20 also ends 10, 30 and 31. The store must not delete those again, whether it
    // has passed their entries already or still has them ahead.
    store.deleteAll();
    EXPECT_TRUE(store.map().empty());
    // The store is usable again, and an item filed anew is its own.
    auto *again = make(nullptr);
    store.file(20, again);
    // Id 20 was used before deleteAll, so this shows that no trace of the earlier item stops the
    // new one from clearing its entry.
    delete again;
    EXPECT_EQ(store.item(20), nullptr);
}

TEST_F(PlanSceneTest, CommittedEditsCreateUpdateAndDeleteTheirItems)
{
    scene->rebuild();
    // Parent and child in one edit: the child links at the end of the edit.
    Archive::ObjectId parent = 0, child = 0;
    committed([&] {
        // newSpace is used here because addSpace would commit each space separately, and the case
        // needs both in one commit.
        parent = newSpace(root, QPointF(100, 100), QRectF(0, 0, 500, 500), 0xFF000080);
        child = newSpace(parent, QPointF(50, 50), QRectF(0, 0, 200, 200), 0);
    });
    ASSERT_TRUE(scene->spaceItem(child));
    EXPECT_EQ(scene->spaceItem(child)->parentItem(), scene->spaceItem(parent));
    EXPECT_EQ(scene->spaceItem(parent)->parentItem(), scene->spaceItem(root));

    const auto instance = addInstance(child, QPointF(10, 10));
    ASSERT_TRUE(scene->fixtureItem(instance));
    // The offsets add up along the parents: 100 + 50 + 10 = 160 in both directions.
    EXPECT_EQ(scene->fixtureItem(instance)->pos(), QPointF(160, 160));

    // A colour change of the parent recolours what lies in its descendants;
    // a move re-places them.
    committed([&] {
        const auto edited = Archive::editObject<Space>(child, db);
        edited->colour = 0xFF0000FF;
    });
    // The instance itself was not edited; it takes the new blue from the change of its space, with
    // red and green at 191.
    EXPECT_EQ(scene->fixtureItem(instance)->tint().rgb(), qRgb(191, 191, 255));
    committed([&] { Archive::editObject<Space>(parent, db)->location.position = QPointF(200, 100); });
    // Moving the grandparent space from x = 100 to 200 moves the fixture from 160 to 260, while y
    // stays at 160.
    EXPECT_EQ(scene->fixtureItem(instance)->pos(), QPointF(260, 160));
    EXPECT_EQ(scene->spaceItem(parent)->pos(), QPointF(200, 100));

    // A turn turns the item, a rebuild keeps it turned, and turning back
    // straightens it.
    EXPECT_EQ(scene->fixtureItem(instance)->rotation(), 0.0);
    committed([&] { Archive::editObject<FixtureInstance>(instance, db)->angle = 90; });
    EXPECT_EQ(scene->fixtureItem(instance)->rotation(), 90.0);
    scene->clear();
    // The new item knows nothing of the old one, so the angle must come from the stored object.
    scene->rebuild();
    EXPECT_EQ(scene->fixtureItem(instance)->rotation(), 90.0);
    committed([&] { Archive::editObject<FixtureInstance>(instance, db)->angle = 0; });
    EXPECT_EQ(scene->fixtureItem(instance)->rotation(), 0.0);

    committed([&] {
        const auto gone = Archive::getLatestObject<FixtureInstance>(instance, db);
        // The index entry goes while the object still exists, since the tracker is handed the
        // object to find what to take out.
        UsageTracker::removeFixtureInstance(*gone, db);
        Archive::removeObject(FixtureInstance::ARRAY_ID, gone, db);
    });
    EXPECT_EQ(scene->fixtureItem(instance), nullptr);
    committed([&] {
        // By now the child holds no instance, so its removal concerns the space alone. The parent
        // must keep its item.
        const auto gone = Archive::getLatestObject<Space>(child, db);
        UsageTracker::removeSpace(*gone, db);
        Archive::removeObject(Space::ARRAY_ID, gone, db);
    });
    EXPECT_EQ(scene->spaceItem(child), nullptr);
    EXPECT_TRUE(scene->spaceItem(parent));
}

TEST_F(PlanSceneTest, AFixtureEditRedrawsEveryInstanceOfTheChangedFixturesOnly)
{
    // SetUp routes instances, scenes, stations and spaces but not fixtures, so this test adds that
    // route itself.
    route<Fixture>([this](const auto &c) { scene->onFixturesChanged(c); });
    const auto space = addSpace(root, QPointF(0, 0), QRectF(0, 0, 1000, 1000), 0);
    std::vector<Archive::ObjectId> fixtures, instances;
    for (int i = 0; i < 3; ++i)
        fixtures.push_back(addFixture(1));
    // The first fixture on the plan twice, the others once, 200 apart.
    for (const Archive::ObjectId fixture : {fixtures[0], fixtures[1], fixtures[0], fixtures[2]})
        instances.push_back(addInstance(space, QPointF(100 + 200 * double(instances.size()), 500), fixture));
    scene->rebuild();
    // QGraphicsScene reports changes from the event loop. The redraws of the rebuild have to be
    // reported before the spy starts, or every instance would seem redrawn.
    QCoreApplication::processEvents();

    // Two fixtures changed in one commit: every instance of theirs is drawn
    // again, the untouched fixture's is not.
    QSignalSpy changed(scene.get(), &QGraphicsScene::changed);
    committed([&] {
        Archive::editObject<Fixture>(fixtures[0], db)->setUserObjectId(UserObjectId(7, QStringLiteral("A")));
        Archive::editObject<Fixture>(fixtures[2], db)->setUserObjectId(UserObjectId(8, QStringLiteral("C")));
    });
    QCoreApplication::processEvents();
    ASSERT_FALSE(changed.isEmpty());
    // The redraw may be reported in several signals, each with a list of rectangles, so all of
    // them are gathered before any instance is looked up.
    QList<QRectF> redrawn;
    for (const QList<QVariant> &signal : changed)
        redrawn += signal.at(0).value<QList<QRectF>>();
    // In the order placed the instances show fixtures 0, 1, 0 and 2. Only fixture 1 was left
    // alone, so only the second instance must stay undrawn.
    const bool expected[] = {true, false, true, true};
    for (size_t i = 0; i < instances.size(); ++i) {
        // The centres are 200 apart and the instances 40 wide, so the redraw of one does not reach
        // the centre of its neighbour.
        const QPointF centre = scene->fixtureItem(instances[i])->scenePos();
        const bool drawn =
            std::any_of(redrawn.begin(), redrawn.end(), [&](const QRectF &rect) { return rect.contains(centre); });
        EXPECT_EQ(drawn, expected[i]) << i;
    }
}

TEST_F(PlanSceneTest, DamagedProjectsDrawWhatTheyCan)
{
    // A fixture in a space that does not exist, and a space loop.
    const auto a = addSpace(root, QPointF(10, 10), QRectF(0, 0, 100, 100), 0);
    const auto b = addSpace(a, QPointF(10, 10), QRectF(0, 0, 50, 50), 0);
    // Now a lies in b and b lies in a, and neither leads to the root any more.
    committed([&] { Archive::editObject<Space>(a, db)->location.spaceId = b; });
    const auto lost = addInstance(27, QPointF(5, 5));
    // With the cache empty, the rebuild has to work out the transforms over the loop itself and
    // cannot lean on values from before it.
    transforms->clear();
    scene->clear();
    scene->rebuild();
    ASSERT_TRUE(scene->fixtureItem(lost));
    // No space 27 exists, so the position is taken as plan coordinates as it stands and the tint
    // falls back to white.
    EXPECT_EQ(scene->fixtureItem(lost)->pos(), QPointF(5, 5));
    EXPECT_EQ(scene->fixtureItem(lost)->tint().rgb(), qRgb(255, 255, 255));
    EXPECT_TRUE(scene->spaceItem(root));
    // Nothing is checked about the result. The point is that the call returns at all: following
    // the parents without a stop would go round the loop for ever. The clear after it has to end
    // as well.
    transforms->transform(qint32(b));
    scene->clear();
}

TEST_F(PlanSceneTest, BackgroundImagesComeFromTheProjectsResources)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("plan.png"));
    QImage picture(100, 50, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    ASSERT_TRUE(picture.save(file));
    // Both ids are used by an element, but only this one is registered with a file; the other
    // refers to a resource the project does not have.
    const QUuid present = QUuid::createUuid();
    const QUuid missing = QUuid::createUuid();
    committed([&] {
        // The usage tracker's registration made the project's table.
        const auto resources =
            Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
        ASSERT_TRUE(resources);
        resources->registerResource(present, file, VastelProjectResourceManager::BackgroundImage);
        QList<quint32> ids;
        for (const QUuid &image : {present, missing}) {
            const auto element = Archive::addNewObject<BackgroundElement>(db);
            element->imageId = image;
            element->position = QPointF(100, 100);
            // At scale 4 the 100 x 50 picture covers 400 x 200, from (100, 100) to (500, 300).
            // Pixel (499, 299) is its last one and (520, 150) lies just outside, which is what the
            // checks at the end use.
            element->scale = 4;
            element->clipRect = QRectF(0, 0, 100, 50);
            ids.append(element->objectId());
        }
        // The element without its file comes first, so the image lies over it.
        std::reverse(ids.begin(), ids.end());
        Archive::editObject<Layout>(0, db)->canvas.backgroundElements = ids;
    });
    scene->clear();
    scene->rebuild();
    // The element whose image is missing still gets its layer, so layers and elements stay in
    // step.
    ASSERT_EQ(scene->backgroundLayers().size(), 2u);
    const QImage image = render(QRectF(0, 0, 1000, 500), QSize(1000, 500));
    // Stretched four times from (100, 100); the space above it is clear.
    EXPECT_EQ(QColor(image.pixel(300, 150)).rgb(), qRgb(10, 200, 30));
    EXPECT_EQ(QColor(image.pixel(499, 299)).rgb(), qRgb(10, 200, 30));
    EXPECT_NE(QColor(image.pixel(520, 150)).rgb(), qRgb(10, 200, 30));
}

TEST_F(PlanSceneTest, SpaceTransformsDropMovedSpacesOnly)
{
    const auto outer = addSpace(root, QPointF(100, 0), QRectF(0, 0, 800, 600), 0);
    const auto inner = addSpace(outer, QPointF(10, 5), QRectF(0, 0, 300, 300), 0);
    // The offsets are 100 + 10 + 1 and 0 + 5 + 1. The call also fills the cache for inner and what
    // it depends on, which the later checks need.
    EXPECT_EQ(transforms->mapToPlan(SpaceLocation{inner, QPointF(1, 1)}), QPointF(111, 6));
    EXPECT_EQ(transforms->mapToSpace(QPointF(111, 6), qint32(inner)), QPointF(1, 1));
    // Space -1 is the plan itself, so points pass through unchanged.
    EXPECT_EQ(transforms->mapToSpace(QPointF(3, 4), -1), QPointF(3, 4));
    EXPECT_EQ(transforms->mapLocation(SpaceLocation{inner, QPointF(1, 1)}, -1).position, QPointF(111, 6));
    EXPECT_TRUE(transforms->transform(0).isIdentity());
    // Returns every space around the point, from the root down to inner, and not just the
    // innermost. A point outside the root gives an empty set.
    const bitvector chain = enclosingSpacesOfPoints(*transforms, {QPointF(111, 6)});
    EXPECT_TRUE(chain.testBit(0) && chain.testBit(outer) && chain.testBit(inner));
    EXPECT_EQ(enclosingSpacesOfPoints(*transforms, {QPointF(-5, -5)}).count(), 0u);

    committed([&] { Archive::editObject<Space>(inner, db)->id = UserObjectId(7, QStringLiteral("Renamed")); });
    // A new name does not move anything, so the cached transform must survive the commit.
    EXPECT_TRUE(transforms->isCached(qint32(inner)));
    committed([&] { Archive::editObject<Space>(outer, db)->location.position = QPointF(200, 0); });
    // These two checks come before the next mapping, which would fill the cache again. Inner was
    // not edited itself; it is dropped because its transform contains that of outer.
    EXPECT_FALSE(transforms->isCached(qint32(outer)));
    EXPECT_FALSE(transforms->isCached(qint32(inner)));
    // Calculated anew from the moved space: 200 + 10 + 1 = 211.
    EXPECT_EQ(transforms->mapToPlan(SpaceLocation{inner, QPointF(1, 1)}), QPointF(211, 6));
}

TEST_F(PlanSceneTest, EditHandlesReshapeASelectedSpace)
{
    const auto space = addSpace(root, QPointF(100, 100), QRectF(0, 0, 400, 400), 0xFF00A000);
    scene->rebuild();
    LumekPlanSpaceItem *item = scene->spaceItem(space);
    // Four edges and four corners take turns, edges at even places and corners at odd ones, so
    // corner n is handle 2n + 1. The root cannot be reshaped and has none.
    ASSERT_EQ(item->handles().size(), 8u);
    EXPECT_TRUE(scene->spaceItem(root)->handles().empty());
    // Handles appear only when both hold: the space is selected and space editing is active.
    editing = true;
    item->setSelected(true);
    EXPECT_TRUE(item->handles()[1]->graphicsItem()->isVisible());
    // Corners lie one step above edges, so where the two overlap the corner is picked.
    EXPECT_EQ(item->handles()[0]->graphicsItem()->zValue(), 5);
    EXPECT_EQ(item->handles()[1]->graphicsItem()->zValue(), 6);

    // Corner 2 (400, 400) dragged by (50, 30): one command, outline stored.
    auto *vertex = item->handles()[5].get();
    // The handle works in plan coordinates. The space lies at (100, 100), so its corner (400, 400)
    // is grabbed at (500, 500), and the release at (550, 530) stores (450, 430).
    vertex->press(QPointF(500, 500), *transforms, false);
    vertex->release(QPointF(550, 530), *transforms, 1.0);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed.back(), QStringLiteral("Move Space Vertex"));
    EXPECT_EQ(Archive::getObject<Space>(space, db)->outline[2], QPointF(450, 430));

    // A drag outside the project space is refused: nothing pushed, outline back.
    vertex->press(QPointF(550, 530), *transforms, false);
    // The point is far beyond the 2000 x 1000 root. The refusal happens before any push, so the
    // count stays at 1 and the item returns to the outline stored last.
    vertex->release(QPointF(5000, 5000), *transforms, 1.0);
    EXPECT_EQ(pushed.size(), 1u);
    EXPECT_EQ(item->polygon()[2], QPointF(450, 430));

    // A refused push also restores the stored outline.
    refusePush = true;
    auto *edge = item->handles()[0].get();
    edge->press(QPointF(300, 100), *transforms, false);
    // Handle 0 is the top edge, grabbed at its middle, (300, 100) on the plan, and pulled down by
    // 50. This time the push is made and answered with false, so the count rises to 2, and corner
    // 0 has to be back at (0, 0).
    edge->release(QPointF(300, 150), *transforms, 1.0);
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed.back(), QStringLiteral("Move Space Edge"));
    EXPECT_EQ(item->polygon()[0], QPointF(0, 0));
}

TEST_F(PlanSceneTest, PaintsTintSelectionAndGlow)
{
    const auto space = addSpace(root, QPointF(0, 0), QRectF(0, 0, 1000, 1000), 0xFF0000FF);
    addInstance(space, QPointF(100, 100));
    const auto fixture = addFixture(1);
    const auto lit = addInstance(space, QPointF(300, 100), fixture);
    const auto chosen = addInstance(space, QPointF(500, 100));
    const auto playing = addScene(space, QPointF(600, 600), Scene::Static);
    scene->rebuild();
    setIntensity(elementsOf(fixture)[0], 50);
    scene->fixtureItem(lit)->setHighlighted(true);
    scene->fixtureItem(chosen)->setSelected(true);
    // A playing scene is raised from z value 3 to 4 and shows its glow; state 0, set at the end,
    // undoes both.
    scene->sceneItem(playing)->setPlayState(3);
    EXPECT_EQ(scene->sceneItem(playing)->zValue(), 4);
    EXPECT_TRUE(scene->sceneItem(playing)->glowItem()->isVisible());

    QImage image = render(QRectF(0, 0, 1000, 1000), QSize(1000, 1000));
    EXPECT_EQ(QColor(image.pixel(100, 100)), QColor(191, 191, 255));
    // An intensity of 50 gives half of 255, rounded down to 127. The highlighted fixture shows its
    // light in place of the space's tint.
    EXPECT_EQ(QColor(image.pixel(300, 100)), QColor(127, 127, 127));
    EXPECT_EQ(QColor(image.pixel(500, 100)), scene->palette().color(QPalette::Highlight));
    // The glow: grey just outside the marker, over the space's pale fill.
    const QColor glow = image.pixel(600 + 160, 600);
    EXPECT_LT(std::abs(glow.red() - glow.blue()), 90);
    EXPECT_LT(glow.red(), 191);

    // The playback engine's next value reaches the fill at the next tick.
    setIntensity(elementsOf(fixture)[0], 0);
    // Drawn before the tick on purpose: the value is already 0 in the reader, but the fill must
    // still be the old grey.
    image = render(QRectF(0, 0, 1000, 1000), QSize(1000, 1000));
    EXPECT_EQ(QColor(image.pixel(300, 100)), QColor(127, 127, 127));
    // The tick takes the new value over and the refresh then brings it to the items, so the order
    // of the two matters.
    feedback->tick();
    scene->refreshFeedback();
    image = render(QRectF(0, 0, 1000, 1000), QSize(1000, 1000));
    EXPECT_EQ(QColor(image.pixel(300, 100)), QColor(Qt::black));
    // Unhighlighted, it shows its space's tint again.
    scene->fixtureItem(lit)->setHighlighted(false);
    image = render(QRectF(0, 0, 1000, 1000), QSize(1000, 1000));
    EXPECT_EQ(QColor(image.pixel(300, 100)), QColor(191, 191, 255));

    scene->sceneItem(playing)->setPlayState(0);
    EXPECT_EQ(scene->sceneItem(playing)->zValue(), 3);
    EXPECT_FALSE(scene->sceneItem(playing)->glowItem()->isVisible());
}

TEST_F(PlanSceneTest, CompositeFixturesDrawAndFindEachElement)
{
    const auto space = addSpace(root, QPointF(0, 0), QRectF(0, 0, 1000, 1000), 0);
    const auto fixture = addFixture(2);
    // Placed without a fixture at first, so that the switch to a composite shape is seen to come
    // from a commit.
    const auto instance = addInstance(space, QPointF(500, 500));
    scene->rebuild();
    LumekPlanFixtureItem *item = scene->fixtureItem(instance);
    ASSERT_TRUE(item && item->renderer());
    EXPECT_FALSE(item->renderer()->isComposite()) << "no fixture: the instance's own shape";
    // Committed edits: a new fixture brings its model's cells; a new size
    // keeps them.
    committed([&] { Archive::editObject<FixtureInstance>(instance, db)->fixture = fixture; });
    // The item pointer is still the one fetched before the edit: a change of fixture gives the
    // item a new shape but does not replace the item.
    ASSERT_TRUE(item->renderer()->isComposite());
    const std::vector<quint32> elements = elementsOf(fixture);
    ASSERT_EQ(elements.size(), 2u);
    // Two 40 x 40 cells side by side, centred on the instance.
    EXPECT_EQ(item->boundingRect(), QRectF(-40, -20, 80, 40));
    // The cells meet at the centre, so x = 10 falls into the right one and x = -10 into the left
    // one. A point beyond both gives 0xFFFFFFFF.
    EXPECT_EQ(item->renderer()->elementAt(QPointF(10, 0), QTransform()), elements[1]);
    EXPECT_EQ(item->renderer()->elementAt(QPointF(-10, 0), QTransform()), elements[0]);
    EXPECT_EQ(item->renderer()->elementAt(QPointF(100, 0), QTransform()), 0xFFFFFFFFu);
    // The area runs from x = -50 to 10. It holds the left cell, -40 to 0, completely and cuts into
    // the right one, 0 to 40. The last argument decides what that means: with 0 a cell must lie
    // fully inside, with 1 a touch is enough.
    const QRectF area(-50, -50, 60, 100);
    EXPECT_TRUE(item->renderer()->elementsIn(area, QTransform(), 0).testBit(elements[0]));
    EXPECT_FALSE(item->renderer()->elementsIn(area, QTransform(), 0).testBit(elements[1]));
    EXPECT_TRUE(item->renderer()->elementsIn(area, QTransform(), 1).testBit(elements[1]));

    setIntensity(elements[0], 100);
    setIntensity(elements[1], 0);
    item->setHighlighted(true);
    // The highlight adds one unit on each side: -40 becomes -41 and 80 becomes 82. The bounding
    // rectangle must grow with it, or the edge would not be redrawn.
    EXPECT_EQ(item->boundingRect(), QRectF(-41, -21, 82, 42));
    const QColor highlight = scene->palette().color(QPalette::Highlight);
    // One state of the selection and the colour expected for the ring of the right-hand element.
    struct Case
    {
        const char *what;
        bool elementSelected;
        bool fixtureSelected;
        QColor ring;
    };
    // The element's ring shows only while its fixture is not selected whole.
    const Case cases[] = {{"nothing selected", false, false, Qt::black},
                          {"element selected", true, false, highlight},
                          {"element and fixture selected", true, true, Qt::black}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        selected.clear();
        if (c.elementSelected)
            selected.insert({3, elements[1]});
        if (c.fixtureSelected)
            selected.insert({2, fixture});
        // The source starts at (400, 400) and the instance is centred on (500, 500). Pixels 80 and
        // 120 are therefore the middles of the left and right cell, and (120, 81) lies just inside
        // the top edge of the right one, where the ring is drawn.
        const QImage image = render(QRectF(400, 400, 200, 200), QSize(200, 200));
        EXPECT_EQ(QColor(image.pixel(80, 100)), QColor(Qt::white));
        EXPECT_EQ(QColor(image.pixel(120, 100)), QColor(Qt::black));
        EXPECT_EQ(QColor(image.pixel(120, 81)), c.ring);
    }

    // Mode 3: the frame round the whole fixture in the accent colour, the
    // elements' own outlines stay black.
    LumekPlanFixtureItem::setAccentColour(QColor(0, 200, 0));
    item->setHighlighted(false);
    item->setHighlightMode(3);
    selected.clear();
    const QImage image = render(QRectF(400, 400, 200, 200), QSize(200, 200));
    int accent = 0;
    int black = 0;
    // These pixels are plan x 455 to 544, a little more than the 80 units of the fixture. Row 80
    // runs along its top edge, where the frame must fill over 70 of them; row 100 runs through the
    // middle and meets the elements' own outlines.
    for (int x = 55; x < 145; ++x) {
        accent += QColor(image.pixel(x, 80)) == QColor(0, 200, 0);
        black += QColor(image.pixel(x, 100)) == QColor(Qt::black);
    }
    EXPECT_GT(accent, 70);
    EXPECT_GT(black, 0);
    LumekPlanFixtureItem::setAccentColour(QColor(0, 170, 0));

    committed([&] { Archive::editObject<FixtureInstance>(instance, db)->width = 50; });
    EXPECT_TRUE(item->renderer()->isComposite());
    // The width counts for each cell: two cells of 50 make 100, centred from -50 to 50.
    EXPECT_EQ(item->boundingRect(), QRectF(-50, -20, 100, 40));
}

TEST_F(PlanSceneTest, ScreenshotOfASmallProject)
{
    const auto outer = addSpace(root, QPointF(100, 100), QRectF(0, 0, 1400, 800), 0xFF2060C0);
    const auto inner = addSpace(outer, QPointF(100, 100), QRectF(0, 0, 500, 400), 0xFFE0A000);
    addInstance(inner, QPointF(100, 100));
    const auto chosen = addInstance(inner, QPointF(200, 100));
    const auto litFixture = addFixture(1);
    const auto lit = addInstance(outer, QPointF(650, 200), litFixture);
    setIntensity(elementsOf(litFixture)[0], 50);
    const auto playing = addScene(outer, QPointF(1000, 500), Scene::Dynamic);
    committed([&] {
        const std::pair<const char *, double> models[] = {{"62CDCAC9-4AB5-4735-9FCE-38C456163194", 950},
                                                          {"F841592A-8796-40E8-9B11-23E4B75294DA", 1250}};
        for (const auto &model : models) {
            const auto station = Archive::addNewObject<Station>(db);
            station->location.spaceId = outer;
            station->location.position = QPointF(model.second, 200);
            station->model.modelId = QUuid(QString::fromLatin1(model.first));
            UsageTracker::addStation(*station, db);
        }
    });
    scene->rebuild();
    // Set before the selection, so the handles of inner are already allowed to show when it is
    // selected.
    editing = true;
    scene->spaceItem(inner)->setSelected(true);
    scene->fixtureItem(chosen)->setSelected(true);
    scene->fixtureItem(lit)->setHighlighted(true);
    scene->sceneItem(playing)->setPlayState(1);
    QGraphicsView view(scene.get());
    view.resize(820, 520);
    view.fitInView(QRectF(0, 0, 1700, 1050), Qt::KeepAspectRatio);
    view.show();
    QCoreApplication::processEvents();
    const QImage shot = view.grab().toImage();
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("plan_scene_shot.png"));
    ASSERT_TRUE(shot.save(path));
    // The contrast colour goes by the brightness of the space: black on the light orange of inner,
    // white on the dark blue of outer.
    EXPECT_EQ(scene->spaceItem(inner)->contrastColour(), QColor(Qt::black));
    EXPECT_EQ(scene->spaceItem(outer)->contrastColour(), QColor(Qt::white));
    EXPECT_TRUE(scene->spaceItem(inner)->handles()[0]->graphicsItem()->isVisible());
    // Sets each of the first 30 ids, far more than the project has stations, so the query returns
    // all of them.
    bitvector all(30, 0);
    for (uint32_t id = 0; id < 30; ++id)
        all.setBit(id, false);
    std::vector<int> kinds;
    for (LumekPlanStationItem *station : scene->stationItems(all))
        kinds.push_back(station->kind());
    // The kind is derived from the model id of each station, and the list follows the order in
    // which the two were added.
    EXPECT_EQ(kinds, (std::vector<int>{111, 113}));
}

TEST_F(PlanSceneTest, StateHooksSetInteractionsAndSelectableKinds)
{
    addInstance(root, QPointF(100, 100));
    scene->rebuild();
    QStateMachine machine;
    // The four states differ only in their names, so the names decide what the scene does on
    // entering each of them.
    auto *select = new TarnixState(QStringLiteral("Select"), &machine);
    auto *painter = new TarnixState(QStringLiteral("SingleFixturePainter"), &machine);
    auto *order = new TarnixState(QStringLiteral("EditFixtureOrder"), &machine);
    auto *simulation = new TarnixState(QStringLiteral("ProjectSimulationActive"), &machine);
    QAction next;
    // A single action leads round the ring: select, painter, order, simulation and back to select.
    select->addTransition(&next, &QAction::triggered, painter);
    painter->addTransition(&next, &QAction::triggered, order);
    order->addTransition(&next, &QAction::triggered, simulation);
    simulation->addTransition(&next, &QAction::triggered, select);
    // Connected before the machine starts, so that entering the first state is noticed as well.
    scene->connectStates({select, painter, order, simulation});
    machine.setInitialState(select);
    machine.start();
    QCoreApplication::processEvents();
    // QStateMachine handles its transitions in the event loop, so each step has to let it run
    // before the scene is asked.
    auto step = [&] {
        next.trigger();
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(scene->interaction(), 0);
    step();
    EXPECT_EQ(scene->interaction(), LumekPlanScene::PaintFixture);
    step();
    // Painting must end when its state is left and not only when select is entered, for the
    // machine goes straight on to the order state here.
    EXPECT_EQ(scene->interaction(), 0);
    // The kinds are bits: 3 is the lowest two, and 31 in the next state is all five.
    EXPECT_EQ(scene->selectableKinds(), 3u);
    step();
    EXPECT_EQ(scene->selectableKinds(), 31u);
    LumekPlanFixtureItem *fixture = scene->fixtureItem(0);
    ASSERT_TRUE(fixture);
    EXPECT_TRUE(fixture->isHighlighted());
    // The fixture is 40 wide, and its highlight adds one unit on each side, as in any other use.
    EXPECT_EQ(fixture->boundingRect(), QRectF(-21, -21, 42, 42));
    step();
    EXPECT_FALSE(fixture->isHighlighted());
    machine.stop();
}

// The scene editor's kind decides what the plan lets the user pick; kinds
// the rule does not name leave the mask as it was.
TEST_F(PlanSceneTest, TheEditedScenesKindSetsWhatMayBePicked)
{
    // An edited scene kind with the mask in force before it and the mask expected after it.
    struct Case
    {
        uint8_t kind;
        uint32_t before, after;
    };
    // Static scenes allow 3, dynamic and timeline scenes 0, and no scene allows 31. Off is the
    // kind without a rule, so it appears twice, once after 3 and once after 0, to show that it
    // keeps whichever mask it finds.
    const Case cases[] = {
        {Scene::Static, 31, 3},       {Scene::Dynamic, 31, 0}, {Scene::TimelineScene, 3, 0},
        {Scene::None, 0, 31},         {Scene::Off, 3, 3},      {Scene::Off, 0, 0},
    };
    for (const Case &c : cases) {
        // The mask has no setter in use here, so the starting value is reached through a kind
        // known to give it: None for 31, Static for 3, Dynamic for 0.
        scene->setEditedSceneKind(c.before == 31 ? Scene::None : c.before == 3 ? Scene::Static : Scene::Dynamic);
        ASSERT_EQ(scene->selectableKinds(), c.before);
        scene->setEditedSceneKind(c.kind);
        EXPECT_EQ(scene->selectableKinds(), c.after) << "kind " << int(c.kind);
    }
}

TEST_F(PlanSceneTest, LineWidthsFollowTheScreenDensity)
{
    const auto space = addSpace(root, QPointF(0, 0), QRectF(0, 0, 1000, 1000), 0);
    addInstance(space, QPointF(500, 500));
    for (const int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        // Widths are taken when the items are made, so the override has to come before the clear
        // and rebuild.
        Tarnix::setDpiOverride(dpi);
        scene->clear();
        scene->rebuild();
        const double scale = dpi / 96.0;
        EXPECT_DOUBLE_EQ(scene->spaceItem(space)->pen().widthF(), 2 * scale);
        const auto *handle = dynamic_cast<const QGraphicsRectItem *>(scene->spaceItem(space)->handles()[0]->graphicsItem());
        ASSERT_TRUE(handle);
        EXPECT_DOUBLE_EQ(handle->rect().width(), 12 * scale);
        // The flag keeps the handle the same size on screen at any zoom, which is why its width
        // follows the density alone: 12 at 96 dpi and 24 at 192.
        EXPECT_TRUE(handle->flags() & QGraphicsItem::ItemIgnoresTransformations);
        // The fixture's outline at 1:1 is one device-independent pixel.
        const QImage image = render(QRectF(440, 440, 120, 120), QSize(120, 120));
        int dark = 0;
        // Row 60 passes through the fixture's centre. The loop covers plan x 440 to 499, which
        // crosses the left outline at 480 but stops before the right one, so the count is the
        // width of a single line: 1 at 96 dpi and 2 at 192.
        for (int x = 0; x < 60; ++x)
            dark += qRed(image.pixel(x, 60)) < 128;
        EXPECT_EQ(dark, int(scale));
    }
    // The override holds for the whole process and has to be lifted for the tests after this one.
    Tarnix::setDpiOverride(0);
}

} // namespace

namespace {

// The engine's station images, each theme's own: a theme folder of solid
// images, one colour per device type, found through the theme's paths.
class StationImagesOnThePlan : public PlanSceneTest
{
protected:
    void SetUp() override
    {
        PlanSceneTest::SetUp();
        // The base has already built a scene from services without station images, so a second one
        // takes its place. The routes look the scene up through the member at each call and thus
        // reach the new one without being set up again.
        services.stationImage = [this](quint8 deviceType) { return images.rendererFor(deviceType); };
        // The fixture's routes reach the scene made here.
        scene = std::make_unique<LumekPlanScene>(services);
    }
    // A theme whose image of each station type is one colour.
    QString theme(const char *name, const QColor &first, const QColor &second)
    {
        const QString folder = themes.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/images")));
        const auto write = [&](const char *file, const QColor &colour) {
            // The file object ends with this lambda, which closes the file, so the image is
            // complete on disk before a theme is applied.
            QFile svg(folder + QStringLiteral("/images/") + QString::fromLatin1(file));
            EXPECT_TRUE(svg.open(QIODevice::WriteOnly));
            // The rectangle fills the whole view box, so however the image is scaled, the middle
            // of the station has exactly this colour.
            svg.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 30\" width=\"20\" "
                                     "height=\"30\"><rect width=\"20\" height=\"30\" fill=\"%1\"/></svg>")
                          .arg(colour.name())
                          .toLatin1());
        };
        write("zun5.svg", first);
        write("zuna.svg", second);
        return folder;
    }
    // What the engine does when a theme is applied.
    void apply(const QString &folder)
    {
        // The theme's folder comes first, so its images win, and whatever it lacks is still found
        // in the built-in resources.
        QDir::setSearchPaths(QStringLiteral("tnrl"), {folder, QStringLiteral(":/")});
        // The renderers look their files up through the search paths, so the paths must be set
        // before this call, and the scene restyled only after it.
        images.applyTheme();
        scene->restyle();
    }
    // The colour drawn at the middle of each station, in the order placed.
    std::vector<QColor> middles(const std::vector<QPointF> &at)
    {
        // Drawn one to one over the whole plan, so a station's position is also its pixel.
        const QImage image = render(QRectF(0, 0, 2000, 1000), QSize(2000, 1000));
        std::vector<QColor> found;
        for (const QPointF &p : at)
            found.push_back(image.pixelColor(p.toPoint()));
        return found;
    }

    QTemporaryDir themes;
    // Outlives the scene, which TearDown drops before the members of this class are destroyed.
    StationSvgRenderers images;
};

// Each type with an image draws the one of the theme in force, after a
// theme change as well; the type without one draws none.
TEST_F(StationImagesOnThePlan, EachStationTypeDrawsTheImageOfTheThemeInForce)
{
    ASSERT_TRUE(themes.isValid());
    const QString light = theme("light", QColor(200, 0, 0), QColor(0, 160, 0));
    const QString dark = theme("dark", QColor(0, 0, 200), QColor(220, 200, 0));
    // The first two models get an image from every theme made here; the third has none and serves
    // as the control.
    const std::vector<std::pair<const char *, QPointF>> stations = {
        {"62CDCAC9-4AB5-4735-9FCE-38C456163194", QPointF(300, 500)},
        {"F841592A-8796-40E8-9B11-23E4B75294DA", QPointF(1000, 500)},
        {"800A3FA3-8032-4A85-BB1B-BEC259606A2F", QPointF(1700, 500)}};
    committed([&] {
        for (const auto &placed : stations) {
            const auto station = Archive::addNewObject<Station>(db);
            station->location.spaceId = root;
            station->location.position = placed.second;
            station->model.modelId = QUuid(QString::fromLatin1(placed.first));
            UsageTracker::addStation(*station, db);
        }
    });
    scene->rebuild();
    std::vector<QPointF> at;
    for (const auto &placed : stations)
        at.push_back(placed.second);

    apply(light);
    // What a station without an image looks like is measured and not assumed. The same colour must
    // come back under every theme, which shows that this station takes nothing from the theme's
    // images.
    const QColor bare = middles(at)[2];
    EXPECT_NE(bare, QColor(200, 0, 0));
    EXPECT_NE(bare, QColor(0, 0, 200));
    EXPECT_EQ(middles(at), (std::vector<QColor>{QColor(200, 0, 0), QColor(0, 160, 0), bare}));
    apply(dark);
    EXPECT_EQ(middles(at), (std::vector<QColor>{QColor(0, 0, 200), QColor(220, 200, 0), bare}))
        << "the images of the theme applied last";
    // Going back to the first theme shows that the images are chosen anew each time and that the
    // dark ones do not stay behind.
    apply(light);
    EXPECT_EQ(middles(at), (std::vector<QColor>{QColor(200, 0, 0), QColor(0, 160, 0), bare}));
}

} // namespace
