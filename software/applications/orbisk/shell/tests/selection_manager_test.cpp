// The application's selection over a real project database and the real
// framework selection manager: linked kinds, exclusive kinds, filters, the
// active space, the fixture order and the context switched before the one
// change signal of a batch.
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/tests/command_round_trip.h"

#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/scene.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

using Archive::ArrayId;
using Archive::ObjectId;
using Ids = std::vector<ObjectId>;
using Selection = std::map<ArrayId, Ids>;

// Builds a small project in a real database, drives a LumekSelectionManager over it and compares
// the selected ids, the change signals and the context switches with what each operation should
// give. Bit sets go in through bitsOf and come back through selectionIds as ascending id lists, so
// that results compare as plain maps keyed by array id. The handlers connected in SetUp record
// signals and switches in the fixture, and tests that count them first arrange a state, then clear
// the records, then act. Object ids come from the database at run time, so expectations are built
// from the fixture's members.
Ids selectionIds(const bitvector &bits)
{
    Ids ids;
    for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
        ids.push_back(ObjectId(bit));
    return ids;
}

// The bits are made at their final size, so every id has to be below it. Callers pass the size the
// manager reports for the array: 2000 for fixtures, 4000 for instances, 30 for spaces.
bitvector bitsOf(uint32_t size, std::initializer_list<ObjectId> ids)
{
    bitvector bits(size);
    for (const ObjectId id : ids)
        bits.set(id);
    return bits;
}

// Refuses additions to one array.
class RefuseArray : public SelectionFilter
{
public:
    explicit RefuseArray(ArrayId refused) : m_refused(refused) {}
    // The bits are not looked at: a request for the refused array is turned down whole, whichever
    // objects it names, and other arrays pass.
    bool allowsObjects(ArrayId arrayId, const bitvector &) override { return arrayId != m_refused; }
    bool allowsObject(ArrayId arrayId, ObjectId) override { return arrayId != m_refused; }

private:
    ArrayId m_refused;
};

// The project is shaped to tell the linking rules apart. f1 has two instances, both in left, so it
// can lose one and keep one; f2 has a single instance in right, so losing it leaves none. The
// station in right has one remote device tied to it.
class LumekSelection : public OperationsTestSupport::CommandDatabase
{
public:
    void SetUp() override
    {
        OperationsTestSupport::widgetApplication();
        CommandDatabase::SetUp();
        buildStandardProject();
        defaultUniverse = addUniverse(0, 1, 0);
        // Has to differ from defaultUniverse, or the case that deselects it could not show the
        // default taking its place.
        dmxUniverse = universes[0];
        parent = addSpace(10);
        // left and right share a parent, so a selection spanning both has a common space to
        // resolve to.
        left = addSpace(11, parent);
        right = addSpace(12, parent);
        f1 = addFixture(models[0]);
        f2 = addFixture(models[0]);
        i1a = addInstance(f1, left);
        i1b = addInstance(f1, left);
        i2 = addInstance(f2, right);
        scene1 = addScene(parent);
        scene2 = addScene(parent);
        station = addStation(right);
        committed([&] {
            RDKey key;
            key.type = 112;
            auto *panel = new RemoteDevice(key);
            // This id is what ties the device to the station; the cases expect selecting either
            // one to bring the other.
            panel->setStationId(station);
            device = addObject(RemoteDevice::ARRAY_ID, panel);
        });
        buildIndex();
        elements1 = Archive::getObject<Fixture>(f1, db)->elementIds();
        elements2 = Archive::getObject<Fixture>(f2, db)->elementIds();
        // The cases index elements 0 to 2. A different count stops here, and the test body is then
        // not run, instead of reading past the end.
        ASSERT_EQ(elements1.size(), 3);

        manager = std::make_unique<LumekSelectionManager>(nullptr, &contexts);
        QObject::connect(manager.get(), &SelectionManager::selectionChanged, [this] { ++changeCount; });
        // The context reaches the manager before the change signal of its batch.
        QObject::connect(&contexts, &LumekContextManager::contextChanged,
                         [this](LumekContext context) { switches.push_back({context, changeCount}); });
    }
    void TearDown() override
    {
        // The manager goes before the database it selects from. If SetUp stopped early the pointer
        // is still null and the reset does nothing.
        manager.reset();
        CommandDatabase::TearDown();
    }

