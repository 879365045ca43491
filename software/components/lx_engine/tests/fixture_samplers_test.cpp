/*
 * Checks how a sampler's grid is laid over the fixtures of its space, which cell each fixture
 * element lands in, and when the resulting pixel matrix is rewritten. A test builds samplers,
 * spaces and instances, calls index(), and then either asks for the default grid fitted to the
 * instances or writes its own with store(). pixelMap() computes placements from that grid, while
 * the update functions write them to the PixelMatrix and collect the timeline times that use it.
 * Fitted defaults are cached by sampler id across databases, so both TearDown and an index rebuild
 * have to drop them.
 */
#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/editor/space_ref.h"
#include "lx_engine/tests/samplers_project.h"

#include "lx_objects/programming/timeline.h"

#include <cmath>


namespace FixtureSamplersTests {

using SamplersProject::Project;
using Archive::ObjectId;
// Used both for a space without a parent and for a space without a sampler.
constexpr ObjectId None = Archive::INVALID_OBJECT;
using FixtureSamplers::CacheSlots;
using FixtureSamplers::Collector;
using FixtureSamplers::Default;
using FixtureSamplers::PixelMap;
using FixtureSamplers::Resolution;
using FixtureSamplers::computeDefault;
using FixtureSamplers::defaultResolution;
using FixtureSamplers::forgetDefault;
using FixtureSamplers::geometry;
using FixtureSamplers::pixelMap;
using FixtureSamplers::resolution;
using FixtureSamplers::sampledInstances;
using FixtureSamplers::updateAll;
using FixtureSamplers::updateInstanceSpaces;
using FixtureSamplers::updatePixelMatrix;
using FixtureSamplers::updateSpace;
using FixtureSamplers::updateSpaceAndAncestors;

class FixtureSamplersTest : public SamplersProject::Project
{
protected:
    void TearDown() override
    {
        // The next test's project uses the same small sampler ids, so a fit left in the cache
        // would answer for a different layout.
        for (ObjectId id = 0; id < CacheSlots; ++id)
            forgetDefault(id);
        Project::TearDown();
    }

    // Gives the sampler its own grid, which takes the place of the fitted default. The stored pair
    // is columns first, whereas the Resolution values compared in these tests are rows first: a
    // grid two cells wide and one high is stored as (2, 1) but expected as {1, 2}.
    void store(ObjectId samplerId, QPointF centre, QSizeF size, quint16 columns, quint16 rows, double rotation = 0)
    {
        committed([&] {
            auto record = Archive::editObject<FixtureSampler>(samplerId, db);
            record->geometry = FixtureSamplerGeometry{centre, size, rotation};
            record->resolution = std::make_pair(columns, rows);
        });
    }

    // Timeline 0 with one element on the key, so that collections show.
    void useInTimeline(FixOrGroupKey key, qint32 start, qint32 end)
    {
        committed([&] {
            TimelineChangeSet changes;
            auto timeline = Archive::addNewObject<Timeline>(db);
            timeline->setLength(1000);
            TimelineEl element;
            element.targets = {key};
            element.setKind(100);
            timeline->createElement(element, start, end, 0, 0, 0, -1, changes);
        });
    }

    // Runs the update in a transaction of its own and returns what it collected: for each timeline
    // id, the set of time keys touched.
    Collector update(ObjectId samplerId)
    {
        Collector collector;
        committed([&] { updatePixelMatrix(samplerId, collector, db); });
        return collector;
    }

