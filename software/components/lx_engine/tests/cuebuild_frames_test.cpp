#include "lx_engine/programming/build_contributions.h"
#include "lx_engine/programming/build_frame_builders.h"
#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/target_expansion.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "presets_model_element.h"
#include "usage_test_support.h"

#include <gmock/gmock.h>

#include <set>
#include <vector>

using ::testing::ElementsAreArray;
using Archive::ObjectId;

namespace {

struct CuebuildEmitted
{
    int position, count;
    quint16 id;
    int fade, delay;
};

class CuebuildFrames : public UsageTestSupport::UsageDatabase
{
protected:
    // A fixture whose elements all mix colour; answers its element ids.
    std::vector<quint32> addFixture(int elements, quint32 orderNumber = 0xFFFFFFFF, ObjectId *fixtureId = nullptr)
    {
        auto *model = new FixtureModel;
        model->spec.geometry.clear();
        for (int i = 0; i < elements; ++i)
            model->spec.geometry.push_back(qMakePair(elements > 1 ? i * 65536 / (elements - 1) : 0, 0));
        for (int i = 0; i < elements; ++i) {
            FixtureModelElement element = presetsModelElement(FixtureModelElement::ColourMixing, {0, 1, 2, 3});
            element.index = quint16(i);
            element.patchPoints.append(PatchPointData{0, 1});
            model->elements.append(element);
        }
        const ObjectId modelId = add(34, model);
        ObjectId id = Archive::INVALID_OBJECT;
        std::vector<quint32> ids;
        committed([&] {
            auto *fixture = new Fixture;
            Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
            fixture->setFixtureModel(modelId, db);
            fixture->setFixtureLastWord(orderNumber);
            ids.assign(fixture->elementIds().begin(), fixture->elementIds().end());
        });
        if (fixtureId)
            *fixtureId = id;
        return ids;
    }

    ObjectId putSpace(ObjectId pixelMatrix = UsageTestSupport::None)
    {
        const ObjectId id = add(Space::ARRAY_ID, new Space(UsageTestSupport::makeSpace(UsageTestSupport::None,
                                                                                        UsageTestSupport::None, 0,
                                                                                        pixelMatrix)));
        committed([&] {
            UsageTracker::addSpace(UsageTestSupport::makeSpace(id, UsageTestSupport::None, 0, pixelMatrix), db);
        });
        return id;
    }

    void placeFixture(ObjectId fixture, ObjectId space)
    {
        const ObjectId id = add(FixtureInstance::ARRAY_ID, new FixtureInstance);
        committed([&] { UsageTracker::addFixtureInstance(UsageTestSupport::makeInstance(id, fixture, space), db); });
    }

    ObjectId addMatrix(ObjectId fixture, QSize size)
    {
        auto *matrix = new PixelMatrix;
        matrix->setSize(size);
        PixmatFixtureInfo placement;
        placement.fixtureId = fixture;
        placement.elementId = 0xFFFFFFFF;
        matrix->addPlacement(placement, db);
        return add(PixelMatrix::ARRAY_ID, matrix);
    }

    static TimelineFragment fragment(qint32 kind, std::initializer_list<FixOrGroupKey> targets = {})
    {
        TimelineFragment f;
        f.content.setKind(kind);
        f.content.targets = targets;
        f.start = 1000;
        f.end = 5000;
        f.fadeTime = 500;
        f.releaseTime = 300;
        return f;
    }

    std::vector<CuebuildEmitted> groups(const TimelineFragment &element, const TargetExpansion &expansion,
                                        quint32 size, quint32 count)
    {
        std::vector<CuebuildEmitted> out;
        buildGroupTargets(element, BuildSlots(expansion), size, count, db,
                          [&](int i, int n, quint16 id, const FixtureModelElement &, int fade, int delay) {
                              out.push_back({i, n, id, fade, delay});
                          });
        return out;
    }