    ObjectId addFixture(ObjectId model)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] { id = VastelOperations::newFixture(model)->objectId(); });
        return id;
    }
    ObjectId addInstance(ObjectId fixture, ObjectId space)
    {
        VastelOperations::FixtureInstanceTemplate instanceTemplate;
        instanceTemplate.spaceId = qint32(space);
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] { id = VastelOperations::createFixtureInstance(fixture, QPointF(), instanceTemplate); });
        return id;
    }
    ObjectId addScene(ObjectId space)
    {
        auto *scene = new Scene;
        scene->location.spaceId = space;
        ObjectId id = 0;
        committed([&] { id = addObject(Scene::ARRAY_ID, scene); });
        return id;
    }
    ObjectId addStation(ObjectId space)
    {
        auto *record = new TouchStation;
        record->location.spaceId = space;
        ObjectId id = 0;
        committed([&] { id = addObject(Station::ARRAY_ID, record); });
        return id;
    }

    // Kinds with nothing selected are left out, so an expected map names just the kinds that hold
    // something. A kind selected by mistake shows up as an extra key and fails the comparison.
    Selection current() const
    {
        Selection result;
        for (const auto &array : SelectableArrays) {
            const Ids ids = selectionIds(manager->selection(array.first));
            if (!ids.empty())
                result[array.first] = ids;
        }
        return result;
    }
    // current() lists ids in ascending order, so an expected list of several objects is sorted
    // rather than relying on the order in which they were created.
    Ids sorted(Ids ids) const
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Keeps the fixture's own order, so a comparison with current() holds only while a fixture
    // lists its elements by ascending id.
    Ids elementIds(const QVector<quint32> &elements) const { return Ids(elements.begin(), elements.end()); }
    // Both records are cleared together because each switch stores the signal count at its moment;
    // a count left over from the setup would make a timely switch look late.
    void forget()
    {
        changeCount = 0;
        switches.clear();
    }

    // Declared before the manager, which holds its address, so that it is destroyed after it.
    LumekContextManager contexts{nullptr};
    std::unique_ptr<LumekSelectionManager> manager;
    int changeCount = 0;
    // The number is changeCount when the switch arrived: 0 means before the batch's signal, 1
    // means after it.
    std::vector<std::pair<LumekContext, int>> switches;
    ObjectId defaultUniverse = 0, dmxUniverse = 0, parent = 0, left = 0, right = 0, f1 = 0, f2 = 0, i1a = 0, i1b = 0, i2 = 0;
    ObjectId scene1 = 0, scene2 = 0, station = 0, device = 0;
    QVector<quint32> elements1, elements2;
};

TEST_F(LumekSelection, SetsAreSizedToTheirArrays)
{
    EXPECT_EQ(manager->selectionSize(2), 2000u);
    EXPECT_EQ(manager->selectionSize(3), 2000u);
    EXPECT_EQ(manager->selectionSize(4), 4000u);
    EXPECT_EQ(manager->selectionSize(45), 30u);
    EXPECT_EQ(manager->selectionSize(20), 1024u);
    EXPECT_EQ(manager->selectionSize(50), 100u);
    // A new manager has no active space, although the project already contains spaces.
    EXPECT_EQ(manager->activeSpace(), Archive::INVALID_OBJECT);
}