    // Keeps only the cell of each entry, so that a whole map can be compared with a short literal.
    static std::map<PixmatFixtureInfo::Key, QPoint> cells(const PixelMap &map)
    {
        std::map<PixmatFixtureInfo::Key, QPoint> result;
        for (const auto &entry : map)
            result[entry.first] = entry.second.position;
        return result;
    }
};

// The instance sits at x = 100 with a pitch of 10, so its two elements lie at 95 and 105 and
// nothing lies at the centre itself.
TEST_F(FixtureSamplersTest, TwoByOneLayoutPlacesItsElementsHalfAPitchEitherSide)
{
    const ObjectId s = sampler(3);
    const ObjectId top = space(None, {}, s);
    const ObjectId f = fixture(model({{0, 0}, {1, 0}}));
    instance(f, top, {100, 50});
    index();
    const auto e = elementsOf(f);

    // A one-cell grid of one plan unit finds each element only where it lies.
    struct Case
    {
        QPointF centre;
        std::map<PixmatFixtureInfo::Key, QPoint> expected;
    } cases[] = {
        {{95, 50}, {{{f, e[0]}, {0, 0}}}},
        {{105, 50}, {{{f, e[1]}, {0, 0}}}},
        {{100, 50}, {}},
        {{95.6, 50}, {}},
    };
    // A cell of size 1 reaches half a unit to each side. Centred on 95 it covers 94.5 to 95.5 and
    // finds the first element; centred on 95.6 it starts at 95.1 and misses it.
    for (const Case &c : cases) {
        store(s, c.centre, {1, 1}, 1, 1);
        EXPECT_EQ(cells(pixelMap(s, db)), c.expected) << c.centre.x();
    }
}

TEST_F(FixtureSamplersTest, DefaultGridFitsTheSampledInstances)
{
    const ObjectId s = sampler(3);
    const ObjectId top = space(None, {}, s);
    const ObjectId f = fixture(model({{0, 0}, {1, 0}}));
    instance(f, top, {100, 50});
    index();

    const Default computed = computeDefault(s, db);
    EXPECT_EQ(computed.geometry.centre, QPointF(100, 50));
    // The elements at 95 and 105 each take half a pitch around them, so the grid runs from 90 to
    // 110 and is one pitch of 10 high.
    EXPECT_EQ(computed.geometry.size, QSizeF(20, 10));
    EXPECT_EQ(computed.geometry.rotation, 0.0);
    EXPECT_EQ(computed.resolution, (Resolution{1, 2}));
    // Nothing is stored for this sampler, so both getters have to fall back to the fitted default.
    EXPECT_EQ(resolution(s, db), computed.resolution);
    EXPECT_EQ(geometry(s, db), computed.geometry);

    const auto e = elementsOf(f);
    const std::map<PixmatFixtureInfo::Key, QPoint> expected{{{f, e[0]}, {0, 0}}, {{f, e[1]}, {1, 0}}};
    EXPECT_EQ(cells(pixelMap(s, db)), expected);
}

TEST_F(FixtureSamplersTest, DefaultsOfNestedRotatedAndEmptySpaces)
{
    const ObjectId single = model({{0, 0}});
    // Space 0: three fixtures in a row and one in a child space offset by
    // (0, 40); the excluded flag does not matter for the default.
    const ObjectId row = space(None, {}, sampler(9));
    // The fixture put into this space at (40, 0) lands at (40, 40) in the parent, which stretches
    // the grid downwards.
    const ObjectId child = space(row, {0, 40}, None, 1);
    for (double x : {0.0, 20.0, 40.0})
        instance(fixture(single), row, {x, 0}, 20);
    instance(fixture(single), child, {40, 0}, 20);
    // Space 2: two fixtures that share a rotation of 90 degrees.
    const ObjectId turned = space(None, {}, sampler(4));
    instance(fixture(single), turned, {0, 0}, 10, 90, 20);
    instance(fixture(single), turned, {0, 60}, 10, 90, 20);
    // Space 3: mixed rotations take the smaller pitch as a square cell.
    const ObjectId mixed = space(None, {}, sampler(5));
    instance(fixture(single), mixed, {0, 0}, 10, 0, 30);
    instance(fixture(single), mixed, {25, 0}, 10, 45, 30);
    // Space 4: no instance, an outline.
    auto *outlined = new Space;
    outlined->location.spaceId = None;
    outlined->pixelMatrixId = sampler(6);
    outlined->outline = {{0, 0}, {50, 0}, {50, 30}, {0, 30}};
    add(Space::ARRAY_ID, outlined);
    // Space 5: a fixture with two instances is sampled in neither space.
    const ObjectId shared = fixture(single);
    const ObjectId twiceA = space(None, {}, sampler(7));
    instance(shared, twiceA, {0, 0});
    instance(shared, space(None), {5, 5});
    index();

    const Default rowGrid = computeDefault(9, db);
    // Positions run from 0 to 40 both ways. One cell of 20 on top gives 60 by 60, three cells each
    // way around (20, 20).
    EXPECT_EQ(rowGrid.geometry.centre, QPointF(20, 20));
    EXPECT_EQ(rowGrid.resolution, (Resolution{3, 3}));
    EXPECT_EQ(rowGrid.geometry.size, QSizeF(60, 60));

    // Turned back by 90 degrees the pair lies along x: 60 apart, cells of
    // (10, 20) give 7 columns and one row; the centre turns back to (0, 30).
    const Default turnedGrid = computeDefault(4, db);
    EXPECT_EQ(turnedGrid.geometry.rotation, 90.0);
    EXPECT_EQ(turnedGrid.resolution, (Resolution{1, 7}));
    EXPECT_NEAR(turnedGrid.geometry.centre.x(), 0, 1e-9);
    EXPECT_NEAR(turnedGrid.geometry.centre.y(), 30, 1e-9);
    EXPECT_EQ(turnedGrid.geometry.size, QSizeF(70, 20));

    const Default mixedGrid = computeDefault(5, db);
    EXPECT_EQ(mixedGrid.geometry.rotation, 0.0);
    EXPECT_EQ(mixedGrid.resolution, (Resolution{1, 3}));
    // The instances are 25 apart, and one cell of 10 more makes 35. Three whole cells fit, so the
    // grid is 30 wide and not 35.
    EXPECT_EQ(mixedGrid.geometry.size, QSizeF(30, 10));

    const Default outlineGrid = computeDefault(6, db);
    // Without instances the grid takes the outline's bounding box, 50 by 30, and the fallback
    // resolution of 32 by 32.
    EXPECT_EQ(outlineGrid.geometry.centre, QPointF(25, 15));
    EXPECT_EQ(outlineGrid.geometry.size, QSizeF(50, 30));
    EXPECT_EQ(outlineGrid.resolution, (Resolution{32, 32}));

    // The second instance lies in another space, yet it rules the fixture out here too. With
    // nothing left to fit and no outline, the resolution falls back to 32 by 32.
    EXPECT_TRUE(sampledInstances(twiceA, db).none());
    EXPECT_TRUE(pixelMap(7, db).empty());
    EXPECT_EQ(computeDefault(7, db).resolution, (Resolution{32, 32}));
    // Four fixtures shaped the default above, but only three are sampled: the one in the excluded
    // child counts for the fit and not for the samples.
    EXPECT_EQ(sampledInstances(row, db).count(), 3u);
}

TEST_F(FixtureSamplersTest, PixelMapWalksChildrenAndSkipsExcludedAndDaliFixtures)
{
    const ObjectId single = model({{0, 0}});
    const ObjectId s = sampler(2);
    const ObjectId top = space(None, {}, s);
    const ObjectId near = space(top, {10, 0});
    const ObjectId grandchild = space(near, {10, 0});
    const ObjectId excluded = space(top, {0, 10}, None, 1);
    // This space does not carry the excluded flag itself; it has to inherit the exclusion from its
    // parent.
    const ObjectId belowExcluded = space(excluded, {});
    const ObjectId a = fixture(single), b = fixture(single), c = fixture(single), d = fixture(single),
                   e = fixture(single), dali = fixture(single, -1, 3);
    instance(a, top, {0.5, 0.5}, 1);
    instance(b, near, {0.5, 0.5}, 1);
    instance(c, grandchild, {0.5, 0.5}, 1);
    // The three fixtures from here on lie inside the grid, at cells (0, 10), (1, 10) and (1, 0),
    // so their absence from the map comes from the skipping and not from their position.
    instance(d, excluded, {0.5, 0.5}, 1);
    instance(e, belowExcluded, {1.5, 0.5}, 1);
    instance(dali, top, {1.5, 0.5}, 1);
    index();
    // A 30 × 20 grid of unit cells from (0, 0).
    store(s, {15, 10}, {30, 20}, 30, 20);

    // The offsets of nested spaces add up: 10 for the child and 10 + 10 for the grandchild, which
    // gives columns 10 and 20.
    const std::map<PixmatFixtureInfo::Key, QPoint> expected{
        {{a, elementsOf(a)[0]}, {0, 0}}, {{b, elementsOf(b)[0]}, {10, 0}}, {{c, elementsOf(c)[0]}, {20, 0}}};
    EXPECT_EQ(cells(pixelMap(s, db)), expected);
}

// A cell owns its lower edge and not its upper one: in four columns 3.999 is still inside and 4 is
// out. The case at -0.5 catches rounding towards zero, which would place it in column 0.
TEST_F(FixtureSamplersTest, CellsAtTheGridEdgeAreOutside)
{
    const ObjectId single = model({{0, 0}});
    const ObjectId s = sampler(1);
    const ObjectId top = space(None, {}, s);
    struct Case
    {
        QPointF at;
        bool inside;
    } cases[] = {{{0, 0}, true}, {{3.999, 1.999}, true}, {{4, 0}, false}, {{0, 2}, false}, {{-0.5, 0}, false}};
    std::vector<ObjectId> fixtures;
    for (const Case &c : cases) {
        fixtures.push_back(fixture(single));
        instance(fixtures.back(), top, c.at, 1);
    }
    index();
    // Four columns and two rows of unit cells from (0, 0); a unit-pitch
    // element sits at its instance's position.
    store(s, {2, 1}, {4, 2}, 4, 2);
    // One map holds all the fixtures at once, so each case is looked up by its own fixture and
    // element.
    const PixelMap map = pixelMap(s, db);
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const bool found = map.count({fixtures[i], elementsOf(fixtures[i])[0]}) != 0;
        EXPECT_EQ(found, cases[i].inside) << cases[i].at.x() << "," << cases[i].at.y();
    }
}