    static std::set<quint16> targetIds(const LookBuilder &builder)
    {
        std::set<quint16> ids;
        for (const auto &target : builder.targets())
            for (const auto &row : target.second)
                ids.insert(row.second.element.fixelId());
        return ids;
    }
};

TEST_F(CuebuildFrames, GroupPositionsFollowGroupSizeAndCount)
{
    const auto ids = addFixture(8);
    TargetExpansion expansion(db);
    for (quint32 id : ids)
        expansion.addElement(id);
    const TimelineFragment element = fragment(11);
    struct Case
    {
        quint32 size, count;
        std::vector<int> positions;
        int n;
    } cases[] = {
        {2, 0, {0, 0, 1, 1, 2, 2, 3, 3}, 4},
        {2, 2, {0, 0, 1, 1, 0, 0, 1, 1}, 2},
        {0, 1, {0, 1, 2, 3, 4, 5, 6, 7}, 8},
        {3, 0, {0, 0, 0, 1, 1, 1, 2, 2}, 3},
    };
    for (const Case &c : cases) {
        const auto out = groups(element, expansion, c.size, c.count);
        std::vector<int> positions;
        for (const auto &e : out) {
            positions.push_back(e.position);
            EXPECT_EQ(e.count, c.n);
            // Spread "None": every group fades in the element's fade time.
            EXPECT_EQ(e.fade, 50);
            EXPECT_EQ(e.delay, 0);
        }
        EXPECT_THAT(positions, ElementsAreArray(c.positions)) << c.size << "/" << c.count;
        ASSERT_EQ(out.size(), ids.size());
        EXPECT_EQ(out[5].id, ids[5]);
    }
}

TEST_F(CuebuildFrames, MissingTargetsAreSkippedWithoutMovingTheOthers)
{
    const auto ids = addFixture(3);
    TargetExpansion expansion(db);
    expansion.addElement(ids[0]);
    expansion.addElement(1990); // names no fixture element
    expansion.addElement(ids[1]);
    expansion.addElement(ids[2]);
    const auto out = groups(fragment(11), expansion, 1, 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].position, 0);
    EXPECT_EQ(out[1].position, 2);
    EXPECT_EQ(out[2].position, 3);
    EXPECT_EQ(out[2].count, 4);
}

TEST_F(CuebuildFrames, SpaceTargetsGroupByOrderNumberAndUnsetNumbersGoLast)
{
    const ObjectId space = putSpace();
    std::vector<quint32> elements;
    for (quint32 order = 1; order <= 4; ++order) {
        ObjectId f = 0;
        elements.push_back(addFixture(1, order, &f)[0]);
        placeFixture(f, space);
    }
    const TimelineFragment element = fragment(11, {FixOrGroupKey(22, quint16(space))});
    {
        const auto out = groups(element, TargetExpansion(element.content, db), 2, 0);
        ASSERT_EQ(out.size(), 4u);
        const int expected[] = {0, 0, 1, 1};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(out[i].id, elements[i]);
            EXPECT_EQ(out[i].position, expected[i]);
            EXPECT_EQ(out[i].count, 2);
        }
    }
    // A fixture without an order number takes the slot after the last one
    // instead of stretching the slot count to 2^32 - 1.
    ObjectId unset = 0;
    const quint32 unsetElement = addFixture(1, 0xFFFFFFFF, &unset)[0];
    placeFixture(unset, space);
    const TargetExpansion expansion(element.content, db);
    const BuildSlots slotSet(expansion);
    EXPECT_EQ(slotSet.count(), 5u);
    const auto out = groups(element, expansion, 2, 0);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[4].id, unsetElement);
    EXPECT_EQ(out[4].position, 2);
    EXPECT_EQ(out[4].count, 3);
}

