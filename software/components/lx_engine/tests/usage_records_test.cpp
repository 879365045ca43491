#include "usage_test_support.h"

#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/transponders.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace UsageTestSupport {
namespace {

using UsageRecords = UsageDatabase;

TEST_F(UsageRecords, ArrayThirtySevenIsTransientWithRoomForEveryKind)
{
    const Archive::ArrayDefinition *row = nullptr;
    for (const auto &definition : ArchiveArrayTable) {
        if (definition.arrayId == UsageArray)
            row = &definition;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name, "usage_tracker");
    EXPECT_EQ(row->mask, 0xBFFFFFFFu);
    EXPECT_EQ(row->capacity, 35);
}

TEST_F(UsageRecords, EachClassSitsAtItsKindAndTheGapsHoldNone)
{
    std::vector<ObjectId> kinds;
    forEachRecordClass([&](const auto &prototype) {
        using R = std::decay_t<decltype(prototype)>;
        kinds.push_back(R::Kind);
        const auto record = committedUsageRecord<R>(db);
        ASSERT_TRUE(record) << R::Kind;
        EXPECT_EQ(record->objectId(), R::Kind);
        EXPECT_EQ(record->typeCode(), 52u);
    });
    EXPECT_THAT(kinds, ElementsAre(0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 22, 23, 24, 25, 26,
                                   28, 29, 30, 31, 32));
    EXPECT_EQ(Archive::arrayObjectCount(UsageArray, db), 28u);
    for (ObjectId gap : {7u, 17u, 18u, 21u, 27u}) {
        EXPECT_FALSE(Archive::getObject(UsageArray, gap, db)) << gap;
        forEachRecordClass([&](const auto &prototype) {
            using R = std::decay_t<decltype(prototype)>;
            EXPECT_FALSE(Archive::ConstObjectPtr<R>(Archive::getObject(UsageArray, gap, db)));
        });
    }
    // A record class asked for at another kind's id gives nothing.
    EXPECT_FALSE(Archive::ConstObjectPtr<SpaceUsage>(Archive::getObject(UsageArray, TagUsage::Kind, db)));
}

TEST_F(UsageRecords, EnsureAddsAMissingRecordAndKeepsAnExistingOne)
{
    addGuiFeatureUse(5, db);
    const auto before = committedUsageRecord<GuiFeatureUsage>(db);
    committed([&] { ensureUsageRecord<GuiFeatureUsage>(UsageArray, GuiFeatureUsage::Kind, db); });
    const auto after = committedUsageRecord<GuiFeatureUsage>(db);
    EXPECT_EQ(after.get(), before.get());
    EXPECT_EQ(after->usedFeatures.at(5), 1);

    committed([&] {
        Archive::removeObject(UsageArray, Archive::getObject(UsageArray, MediaClipUsage::Kind, db), db);
    });
    ASSERT_FALSE(committedUsageRecord<MediaClipUsage>(db));
    committed([&] { ensureUsageRecord<MediaClipUsage>(UsageArray, MediaClipUsage::Kind, db); });
    const auto fresh = committedUsageRecord<MediaClipUsage>(db);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->objectId(), MediaClipUsage::Kind);
    EXPECT_EQ(fresh->nextNumber, 1);
    EXPECT_EQ(Archive::arrayObjectCount(UsageArray, db), 28u);
}

TEST_F(UsageRecords, EditingNeedsATransactionOutsideChangeCallbacks)
{
    EXPECT_EQ(errorCodeOf([&] { editUsageRecord<SpaceUsage>(SpaceUsage::Kind, db); }), 14);
    EXPECT_EQ(Archive::errorText(14), "Edit transaction not started");

    Archive::ArrayTransponder transponder(Space::ARRAY_ID, db);
    int32_t insideCallback = -1;
    transponder.callback = [&](const Archive::ArrayChangeSignal &) {
        insideCallback = errorCodeOf([&] { editUsageRecord<SpaceUsage>(SpaceUsage::Kind, db); });
    };
    add(Space::ARRAY_ID, new Space);
    EXPECT_EQ(insideCallback, 15);

    // Asked for at another class's kind: nothing, and that record stays
    // out of the transaction.
    Archive::EditTransaction edit(db);
    EXPECT_FALSE(editUsageRecord<SpaceUsage>(TagUsage::Kind, db));
    EXPECT_EQ(Archive::Database::find(db).pendingEdits()->count({UsageArray, TagUsage::Kind}), 0u);
}