// A grid whose edge was dragged across the opposite one keeps its negative
// size: its cells count from the moved edge. A flat grid has none.
TEST_F(FixtureSamplersTest, AGridTurnedInsideOutSamplesMirroredAndAFlatOneNothing)
{
    const ObjectId s = sampler(1);
    const ObjectId top = space(None, {}, s);
    const ObjectId f = fixture(model({{0, 0}}));
    instance(f, top, {0.5, 0.5}, 1);
    index();
    const PixmatFixtureInfo::Key key{f, elementsOf(f)[0]};
    struct Case
    {
        QSizeF size;
        std::map<PixmatFixtureInfo::Key, QPoint> expected;
    } cases[] = {
        {{4, 2}, {{key, {0, 0}}}},
        // (0.5 - 2 - 2) / -1 and (0.5 - 1 - 1) / -1.
        {{-4, 2}, {{key, {3, 0}}}},
        {{4, -2}, {{key, {0, 1}}}},
        {{-4, -2}, {{key, {3, 1}}}},
        {{0, 2}, {}},
        {{4, 0}, {}},
        {{std::nan(""), 2}, {}},
    };
    // Only the stored size changes between the cases, and pixelMap() follows it without a new
    // index(). The last three sizes give no usable cell width or height and must yield an empty
    // map instead of a division by zero or a cell made from NaN.
    for (const Case &c : cases) {
        store(s, {2, 1}, c.size, 4, 2);
        EXPECT_EQ(cells(pixelMap(s, db)), c.expected) << c.size.width() << " x " << c.size.height();
    }
}