TEST_F(CuebuildFrames, GroupPresetWritesEveryTargetUnlessItsSetUpFails)
{
    const auto ids = addFixture(4);
    TargetExpansion expansion(db);
    for (quint32 id : ids)
        expansion.addElement(id);
    TimelineFragment element = fragment(11);
    {
        LookBuilder builder;
        EXPECT_TRUE(buildGroupPreset(element, expansion, 2, 0, builder, db));
        EXPECT_EQ(targetIds(builder), std::set<quint16>(ids.begin(), ids.end()));
    }
    SolidColourParameters damaged = element.content.parameters.get<SolidColourParameters>();
    damaged.shape = 9;
    element.content.parameters.set(damaged);
    LookBuilder builder;
    EXPECT_TRUE(buildGroupPreset(element, expansion, 2, 0, builder, db));
    EXPECT_TRUE(builder.targets().empty());
    EXPECT_FALSE(buildGroupPreset(fragment(4), expansion, 1, 0, builder, db)) << "strobe has its own driver";
}

TEST_F(CuebuildFrames, PixelPresetCoversTheMatrixAndAMissingMatrixWritesNothing)
{
    ObjectId f = 0;
    const auto ids = addFixture(3, 0xFFFFFFFF, &f);
    const ObjectId matrix = addMatrix(f, QSize(3, 1));
    const TimelineFragment element = fragment(201, {FixOrGroupKey(4, quint16(matrix))});
    LookBuilder builder;
    EXPECT_TRUE(buildPixelPreset(element, 1500, matrix, builder, db));
    EXPECT_EQ(targetIds(builder), std::set<quint16>(ids.begin(), ids.end()));
    for (const auto &target : builder.targets())
        for (const auto &row : target.second)
            EXPECT_EQ(LookBuilder::rowOf(row.second.element), 1500);

    LookBuilder none;
    EXPECT_TRUE(buildPixelPreset(element, 1500, 200, none, db));
    EXPECT_TRUE(none.targets().empty());
    EXPECT_FALSE(buildPixelPreset(fragment(11), 1500, matrix, none, db));
}

TEST_F(CuebuildFrames, FrameReferenceElementCarriesSpeedModeLoopAndFrameArray)
{
    struct Case
    {
        qint32 kind;
        quint16 speed;
        quint8 direction;
        quint16 expectedSpeed;
        quint8 lowBits;
    } cases[] = {
        {200, 128, 2, 32896, 0x04},
        {200, 255, 1, 65535, 0x02},
        {200, 0, 0, 0, 0},
        {207, 0, 0, 0x8080, 0},
        {203, 0, 0, 0x8080, 0},
    };
    for (const Case &c : cases) {
        TimelineFragment element = fragment(c.kind);
        element.frameArrayId = 77;
        element.content.valueA = 0x13;
        if (c.kind == 200) {
            MediaParameters block = element.content.parameters.get<MediaParameters>();
            block.valueA = c.speed;
            block.direction = c.direction;
            block.timeFlag = true;
            block.timeMs = 2000;
            element.content.parameters.set(block);
        }
        LookBuilder builder;
        frameReferenceElement(element, builder, 1578, 0x0105);
        ASSERT_EQ(builder.targets().size(), 1u) << c.kind;
        const Lkel &e = builder.targets().begin()->second.begin()->second.element;
        EXPECT_EQ(e.getType(), 11);
        EXPECT_EQ(LookBuilder::rowOf(e), 1578);
        EXPECT_EQ(e.sourceFlags(), 3);
        EXPECT_EQ(e.rawValue(), c.expectedSpeed) << c.kind;
        EXPECT_EQ(e.lowBits(), c.lowBits);
        EXPECT_EQ(e.channel(), 0x05);
        EXPECT_EQ(e.getFirstTime(), 50);
        EXPECT_EQ(e.word(4) >> 16, 77u);
        EXPECT_EQ(builder.targets().begin()->second.begin()->second.duration, 4000);
        if (c.kind == 200) {
            EXPECT_EQ(e.getScaledValue(), 200u);
        }
    }
    LookBuilder builder;
    frameReferenceElement(fragment(204), builder, 1, 1);
    EXPECT_TRUE(builder.targets().empty());
}