// (initial selection, operation, flags) -> (selection, context, changeCount).
TEST_F(LumekSelection, EdgeCases)
{
    // One row of the table: before arranges a state whose signals are forgotten, operation is the
    // step measured, and expected is evaluated after it. The functions take the test object as a
    // parameter because the ids exist only once SetUp has run.
    struct Case
    {
        const char *name;
        std::function<void(LumekSelection &)> before;
        std::function<void(LumekSelection &)> operation;
        std::function<Selection(LumekSelection &)> expected;
        LumekContext context; // NoContext: no switch
        int signalCount;
    };
    using S = LumekSelection;
    const std::vector<Case> cases = {
        {"one instance replacing a scene selects its fixture and elements",
         [](S &t) { t.manager->selectScene(t.scene1, SelectionManager::Replace); },
         [](S &t) { t.manager->selectFixtureInstance(t.i1a, SelectionManager::Replace); },
         [](S &t) {
             // i1b stays out although its fixture is selected: a selected fixture does not imply
             // that all its instances are.
             return Selection{{2, {t.f1}}, {3, t.elementIds(t.elements1)}, {4, {t.i1a}}};
         },
         FixtureContext, 1},
        {"the last element of a fixture adds the fixture and all its instances",
         [](S &t) {
             // Two of the three elements are selected in advance, so the operation adds exactly
             // the one that completes the fixture.
             t.manager->selectFixtureElement(t.elements1[0], SelectionManager::Add);
             t.manager->selectFixtureElement(t.elements1[1], SelectionManager::Add);
         },
         [](S &t) { t.manager->selectFixtureElement(t.elements1[2], SelectionManager::Add); },
         [](S &t) {
             return Selection{{2, {t.f1}}, {3, t.elementIds(t.elements1)}, {4, t.sorted({t.i1a, t.i1b})}};
         },
         NoContext, 1},
        {"removing an element drops its fixture and instances, not the other elements",
         [](S &t) { t.manager->selectFixture(t.f1, SelectionManager::Replace); },
         [](S &t) { t.manager->selectFixtureElement(t.elements1[1], SelectionManager::Remove); },
         [](S &t) {
             return Selection{{3, {ObjectId(t.elements1[0]), ObjectId(t.elements1[2])}}};
         },
         NoContext, 1},
        {"removing instances releases only a fixture with none left",
         [](S &t) { t.manager->selectFixtures(bitsOf(2000, {t.f1, t.f2}), SelectionManager::Replace); },
         [](S &t) { t.manager->selectFixtureInstances(bitsOf(4000, {t.i1a, t.i2}), SelectionManager::Remove); },
         [](S &t) {
             // f1 loses i1a but still has i1b, so it stays with its three elements. f2 loses i2,
             // its only instance, and its elements go with it.
             return Selection{{2, {t.f1}}, {3, t.elementIds(t.elements1)}, {4, {t.i1b}}};
         },
         NoContext, 1},
        {"an empty fixture set added changes nothing",
         [](S &t) { t.manager->selectFixture(t.f1, SelectionManager::Replace); },
         [](S &t) { t.manager->selectFixtures(bitvector(), SelectionManager::Add); },
         [](S &t) {
             // The set passed has size zero, not 2000, so a shorter set must be accepted. The next
             // row passes the same set with Replace, and there it clears.
             return Selection{{2, {t.f1}}, {3, t.elementIds(t.elements1)}, {4, t.sorted({t.i1a, t.i1b})}};
         },
         NoContext, 0},
        {"an empty fixture set replacing clears fixtures, elements and instances",
         [](S &t) { t.manager->selectFixture(t.f1, SelectionManager::Replace); },
         [](S &t) { t.manager->selectFixtures(bitvector(), SelectionManager::Replace); }, [](S &) { return Selection{}; },
         NoContext, 1},
        {"a refused replace only clears the fixtures",
         [](S &t) {
             t.manager->selectFixture(t.f1, SelectionManager::Replace);
             t.manager->selectUniverse(t.dmxUniverse, SelectionManager::Replace);
             // Installed last, since it would otherwise have refused f1 and left nothing to clear.
             // The replace then drops f1 with its elements and instances, does not add f2, and
             // leaves the universe alone.
             t.manager->setSelectionFilter(std::make_unique<RefuseArray>(2));
         },
         [](S &t) { t.manager->selectFixtures(bitsOf(2000, {t.f2}), SelectionManager::Replace); },
         [](S &t) { return Selection{{30, {t.dmxUniverse}}}; }, NoContext, 1},
        {"a station brings its remote device and drops the controllers",
         [](S &t) { t.manager->selectController(0, SelectionManager::Replace); },
         [](S &t) { t.manager->selectStation(t.station, SelectionManager::Replace); },
         [](S &t) {
             return Selection{{20, {t.device}}, {50, {t.station}}};
         },
         StationContext, 1},
        {"a remote device brings its station",
         [](S &) {}, [](S &t) { t.manager->selectRemoteDevice(t.device, SelectionManager::Add); },
         [](S &t) {
             return Selection{{20, {t.device}}, {50, {t.station}}};
         },
         NoContext, 1},
        {"a controller drops remote devices and stations only",
         [](S &t) {
             // The station is what the controller should drop; the universe selected next is the
             // witness that it drops nothing more.
             t.manager->selectStation(t.station, SelectionManager::Replace);
             t.manager->selectUniverse(t.dmxUniverse, SelectionManager::Replace);
         },
         [](S &t) { t.manager->selectController(0, SelectionManager::Replace); },
         [](S &t) {
             // Controller 0 is a real selection. Bit 0 counts like any other, because selectionIds
             // ends on npos and not on zero.
             return Selection{{19, {0}}, {30, {t.dmxUniverse}}};
         },
         NoContext, 1},
        {"deselecting the only universe selects the default one",
         [](S &t) { t.manager->selectUniverse(t.dmxUniverse, SelectionManager::Replace); },
         [](S &t) { t.manager->selectUniverse(t.dmxUniverse, SelectionManager::Remove); },
         [](S &t) { return Selection{{30, {t.defaultUniverse}}}; }, NoContext, 1},
        {"two scene selections in one lock switch once and signal once",
         [](S &t) { t.manager->selectFixture(t.f1, SelectionManager::Replace); },
         [](S &t) {
             // The lock is released when this lambda returns, so the batch's signal has been
             // counted before the expectations are checked.
             SelectionManager::Lock outer(*t.manager);
             t.manager->selectScene(t.scene1, SelectionManager::Add);
             t.manager->selectScene(t.scene2, SelectionManager::Add);
         },
         [](S &t) { return Selection{{48, t.sorted({t.scene1, t.scene2})}}; }, SceneContext, 1},
        {"media clips are never filtered and clear every other kind",
         [](S &t) {
             t.manager->selectScene(t.scene1, SelectionManager::Replace);
             // The filter refuses the very array the clip belongs to, and clip 3 is still
             // expected; the scene above gives it something to clear.
             t.manager->setSelectionFilter(std::make_unique<RefuseArray>(7));
         },
         [](S &t) { t.manager->selectMediaClip(3, SelectionManager::Add); },
         [](S &) { return Selection{{7, {3}}}; }, MediaClipContext, 1},
        {"clearing one of the fixture kinds clears all three",
         [](S &t) { t.manager->selectFixture(t.f1, SelectionManager::Replace); },
         [](S &t) { t.manager->clearSelection(4); }, [](S &) { return Selection{}; }, NoContext, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A filter left by an earlier row would also refuse selections made by this row's before
        // step, so it is removed first.
        manager->setSelectionFilter(nullptr);
        manager->reset();
        // Without this, a row that expects a switch could start in that same context and see none.
        contexts.resetContext();
        c.before(*this);
        // Drops the signals and switches caused by the resets and the before step, leaving those
        // of the operation alone.
        forget();
        c.operation(*this);
        EXPECT_EQ(current(), c.expected(*this));
        EXPECT_EQ(changeCount, c.signalCount);
        if (c.context == NoContext) {
            EXPECT_TRUE(switches.empty());
        } else {
            // Guards the reads of the first entry below. A failure here ends the whole test, so
            // later rows are not run.
            ASSERT_EQ(switches.size(), 1u);
            EXPECT_EQ(switches[0].first, c.context);
            EXPECT_EQ(switches[0].second, 0) << "the context switches before the change signal";
        }
    }
}

TEST_F(LumekSelection, TheActiveSpaceFollowsTheSelection)
{
    std::vector<std::pair<ObjectId, ObjectId>> changes;
    QObject::connect(manager.get(), &LumekSelectionManager::activeSpaceChanged,
                     [&](ObjectId oldSpace, ObjectId newSpace) { changes.push_back({oldSpace, newSpace}); });
    // Two siblings resolve to the space that contains both, not to either of them.
    manager->selectSpaces(bitsOf(30, {left, right}), SelectionManager::Replace);
    EXPECT_EQ(manager->activeSpace(), parent);
    // Both instances lie in left, so the active space narrows from the parent to left itself.
    manager->selectFixtureInstances(bitsOf(4000, {i1a, i1b}), SelectionManager::Replace);
    EXPECT_EQ(manager->activeSpace(), left);
    manager->selectStation(station, SelectionManager::Replace);
    EXPECT_EQ(manager->activeSpace(), right);
    const auto expected = std::vector<std::pair<ObjectId, ObjectId>>{
        {Archive::INVALID_OBJECT, parent}, {parent, left}, {left, right}};
    EXPECT_EQ(changes, expected);

    // The same space again changes nothing; another clears the selection.
    changeCount = 0;
    manager->setActiveSpace(right);
    EXPECT_EQ(changeCount, 0);
    EXPECT_EQ(changes.size(), 3u);
    // The station and its device are still selected from above; the move drops both in one signal.
    manager->setActiveSpace(parent);
    EXPECT_EQ(changeCount, 1);
    EXPECT_TRUE(current().empty());
    EXPECT_EQ(changes.back(), std::make_pair(right, parent));
}

TEST_F(LumekSelection, FixturesAreOrderedAsTheyBecameSelected)
{
    // f2 is selected first on purpose, so that the expected order differs from the order in which
    // the fixtures were created.
    manager->selectFixture(f2, SelectionManager::Add);
    manager->selectFixture(f1, SelectionManager::Add);
    EXPECT_EQ(manager->fixtureSelectionOrder(), (QList<ObjectId>{f2, f1}));
    manager->selectFixture(f2, SelectionManager::Remove);
    EXPECT_EQ(manager->fixtureSelectionOrder(), (QList<ObjectId>{f1}));
    // The bit set carries no order, so f1's place can only come from its having been selected
    // before the replace.
    manager->selectFixtures(bitsOf(2000, {f2, f1}), SelectionManager::Replace);
    // f1 was already in the order; f2 joins behind it.
    EXPECT_EQ(manager->fixtureSelectionOrder(), (QList<ObjectId>{f1, f2}));
    // Empties the order too, so the next call sees both fixtures as new and neither has an earlier
    // place to keep.
    manager->clearSelection(2);
    manager->selectFixtures(bitsOf(2000, {f2, f1}), SelectionManager::Add);
    EXPECT_EQ(manager->fixtureSelectionOrder(), (QList<ObjectId>{f1, f2})) << "together: ascending ids";
    EXPECT_TRUE(manager->allInstancesSelected(f1));
    EXPECT_TRUE(manager->hasSelectedInstancesInSpace(left));
    // i1b remains, which separates the two checks below: f1 is still selected, but not with all
    // its instances.
    manager->selectFixtureInstance(i1a, SelectionManager::Remove);
    EXPECT_FALSE(manager->allInstancesSelected(f1));
    EXPECT_TRUE(manager->isSelected(2, f1)) << "f1 keeps one instance";
}

TEST_F(LumekSelection, ProjectDefaultsAndReset)
{
    std::vector<std::pair<ObjectId, ObjectId>> changes;
    QObject::connect(manager.get(), &LumekSelectionManager::activeSpaceChanged,
                     [&](ObjectId oldSpace, ObjectId newSpace) { changes.push_back({oldSpace, newSpace}); });
    // Gives the defaults a selection to replace and an active space, right, to move away from.
    manager->selectStation(station, SelectionManager::Replace);
    changes.clear();
    forget();
    manager->selectProjectDefaults();
    EXPECT_EQ(current(), (Selection{{19, {0}}, {30, {defaultUniverse}}}));
    EXPECT_EQ(changeCount, 1);
    // The defaults announce space 0, which the reset at the end does not: it goes to
    // INVALID_OBJECT.
    EXPECT_EQ(changes, (std::vector<std::pair<ObjectId, ObjectId>>{{right, 0}}));

    // A filter that refuses controllers and universes leaves both empty.
    manager->setSelectionFilter(std::make_unique<RefuseArray>(19));
    // Each filter refuses one kind, so the other default still gets through: here the universe,
    // and in the next round controller 0.
    manager->selectProjectDefaults();
    EXPECT_EQ(current(), (Selection{{30, {defaultUniverse}}}));
    manager->setSelectionFilter(std::make_unique<RefuseArray>(30));
    manager->selectProjectDefaults();
    // The universe chosen a moment ago is gone, so the defaults replace the selection and do not
    // add to it.
    EXPECT_EQ(current(), (Selection{{19, {0}}}));

    changes.clear();
    manager->reset();
    EXPECT_TRUE(current().empty());
    EXPECT_EQ(manager->activeSpace(), Archive::INVALID_OBJECT);
    // A listener to activeSpaceChanged hears nothing of a reset and has to read activeSpace()
    // itself to notice it.
    EXPECT_TRUE(changes.empty()) << "reset sets no active space aloud";
}

} // namespace