TEST_F(FixtureSamplersTest, UpdateWritesAChangedMapOnceAndCollectsItsUsers)
{
    const ObjectId s = sampler(3);
    const ObjectId top = space(None, {}, s);
    const ObjectId f = fixture(model({{0, 0}, {1, 0}}));
    instance(f, top, {100, 50});
    // Names the sampler as the target of a timeline element, so the update has a user to report.
    useInTimeline(FixOrGroupKey(4, quint16(s)), 100, 300);
    index();

    const Collector first = update(s);
    ASSERT_EQ(first.count(0), 1u);
    // The first update fills an empty matrix, so the start and end of the element that uses it are
    // collected, under timeline 0.
    EXPECT_EQ(first.at(0), (std::set<quint32>{TimelineChangeSet::timeKey(100, false),
                                               TimelineChangeSet::timeKey(300, false)}));
    const auto matrix = Archive::getObject<PixelMatrix>(s, db);
    // QSize is width first, so the grid fitted as one row and two columns reads (2, 1) here.
    EXPECT_EQ(matrix->size(), QSize(2, 1));
    ASSERT_EQ(matrix->placements().size(), 2u);
    EXPECT_EQ(matrix->placements().begin()->second.position, QPoint(0, 0));

    // The same map again: no copy is taken and nothing is collected.
    const Archive::ObjectBase *before = matrix.get();
    Collector second;
    committed([&] {
        updatePixelMatrix(s, second, db);
        // Compared inside the transaction, right after the update, where an edited copy would show
        // up as a different object.
        EXPECT_EQ(Archive::getLatestObject<PixelMatrix>(s, db).get(), before);
    });
    EXPECT_TRUE(second.empty());

    // A stored geometry that no longer covers the fixture empties the matrix.
    store(s, {500, 500}, {10, 10}, 1, 1);
    // The matrix loses its placements but still takes on the stored resolution, so its size is 1
    // by 1 and not the earlier 2 by 1.
    update(s);
    EXPECT_TRUE(Archive::getObject<PixelMatrix>(s, db)->placements().empty());
    EXPECT_EQ(Archive::getObject<PixelMatrix>(s, db)->size(), QSize(1, 1));
}