TEST_F(CuebuildFrames, StartingElementsDispatchByKind)
{
    ObjectId f = 0;
    const auto ids = addFixture(2, 0xFFFFFFFF, &f);
    const ObjectId matrix = addMatrix(f, QSize(2, 1));
    const FixOrGroupKey fixtureKey(1, quint16(f));
    const FixOrGroupKey entryKey(19, 40);
    struct Case
    {
        qint32 kind;
        std::initializer_list<FixOrGroupKey> targets;
        bool elements, entries;
    } cases[] = {
        {11, {fixtureKey, entryKey}, true, true},
        {7, {fixtureKey, entryKey}, true, false},
        {4, {fixtureKey, entryKey}, true, true},
        {10, {fixtureKey, entryKey}, false, false},
        {14, {fixtureKey, entryKey}, false, false},
        {203, {FixOrGroupKey(4, quint16(matrix)), entryKey}, true, true},
        {11, {entryKey}, false, true},
    };
    for (const Case &c : cases) {
        TimelineFragment element = fragment(c.kind, c.targets);
        if (c.kind == 7) {
            ChaseParameters chase = element.content.parameters.get<ChaseParameters>();
            chase.style = 1;
            chase.colourA = RGBData{255, 0, 0, 255, 128, 0x1F};
            chase.loopTimeMs = 1000;
            chase.timeFlag = true;
            element.content.parameters.set(chase);
        }
        LookBuilder builder;
        TimelineElBuild::buildStart(element, builder, db);
        EXPECT_EQ(!builder.targets().empty(), c.elements) << c.kind;
        Look look;
        builder.build(look, 0);
        EXPECT_EQ(!look.entries().empty(), c.entries) << c.kind;
    }
    (void)ids;
}

TEST_F(CuebuildFrames, EndingElementsAddMasksEntriesAndSceneReleases)
{
    ObjectId f = 0;
    const auto ids = addFixture(2, 0xFFFFFFFF, &f);
    {
        LookBuilder builder;
        TimelineElBuild::buildRelease(fragment(11, {FixOrGroupKey(1, quint16(f)), FixOrGroupKey(19, 40)}), builder, db);
        ASSERT_EQ(builder.masks().size(), 1u);
        EXPECT_EQ(builder.masks().begin()->first, 4094u);
        const bitvector &mask = builder.masks().begin()->second.at(30);
        EXPECT_TRUE(mask.testBit(ids[0]) && mask.testBit(ids[1]));
    }
    {
        // No slot: no mask, but the entry is still released.
        LookBuilder builder;
        TimelineElBuild::buildRelease(fragment(11, {FixOrGroupKey(19, 40)}), builder, db);
        EXPECT_TRUE(builder.masks().empty());
        Look look;
        builder.build(look, 0);
        EXPECT_EQ(look.entries().size(), 1u);
    }
    auto *scene = new StaticScene;
    Lkel value(2, 100);
    value.setFixelId(quint16(ids[1]));
    scene->look.appendElement(value);
    const ObjectId sceneId = add(StaticScene::ARRAY_ID, scene);
    TimelineFragment release = fragment(100, {FixOrGroupKey(5, 7)});
    StaticSceneParameters block;
    block.staticSceneId = qint32(sceneId);
    release.content.parameters.set(block);
    {
        LookBuilder builder;
        TimelineElBuild::buildRelease(release, builder, db);
        ASSERT_EQ(builder.targets().size(), 1u);
        const Lkel &e = builder.targets().begin()->second.begin()->second.element;
        EXPECT_EQ(e.getType(), 1);
        EXPECT_EQ(e.sourceFlags(), 1);
        EXPECT_EQ(LookBuilder::rowOf(e), 1024 - 7);
        EXPECT_EQ(e.fixelId(), ids[1]);
        EXPECT_EQ(e.channel(), 2);
        EXPECT_EQ(e.getFirstTime(), 30);
    }
    release.content.targets = {FixOrGroupKey(4, 7)};
    LookBuilder builder;
    TimelineElBuild::buildRelease(release, builder, db);
    EXPECT_TRUE(builder.targets().empty()) << "the first key is not a static scene";
}

} // namespace