TEST_F(UsageRecords, AnEditedCloneLeavesTheCommittedRecordUntilCommit)
{
    const std::string untouched = dump(false);
    const auto committedBefore = committedUsageRecord<TagUsage>(db);
    {
        Archive::EditTransaction edit(db);
        auto record = editUsageRecord<TagUsage>(TagUsage::Kind, db);
        ASSERT_TRUE(record);
        EXPECT_NE(record.get(), committedBefore.get());
        record->scenesWithTag[3].setBit(7, true);
        record->tagNumbersBySet.try_emplace(4).first->second.take(9, true);
        record->tagOfWeekday[2] = 12;
        EXPECT_EQ(dump(false), untouched);
        EXPECT_NE(dump(true), untouched);
        EXPECT_TRUE(committedBefore->scenesWithTag.empty());
        edit.abandon();
    }
    EXPECT_EQ(dump(false), untouched);

    committed([&] { editUsageRecord<TagUsage>(TagUsage::Kind, db)->scenesWithTag[3].setBit(7, true); });
    EXPECT_TRUE(committedUsageRecord<TagUsage>(db)->scenesWithTag.at(3).testBit(7));
    // The pointer taken before the commit still holds the old record.
    EXPECT_TRUE(committedBefore->scenesWithTag.empty());
}