TEST_F(FixtureSamplersTest, DamagedSpacesEndTheirWalks)
{
    // Each walk here starts from data that would loop for ever or lead to a sampler that does not
    // exist. The calls must return, and fall back where there is nothing to work with.
    const ObjectId single = model({{0, 0}});
    // Spaces 0 and 1 are each other's parent; space 2 names sampler 300.
    const ObjectId a = space(1, {}, sampler(8), 0, 0);
    const ObjectId b = space(0, {}, None, 0, 1);
    const ObjectId big = space(None, {}, 300, 0, 2);
    instance(fixture(single), a, {0, 0}, 1);
    instance(fixture(single), b, {0, 0}, 1);
    instance(fixture(single), big, {0, 0}, 1);
    index();

    // Both spaces are counted once; a walk without a record of visited spaces would go round
    // between them.
    EXPECT_EQ(spacesWithAncestors(a, db).count(), 2u);
    const Default cyclic = computeDefault(8, db);
    EXPECT_EQ(cyclic.resolution, (Resolution{1, 1}));
    // The two instances share one position and so one cell. The map is keyed by element, not by
    // cell, and keeps both.
    EXPECT_EQ(pixelMap(8, db).size(), 2u);

    // No sampler has this id, so the default is the fallback resolution although an instance lies
    // in the space.
    EXPECT_EQ(computeDefault(300, db).resolution, (Resolution{32, 32}));
    EXPECT_TRUE(pixelMap(300, db).empty());
    EXPECT_EQ(defaultResolution(300, db), (Resolution{32, 32}));
    Collector collector;
    committed([&] {
        updateSpace(big, collector, db);
        updateSpaceAndAncestors(a, collector, db);
        updatePixelMatrix(4000, collector, db);
    });
    // No timeline uses these samplers, so nothing may be collected, even where an update did find
    // something to place.
    EXPECT_TRUE(collector.empty());
    // Forgetting has to accept an id that names no sampler.
    forgetDefault(300);
}

// Samplers 1 and 2 sit on nested spaces and sampler 3 on a separate one, so an update that starts
// from an instance can be seen to climb upwards and to go no further.
TEST_F(FixtureSamplersTest, UpdateVariantsReachTheSamplersAboveAnInstance)
{
    const ObjectId single = model({{0, 0}});
    const ObjectId outer = space(None, {}, sampler(1));
    const ObjectId inner = space(outer, {}, sampler(2));
    const ObjectId other = space(None, {}, sampler(3));
    const ObjectId placed = instance(fixture(single), inner, {0, 0});
    instance(fixture(single), other, {0, 0});
    index();

    Collector collector;
    committed([&] { updateInstanceSpaces(placed, collector, db); });
    EXPECT_EQ(Archive::getObject<PixelMatrix>(1, db)->placements().size(), 1u);
    EXPECT_EQ(Archive::getObject<PixelMatrix>(2, db)->placements().size(), 1u);
    // Sampler 3 has an instance waiting to be placed, so its empty matrix shows that the update
    // did not reach it. Only updateAll fills it.
    EXPECT_TRUE(Archive::getObject<PixelMatrix>(3, db)->placements().empty());

    committed([&] { updateAll(db); });
    EXPECT_EQ(Archive::getObject<PixelMatrix>(3, db)->placements().size(), 1u);
}

// The defaults are kept per sampler id: a project opened after another, or a
// change that went past the updates, must not find the earlier fit.
TEST_F(FixtureSamplersTest, RebuildingTheIndexDropsEveryEarlierFitAndFitsTheProjectsSamplers)
{
    const ObjectId s = sampler(3);
    const ObjectId top = space(None, {}, s);
    const ObjectId placed = instance(fixture(model({{0, 0}, {1, 0}})), top, {100, 50});
    index();
    // This first call also puts the fit into the cache, which the steps below depend on.
    EXPECT_EQ(FixtureSamplers::defaultGeometry(s, db).centre, QPointF(100, 50));

    // The instance is moved by a plain edit, without any of the update functions, so nothing tells
    // the cache that its fit is out of date.
    committed([&] { Archive::editObject<FixtureInstance>(placed, db)->location.position = QPointF(300, 70); });
    EXPECT_EQ(FixtureSamplers::defaultGeometry(s, db).centre, QPointF(100, 50)) << "cached";

    FixtureSamplers::rebuildFixtureSamplerIndex(db);
    EXPECT_EQ(FixtureSamplers::defaultGeometry(s, db).centre, QPointF(300, 70));
    // The cached fit and a freshly computed one have to agree after the rebuild. geometry()
    // follows as well, since this sampler has no grid stored.
    EXPECT_EQ(FixtureSamplers::defaultGeometry(s, db), computeDefault(s, db).geometry);
    EXPECT_EQ(geometry(s, db).centre, QPointF(300, 70));
}

} // namespace FixtureSamplersTests