TEST_F(UsageRecords, FreshRecordsHoldTheirDocumentedDefaults)
{
    const auto tags = committedUsageRecord<TagUsage>(db);
    EXPECT_THAT(tags->tagOfWeekday, ElementsAre(0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(committedUsageRecord<ControllerUsage>(db)->hostControllers.size(), 40u);
    const auto functions = committedUsageRecord<FunctionUsage>(db);
    EXPECT_EQ(functions->freeFunctionIds.size(), 64u);
    EXPECT_EQ(functions->freeFunctionIds.count(), 32u);
    EXPECT_EQ(functions->freeFunctionIds.find_first(), 32u);
    EXPECT_EQ(committedUsageRecord<MediaClipUsage>(db)->nextNumber, 1);
    EXPECT_EQ(committedUsageRecord<SpaceUsage>(db)->userNumbers.capacity(), 65536u);
}

TEST(UsageNumberPools, EachPoolHandsOutItsWholeRangeAndThenNothing)
{
    struct Case
    {
        quint32 size;
        quint32 last;
    };
    for (const Case &c : {Case{IoMInstancePoolSize, 256}, Case{DefaultPoolSize, 65535}, Case{PixturePoolSize, 512000}}) {
        PoolsByOwner pools;
        FreeUserNumbers &pool = poolOf(pools, 3, c.size);
        EXPECT_EQ(&poolOf(pools, 3, 7), &pool) << "an existing pool is not replaced";
        quint32 first = pool.allocate();
        quint32 last = first;
        quint32 handedOut = 1;
        for (quint32 n = pool.allocate(); n != 0; n = pool.allocate()) {
            last = n;
            ++handedOut;
        }
        EXPECT_EQ(first, 1u);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(handedOut, c.last);
    }
}

TEST(UsageUserNumberIndex, IsUniqueOnBothFieldsAndWrapsInNumberOrder)
{
    UserNumberIndex index;
    EXPECT_EQ(index.next(None), None);
    EXPECT_EQ(index.previous(None), None);
    EXPECT_TRUE(index.insert(10, 5));
    EXPECT_TRUE(index.insert(11, 2));
    EXPECT_TRUE(index.insert(12, 9));
    EXPECT_FALSE(index.insert(10, 7)) << "ObjectId present";
    EXPECT_FALSE(index.insert(13, 2)) << "number present";
    EXPECT_EQ(index.size(), 3u);

    struct Step
    {
        ObjectId from;
        ObjectId next;
        ObjectId previous;
    };
    for (const Step &s : {Step{11, 10, 12}, Step{10, 12, 11}, Step{12, 11, 10}, Step{None, 11, 12}, Step{99, None, None}}) {
        EXPECT_EQ(index.next(s.from), s.next) << s.from;
        EXPECT_EQ(index.previous(s.from), s.previous) << s.from;
    }
    EXPECT_TRUE(index.eraseObject(11));
    EXPECT_EQ(index.next(None), 10u);
    EXPECT_TRUE(index.insert(13, 2)) << "the number is free again";
}

TEST(UsageReferenceMap, DropsAKeyWhoseSetEmptiesAndKeepsEachReferrerOnce)
{
    ReferenceMap map;
    map.add(7, 18, 3);
    map.add(7, 18, 3);
    map.add(7, 5, 1);
    EXPECT_THAT(map.referrers(7, 18), ElementsAre(3u));
    EXPECT_TRUE(map.isReferenced(7));
    map.remove(7, 18, 3);
    EXPECT_EQ(map.entries().count({7, 18}), 0u);
    map.remove(7, 18, 3);
    map.remove(8, 2, 2);
    EXPECT_EQ(map.entries().size(), 1u);
    map.remove(7, 5, 1);
    EXPECT_TRUE(map.entries().empty());
    EXPECT_FALSE(map.isReferenced(7));
    EXPECT_EQ(&map.referrers(1, 1), &map.referrers(2, 2)) << "one shared empty set";

    // Keys order as unsigned numbers: the used id -1 comes last.
    map.add(None, 2, 1);
    map.add(0, 2, 1);
    EXPECT_EQ(map.entries().begin()->first.first, 0u);
}

TEST(UsageReferenceMap, PixtureReferrerIdsClampInUnsignedArithmetic)
{
    struct Case
    {
        quint32 index;
        quint32 container;
        ObjectId id;
    };
    for (const Case &c : {Case{0, 0, 0}, Case{1, 2, 0x102}, Case{0xFFFFFE, 254, 0xFFFFFEFE}, Case{0xFFFFFF, 3, 0xFFFFFF03},
                          Case{0xFFFFFFFF, 3, 0xFFFFFF03}, Case{4, 255, 0x4FF}, Case{4, 1000, 0x4FF},
                          Case{0x1000000, 0xFFFFFFFF, 0xFFFFFFFF}}) {
        EXPECT_EQ(ReferenceMap::pixtureReferrerId(c.index, c.container), c.id) << c.index << ' ' << c.container;
    }
}

UniverseKey usageKey(quint16 kind, quint32 number, quint16 port = 0)
{
    UniverseKey key;
    key.kind = kind;
    key.number = number;
    key.port = port;
    return key;
}

TEST(UsageUniverseKeyOrder, FollowsTheKindThenTheFieldsTheKindUses)
{
    struct Case
    {
        UniverseKey a;
        UniverseKey b;
        bool less;
    };
    const Case cases[] = {
        {usageKey(4, 900), usageKey(8, 1), true},             // kind first, whatever the numbers
        {usageKey(8, 1), usageKey(4, 900), false},
        {usageKey(8, 10, 1), usageKey(8, 10, 2), true},       // equal supply: the port decides
        {usageKey(8, 9, 5), usageKey(8, 10, 1), true},
        {usageKey(128, 10, 2), usageKey(128, 10, 1), false},
        {usageKey(256, 10, 1), usageKey(256, 10, 2), true},
        {usageKey(64, 5, 1), usageKey(64, 5, 2), false},      // port ignored
        {usageKey(64, 5, 2), usageKey(64, 5, 1), false},
        {usageKey(512, 0x10000, 0), usageKey(512, 0x20000, 0), true}, // whole 32 bits
        {usageKey(1, 0x10001), usageKey(1, 0x00002), true},   // low half only
        {usageKey(16, 0x20001), usageKey(16, 0x10001), false},
        {usageKey(32, 3, 9), usageKey(32, 3, 1), false},
        {usageKey(2, 0xFFFFFFFF), usageKey(2, 0), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UniverseKey::less(c.a, c.b), c.less) << c.a.kind << ' ' << c.a.number << ' ' << c.a.port;
}

TEST(UsageUniverseKeyOrder, UniversesWithoutControllerSortLast)
{
    UniverseUsage usage;
    usage.universeByKey[{None, usageKey(1, 1)}] = 7;
    usage.universeByKey[{3, usageKey(1, 1)}] = 8;
    usage.universeByKey[{0, usageKey(4, 1)}] = 9;
    usage.universeByKey[{3, usageKey(1, 0x10001)}] = 10; // the same key for kind 1: replaces
    std::vector<ObjectId> order;
    for (const auto &entry : usage.universeByKey)
        order.push_back(entry.second);
    EXPECT_THAT(order, ElementsAre(9u, 10u, 7u));
}

TEST(UsageNamedItems, FirstEntryWinsEmptyNamesStayOutRemovalByDevice)
{
    RemoteDeviceUsage usage;
    usage.insertNamedItem('o', "panel", 4, 0);
    usage.insertNamedItem('o', "panel", 5, 1);
    usage.insertNamedItem('o', "", 5, 2);
    usage.insertNamedItem('p', "panel", 5, 3);
    usage.insertNamedItem('o', "door", 4, 9);
    usage.insertNamedItem('o', "hall", 6, 9);
    ASSERT_EQ(usage.namedItems.size(), 4u);
    EXPECT_EQ(usage.namedItems.at({'o', "panel"}), RemoteDeviceUsage::NamedItem(4, 0));

    RemoteDeviceUsage byItem = usage;
    byItem.eraseNamedItems(4, 9);
    EXPECT_EQ(byItem.namedItems.count({'o', "door"}), 0u);
    EXPECT_EQ(byItem.namedItems.count({'o', "panel"}), 1u);
    EXPECT_EQ(byItem.namedItems.count({'o', "hall"}), 1u);

    usage.eraseNamedItems(4, -1);
    EXPECT_EQ(usage.namedItems.size(), 2u);
    EXPECT_EQ(usage.namedItems.count({'p', "panel"}), 1u);
    EXPECT_EQ(usage.namedItems.count({'o', "hall"}), 1u);
}

TEST_F(UsageRecords, NamedItemLookupReadsThePendingView)
{
    const ObjectAddress record{db, UsageArray, RemoteDeviceUsage::Kind};
    Archive::EditTransaction edit(db);
    addRemoteDeviceName(8, 2, 'o', "front", db);
    EXPECT_EQ(namedItem(record, 'o', "front"), RemoteDeviceUsage::NamedItem(8, 2));
    EXPECT_EQ(namedItem(record, 'o', "back"), RemoteDeviceUsage::NamedItem(None, -1));
    EXPECT_EQ(committedUsageRecord<RemoteDeviceUsage>(db)->namedItems.size(), 0u);
    removeNamedItems(record, 8, -1);
    EXPECT_EQ(namedItem(record, 'o', "front"), RemoteDeviceUsage::NamedItem(None, -1));
}

// A committed timeline with one element of the given content.
class UsageTimelineElements : public UsageDatabase
{
protected:
    quint32 addElement(Timeline &timeline, qint32 kind, std::initializer_list<FixOrGroupKey> targets)
    {
        TimelineEl content;
        content.setKind(kind);
        for (const FixOrGroupKey &key : targets)
            content.targets.insert(key);
        if (kind == 100) {
            StaticSceneParameters scene;
            scene.staticSceneId = 4;
            content.parameters.set(scene);
        } else if (kind == 200) {
            MediaParameters media;
            media.mediaClipId = 6;
            content.parameters.set(media);
        }
        TimelineChangeSet changes;
        return timeline.createElement(content, 0, 1000, 0, 0, -1, -1, changes);
    }
    std::map<qint32, qint32> used() const { return latestUsageRecord<GuiFeatureUsage>(db)->usedFeatures; }
};

TEST_F(UsageTimelineElements, RecordingAnElementIndexesItsTargetsObjectsAndFeatures)
{
    Timeline timeline;
    timeline.setObjectId(3);
    timeline.setLength(10000);
    const quint32 media = addElement(timeline, 200, {FixOrGroupKey(5, 0x0102), FixOrGroupKey(5, 0x0102, 1),
                                                     FixOrGroupKey(19, 4), FixOrGroupKey(1, 9)});
    const quint32 scene = addElement(timeline, 100, {FixOrGroupKey(13, 1, 1), FixOrGroupKey(13, 2, 8)});
    const quint32 named = addElement(timeline, 14, {FixOrGroupKey(13, 3, 2)});
    const quint32 other = addElement(timeline, 205, {FixOrGroupKey(19, 4)});

    Archive::EditTransaction edit(db);
    auto usage = editUsageRecord<TimelineUsage>(TimelineUsage::Kind, db);
    for (quint32 element : {media, scene, named, other})
        recordTimelineElement(*usage, timeline, element, db);
    EXPECT_THROW(recordTimelineElement(*usage, timeline, 999, db), std::runtime_error);

    EXPECT_EQ(usage->targetUseCounts.at(3).at(0x0102), 2) << "two kind-5 targets name one id";
    EXPECT_THAT(usage->elementsByTarget.at(FixOrGroupKey(19, 4)).at(3), ElementsAre(media, other));
    EXPECT_THAT(usage->elementsByTarget.at(FixOrGroupKey(1, 9)).at(3), ElementsAre(media));
    EXPECT_THAT(usage->elementsByStaticScene.at(4).at(3), ElementsAre(scene));
    EXPECT_THAT(usage->elementsByMediaClip.at(6).at(3), ElementsAre(media));
    // 32 only for the media content's kind-19 target; 35/25/26 by the kind-13
    // sub-numbers 1, 8 and 2; 38 for content 14, 29 for 205.
    const std::map<qint32, qint32> expected{{25, 3}, {26, 2}, {29, 1}, {32, 1}, {35, 1}, {38, 1}};
    EXPECT_EQ(used(), expected);
}

TEST_F(UsageTimelineElements, TargetFeaturesCountKindNineteenForEveryContent)
{
    TimelineEl content;
    content.setKind(205);
    content.targets = {FixOrGroupKey(19, 1), FixOrGroupKey(13, 1, 7), FixOrGroupKey(13, 2, 0), FixOrGroupKey(5, 1)};
    Archive::EditTransaction edit(db);
    adjustTargetFeatures(&content, true, db);
    const std::map<qint32, qint32> expected{{25, 2}, {26, 1}, {32, 1}, {35, 1}};
    EXPECT_EQ(used(), expected);
    adjustTargetFeatures(nullptr, true, db);
    adjustTargetFeatures(&content, false, db);
    EXPECT_TRUE(used().empty());
}

} // namespace
} // namespace UsageTestSupport
