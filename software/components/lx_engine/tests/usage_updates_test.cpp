/*
 * Exercises the update functions that keep the usage records in step with the project. The tests
 * call them inside a transaction and read the latest view, or commit and read the committed one.
 * Comparing whole dumps shows that a removal undoes its addition and that failed or empty calls
 * leave no trace. Other tests pin down capacities, number ranges, which of two entries for one key
 * wins and how the feature counters handle transactions. The helpers at the top build devices,
 * stations, tags and timeline contents for them.
 */
#include "usage_test_support.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/timeline_el.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/transponders.h"

#include <gmock/gmock.h>

#include <thread>

using ::testing::ElementsAre;

namespace UsageTestSupport {
namespace {

using UsageUpdates = UsageDatabase;

// The letter becomes the key's type byte and the address its variant. Name 0 is filled, as
// serial-3 for id 3, and name 3 is set to an empty string, so that tests can check that empty
// names are not indexed. The last argument is a linked object for 'j' and a station for the other
// letters.
RemoteDevice updatesDevice(ObjectId id, char letter, quint8 address, ObjectId linkOrStation = None)
{
    RDKey key;
    key.type = quint8(letter);
    key.variant = address;
    RemoteDevice device(key);
    device.setObjectId(id);
    device.setNameFor(0, QStringLiteral("serial-%1").arg(id));
    device.setNameFor(3, QString());
    if (letter == 'j')
        device.setLinkedObjectId(linkOrStation);
    else
        device.setStationId(linkOrStation);
    return device;
}

TouchStation updatesTouchStation(ObjectId id, ObjectId space, std::initializer_list<quint32> skinTags)
{
    TouchStation station;
    station.setObjectId(id);
    station.location.spaceId = space;
    for (quint32 tag : skinTags)
        station.taggedSkins[tag] = 1;
    return station;
}

DaysOfWeekTag updatesDaysTag(ObjectId id, quint32 number, QList<int> days)
{
    DaysOfWeekTag tag;
    tag.setObjectId(id);
    tag.id.setNumber(number);
    tag.setDays(days, true);
    return tag;
}

// Kind 100 carries a static scene id and kind 200 a media clip id; for other kinds object is
// ignored and the parameters stay as constructed.
TimelineEl updatesContent(qint32 kind, qint32 object, std::initializer_list<FixOrGroupKey> targets)
{
    TimelineEl content;
    content.setKind(kind);
    content.targets = targets;
    if (kind == 100) {
        StaticSceneParameters scene;
        scene.staticSceneId = object;
        content.parameters.set(scene);
    } else if (kind == 200) {
        MediaParameters media;
        media.mediaClipId = quint32(object);
        content.parameters.set(media);
    }
    return content;
}

struct UsageUpdatePair
{
    const char *name;
    std::function<void(uint32_t)> add;
    std::function<void(uint32_t)> remove;
};

// Each pair, applied and then reversed in one transaction, leaves every record
// as it was, and the add alone changes something.
TEST_F(UsageUpdates, EveryPairAppliedAndReversedLeavesTheRecordsAsTheyWere)
{
    // Some state first, with the keys and grown sets that the pairs below
    // share, so that a reversal must restore what it touched and no more.
    static const TimelineEl media = updatesContent(200, 6, {FixOrGroupKey(19, 1), FixOrGroupKey(13, 1, 3)});
    // These objects are static because the lambdas in the pairs have empty capture lists and could
    // not name ordinary locals.
    static const TimelineEl still = updatesContent(100, 4, {FixOrGroupKey(5, 1)});
    static FixtureModel model;
    model.spec.key = FixtureModelKey(3, 4, 5);
    model.hueTables.append(HueTable());
    model.setObjectId(add(34, new FixtureModel(model)));
    // Feature 5, fixture 40 in space 2 and tag 1 are in use before the pairs touch them, so a
    // removal that erased the entry instead of its own share would show in the dump.
    committed([&] {
        addFixtureInstance(makeInstance(1, 40, 2), db);
        addSpace(makeSpace(2, None), db);
        addSpace(makeSpace(3, 2), db);
        addScene(makeScene(9, 2, {1, 3, 4}), db);
        addScene(makeScene(8, 4), db);
        addStation(updatesTouchStation(9, 2, {1, 2}), db);
        addUniverse(makeUniverse(1, 3, 4, 7), db);
        addReference(5, 7, 18, 1, db);
        addGuiFeatureUse(5, db);
        addEventToTags(bitsOf({1}), 30, db);
        addSceneEventUse(30, 9, db);
        OccupancyTagSet occupancy;
        occupancy.setObjectId(3);
        occupancy.id.setNumber(7);
        addTagSet(occupancy, db);
        // No old content means that the element is new. Element 1 of timeline 3 then uses the same
        // media clip as the element pairs for timeline 2 below.
        updateTimelineElementUse(3, 1, nullptr, &media, db);
    });

    static const Space child = makeSpace(4, 2, 0, 11);
    static const Scene scene = makeScene(6, 2, {1, 3});
    static const DaysOfWeekTag days = updatesDaysTag(9, 4, {1, 3});
    static const OccupancyTagSet tagSet = [] {
        OccupancyTagSet set;
        set.setObjectId(2);
        set.id.setNumber(6);
        return set;
    }();
    static const TouchStation station = updatesTouchStation(7, 2, {1, 2});

    // The pair that adds a reference twice and removes it once shows that references form a set,
    // unlike used features, which are counted. Universes get a pair for each of several kinds
    // because kinds differ in the maps they enter; kind 8, for one, goes into the power supply
    // record's key map.
    const std::vector<UsageUpdatePair> pairs = {
        {"reference", [](uint32_t d) { addReference(34, 12, 2, 5, d); },
         [](uint32_t d) { removeReference(34, 12, 2, 5, d); }},
        {"reference twice, removed once", [](uint32_t d) { addReference(41, 2, 16, 5, d); addReference(41, 2, 16, 5, d); },
         [](uint32_t d) { removeReference(41, 2, 16, 5, d); }},
        {"feature use", [](uint32_t d) { addGuiFeatureUse(5, d); }, [](uint32_t d) { removeGuiFeatureUse(5, d); }},
        {"offered feature", [](uint32_t d) { addOfferedFeature(9, d); }, [](uint32_t d) { removeOfferedFeature(9, d); }},
        {"fixture instance", [](uint32_t d) { addFixtureInstance(makeInstance(8, 40, 2), d); },
         [](uint32_t d) { removeFixtureInstance(makeInstance(8, 40, 2), d); }},
        {"space entry", [](uint32_t d) { addSpaceEntry(makeInstance(9, 41, 2), d); },
         [](uint32_t d) { removeSpaceEntry(makeInstance(9, 41, 2), d); }},
        {"fixture model", [](uint32_t d) { addFixtureModel(model, d); },
         [](uint32_t d) { removeFixtureModel(model.spec.key.word(), d); }},
        {"group key", [](uint32_t d) { addGroupKey(77, 3, d); }, [](uint32_t d) { removeGroupKey(77, d); }},
        {"space", [](uint32_t d) { addSpace(child, d); }, [](uint32_t d) { removeSpace(child, d); }},
        {"space member move", [](uint32_t d) { moveSpaceMember(48, 9, 2, 4, d); },
         [](uint32_t d) { moveSpaceMember(48, 9, 4, 2, d); }},
        {"scene", [](uint32_t d) { addScene(scene, d); }, [](uint32_t d) { removeScene(scene, d); }},
        {"scene tags", [](uint32_t d) { addSceneToTags(bitsOf({3, 4}), 5, d); },
         [](uint32_t d) { removeSceneFromTags(bitsOf({3, 4}), 5, d); }},
        {"scene timeline", [](uint32_t d) { addSceneTimeline(8, 5, d); }, [](uint32_t d) { removeSceneTimeline(8, d); }},
        {"station", [](uint32_t d) { addStation(station, d); }, [](uint32_t d) { removeStation(station, d); }},
        {"skin tags", [](uint32_t d) { addSkinTags(7, {1}, d); }, [](uint32_t d) { removeSkinTags(7, {1}, d); }},
        {"tag set", [](uint32_t d) { addTagSet(tagSet, d); }, [](uint32_t d) { removeTagSet(tagSet, d); }},
        {"event tags", [](uint32_t d) { addEventToTags(bitsOf({1}), 20, d); },
         [](uint32_t d) { removeEventFromTags(bitsOf({1}), 20, d); }},
        {"scene event", [](uint32_t d) { addSceneEventUse(21, 9, d); },
         [](uint32_t d) { removeSceneEventUse(21, 9, d); }},
        {"universe kind 4", [](uint32_t d) { addUniverse(makeUniverse(2, 3, 4, 8), d); },
         [](uint32_t d) { removeUniverse(makeUniverse(2, 3, 4, 8), d); }},
        {"universe kind 8", [](uint32_t d) { addUniverse(makeUniverse(3, 3, 8, 2, 1), d); },
         [](uint32_t d) { removeUniverse(makeUniverse(3, 3, 8, 2, 1), d); }},
        {"universe kind 32", [](uint32_t d) { addUniverse(makeUniverse(4, 3, 32, 1), d); },
         [](uint32_t d) { removeUniverse(makeUniverse(4, 3, 32, 1), d); }},
        {"universe kind 64", [](uint32_t d) { addUniverse(makeUniverse(5, 3, 64, 900), d); },
         [](uint32_t d) { removeUniverse(makeUniverse(5, 3, 64, 900), d); }},
        {"universe kind 512", [](uint32_t d) { addUniverse(makeUniverse(6, 3, 512, 14), d); },
         [](uint32_t d) { removeUniverse(makeUniverse(6, 3, 512, 14), d); }},
        {"universe kind 128", [](uint32_t d) { addUniverse(makeUniverse(7, None, 128, 1, 2), d); },
         [](uint32_t d) { removeUniverse(makeUniverse(7, None, 128, 1, 2), d); }},
        {"supply identity", [](uint32_t d) { setKinetPowerSupplyIdentity(0xABCD, 4, true, d); },
         [](uint32_t d) { setKinetPowerSupplyIdentity(0xABCD, 4, false, d); }},
        {"remote device e", [](uint32_t d) { addRemoteDevice(updatesDevice(3, 'e', 1), d); },
         [](uint32_t d) { removeRemoteDevice(updatesDevice(3, 'e', 1), d); }},
        {"remote device j", [](uint32_t d) { addRemoteDevice(updatesDevice(4, 'j', 2, 0), d); },
         [](uint32_t d) { removeRemoteDevice(updatesDevice(4, 'j', 2, 0), d); }},
        {"remote device o", [](uint32_t d) { addRemoteDevice(updatesDevice(5, 'o', 3, 7), d); },
         [](uint32_t d) { removeRemoteDevice(updatesDevice(5, 'o', 3, 7), d); }},
        {"remote device name", [](uint32_t d) { addRemoteDeviceName(6, 1, 'i', "lobby", d); },
         [](uint32_t d) { removeRemoteDeviceNames(6, 1, d); }},
        {"background owner", [](uint32_t d) { addBackgroundElementOwner(3, 23, 1, d); },
         [](uint32_t d) { removeBackgroundElementOwner(3, d); }},
        {"timeline target", [](uint32_t d) { updateTimelineTarget(FixOrGroupKey(5, 0x0203), 2, 4, true, d); },
         [](uint32_t d) { updateTimelineTarget(FixOrGroupKey(5, 0x0203), 2, 4, false, d); }},
        {"timeline element", [](uint32_t d) { updateTimelineElementUse(2, 4, nullptr, &media, d); },
         [](uint32_t d) { updateTimelineElementUse(2, 4, &media, nullptr, d); }},
        {"timeline element change", [](uint32_t d) { updateTimelineElementUse(2, 4, &still, &media, d); },
         [](uint32_t d) { updateTimelineElementUse(2, 4, &media, &still, d); }},
    };
    for (const UsageUpdatePair &pair : pairs) {
        // Not committed, so the next pair starts again from the state stored above.
        Archive::EditTransaction edit(db);
        // This pair replaces one content by another, so the first must already be recorded before
        // the reference dump is taken.
        if (std::string(pair.name) == "timeline element change")
            updateTimelineElementUse(2, 4, nullptr, &still, db);
        const std::string before = dump();
        pair.add(db);
        // Guards the comparison after it: an add without effect would make the reversal pass for
        // no reason.
        EXPECT_NE(dump(), before) << pair.name << ": the add changed nothing";
        pair.remove(db);
        EXPECT_EQ(dump(), before) << pair.name;
    }

    // The tag pair is not symmetric: removal leaves the skin-tag entry and
    // sets the weekdays of the committed tag to -1.
    Archive::EditTransaction edit(db);
    const std::string before = dump();
    addTag(days, 2, db);
    EXPECT_EQ(latestUsageRecord<TagUsage>(db)->tagOfWeekday[1], 9);
    removeTag(days, db);
    const auto tags = latestUsageRecord<TagUsage>(db);
    // Three of the tag's entries go and its number 4 is free again, but the station entry must
    // still be there.
    EXPECT_EQ(tags->setOfTag.count(9), 0u);
    EXPECT_EQ(tags->scenesWithTag.count(9), 0u);
    EXPECT_EQ(tags->eventsForTagLookup.count(9), 0u);
    EXPECT_EQ(tags->stationsWithSkinTag.count(9), 1u);
    EXPECT_EQ(tags->tagNumbersBySet.at(2).isFree(4), true);
}

TEST_F(UsageUpdates, UndoOfACommittedEditRestoresEveryRecord)
{
    const std::string before = dump(false);
    // Recording brackets the commit: started before it and stopped after it, which yields the data
    // to undo it.
    Archive::startRecordingEdits(db);
    committed([&] {
        addFixtureInstance(makeInstance(1, 40, 2), db);
        addUniverse(makeUniverse(1, 3, 1, 7), db);
        addRemoteDevice(updatesDevice(2, 'j', 1, 5), db);
    });
    const Archive::EditUndoData undo = Archive::stopRecordingEdits(db);
    ASSERT_NE(dump(false), before);
    committed([&] { Archive::applyEditUndoData(undo, db); });
    EXPECT_EQ(dump(false), before);
}

// Writes twice under the same key and checks which value is left. The first stays for group keys,
// timeline scenes, devices of a station, supply identities and background owners; the last wins
// for device addresses, links, universe keys, sampler spaces and library functions. A caller that
// changes the first sort has to remove the old entry before adding the new one.
TEST_F(UsageUpdates, FirstEntryOrOverwritePerMap)
{
    committed([&] {
        addGroupKey(5, 1, db);
        addGroupKey(5, 2, db);
        addSceneTimeline(3, 1, db);
        addSceneTimeline(3, 2, db);
        // Both devices share station 9 and address ('o', 1), so this one pair of calls shows both
        // behaviours: the station keeps device 1 while the address moves to device 2.
        addRemoteDevice(updatesDevice(1, 'o', 1, 9), db);
        addRemoteDevice(updatesDevice(2, 'o', 1, 9), db);
        setKinetPowerSupplyIdentity(77, 1, true, db);
        setKinetPowerSupplyIdentity(77, 2, true, db);
        addBackgroundElementOwner(4, 23, 1, db);
        addBackgroundElementOwner(4, 23, 2, db);
        addRemoteDevice(updatesDevice(3, 'j', 2, 0), db);
        addRemoteDevice(updatesDevice(4, 'j', 3, 0), db);
        // Without a controller the universe is still found by its key, but it enters no
        // controller's list, as the empty result for None below confirms.
        addUniverse(makeUniverse(1, None, 1, 3), db);
        addUniverse(makeUniverse(2, None, 1, 3), db);
        setSamplerSpace(6, 1, db);
        setSamplerSpace(6, 2, db);
        setSamplerSpace(None, 2, db);
        setLibraryFunction(3, 40, db);
        setLibraryFunction(3, 41, db);
    });
    EXPECT_EQ(groupForKey(5, db), 1u);
    EXPECT_EQ(sceneOfTimeline(3, db), 1u);
    EXPECT_EQ(remoteDeviceFor(9, db), 1u);                             // first device of a station stays
    EXPECT_TRUE(isRemoteDeviceAddressUsed({'o', 1}, db));
    EXPECT_EQ(committedUsageRecord<RemoteDeviceUsage>(db)->deviceByAddress.at({'o', 1}), 2u); // overwritten
    EXPECT_EQ(committedUsageRecord<KinetPowerSupplyUsage>(db)->supplyByIdentity.at(77), 1u);
    EXPECT_EQ(ownerOfBackgroundElement(4, db).objectId, 1u);
    EXPECT_EQ(deviceOfLink(0, db), std::make_pair(20u, 4u));           // overwritten
    EXPECT_EQ(universeForKey(None, makeUniverse(0, None, 1, 3).key(), db), 2u);
    EXPECT_TRUE(universesOfController(None, db).empty());
    EXPECT_EQ(spaceOfFixtureSampler(6, db), 2u);
    EXPECT_EQ(functionByLibraryIndex(db).at(3), 41u);
}

// Everything but the four feature operations needs the caller's transaction.
TEST_F(UsageUpdates, WithoutATransactionOperationsFailWithCodeFourteenAndChangeNothing)
{
    const std::string before = dump(false);
    static const TimelineEl content = updatesContent(100, 4, {FixOrGroupKey(5, 1)});
    const std::vector<std::pair<const char *, std::function<void()>>> operations = {
        {"addReference", [&] { addReference(5, 1, 18, 2, db); }},
        {"addFixtureInstance", [&] { addFixtureInstance(makeInstance(1, 2, 3), db); }},
        {"addSpace", [&] { addSpace(makeSpace(1, None), db); }},
        {"addScene", [&] { addScene(makeScene(1, 1), db); }},
        {"addUniverse", [&] { addUniverse(makeUniverse(1, 1, 4, 1), db); }},
        {"addGroupKey", [&] { addGroupKey(1, 1, db); }},
        {"takeFunctionId", [&] { takeFunctionId(db); }},
        {"nextMediaClipNumber", [&] { nextMediaClipNumber(db); }},
        {"addRemoteDeviceName", [&] { addRemoteDeviceName(1, 1, 'o', "x", db); }},
        {"setDayOfWeekTag", [&] { setDayOfWeekTag(1, 2, db); }},
        {"updateTimelineTarget", [&] { updateTimelineTarget(FixOrGroupKey(5, 1), 1, 1, true, db); }},
        {"updateTimelineElementUse", [&] { updateTimelineElementUse(1, 1, nullptr, &content, db); }},
        {"invalidatePatchTotal", [&] { invalidatePatchTotal(1, db); }},
    };
    for (const auto &operation : operations)
        EXPECT_EQ(errorCodeOf(operation.second), 14) << operation.first;
    // The failures must leave nothing half done, so the committed view has to match the dump from
    // the start.
    EXPECT_EQ(dump(false), before);
    // Nothing to route: no record is opened, so no transaction is needed.
    EXPECT_EQ(errorCodeOf([&] { addReference(7, 3, 18, 2, db); }), -1);
    EXPECT_EQ(errorCodeOf([&] { addReference(34, None, 2, 5, db); }), -1);
}

TEST_F(UsageUpdates, ReferencesOfUntrackedKindsOrNoObjectOpenNoRecord)
{
    Archive::EditTransaction edit(db);
    addReference(34, None, 2, 5, db);
    addReference(7, 3, 18, 2, db);
    removeReference(48, 3, 18, 2, db);
    // Pending edits show which records were opened, even if their content stayed the same, which a
    // dump could not tell.
    const Archive::PendingEdits *pending = Archive::Database::find(db).pendingEdits();
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(pending->empty());

    // Each pair is a used array and the id of the record that takes its references: the first
    // sends references to objects of array 5 to record 9.
    const std::vector<std::pair<ArrayId, ArrayId>> routed = {{5, 9}, {6, 20}, {12, 2}, {14, 22}, {29, 24}, {34, 6}, {40, 13}, {41, 12}};
    for (const auto &route : routed) {
        addReference(route.first, 3, 18, 2, db);
        EXPECT_EQ(pending->count({UsageArray, route.second}), 1u) << route.first;
        EXPECT_THAT(referrersOf(route.first, 3, 18, db), ElementsAre(2u)) << route.first;
    }
}

TEST_F(UsageUpdates, FeatureOperationsCommitTheirOwnTransactionWhenThereIsNone)
{
    addGuiFeatureUse(5, db);
    addGuiFeatureUse(5, db);
    addOfferedFeature(17, db);
    // With no transaction around them the calls opened, committed and closed one each, so none is
    // left behind.
    EXPECT_FALSE(Archive::inEditTransaction(db));
    EXPECT_EQ(committedUsageRecord<GuiFeatureUsage>(db)->usedFeatures.at(5), 2);
    bool seenElsewhere = false;
    // A second thread sees the counts too, so they are in the committed state and not tied to the
    // thread that made them.
    std::thread other([&] { seenElsewhere = isGuiFeatureUsed(5, db) && isGuiFeatureOffered(17, db); });
    other.join();
    EXPECT_TRUE(seenElsewhere);

    removeGuiFeatureUse(5, db);
    EXPECT_EQ(committedUsageRecord<GuiFeatureUsage>(db)->usedFeatures.at(5), 1);
    // Going from 1 to 0 erases the entry, so an unused feature is absent and not stored as 0.
    removeGuiFeatureUse(5, db);
    EXPECT_EQ(committedUsageRecord<GuiFeatureUsage>(db)->usedFeatures.count(5), 0u);
    removeGuiFeatureUse(5, db);
    removeOfferedFeature(3, db);
    EXPECT_TRUE(committedUsageRecord<GuiFeatureUsage>(db)->usedFeatures.empty());

    // Inside the caller's transaction the count waits for the caller's commit.
    {
        // The feature shows in the latest view at once, but leaving the block without a commit
        // takes it away again, as the check after the block confirms.
        Archive::EditTransaction edit(db);
        addGuiFeatureUse(6, db);
        EXPECT_TRUE(isGuiFeatureUsed(6, db));
        EXPECT_EQ(committedUsageRecord<GuiFeatureUsage>(db)->usedFeatures.count(6), 0u);
    }
    EXPECT_FALSE(isGuiFeatureUsed(6, db));
}

TEST_F(UsageUpdates, FeatureOperationsRefuseInsideAChangeCallback)
{
    Archive::ArrayTransponder transponder(Space::ARRAY_ID, db);
    std::vector<int32_t> codes;
    transponder.callback = [&](const Archive::ArrayChangeSignal &) {
        // The codes are collected and checked later; errorCodeOf keeps the exception from passing
        // through the archive code that made the call.
        codes.push_back(errorCodeOf([&] { addGuiFeatureUse(5, db); }));
        codes.push_back(errorCodeOf([&] { removeOfferedFeature(5, db); }));
    };
    add(Space::ARRAY_ID, new Space);
    EXPECT_THAT(codes, ElementsAre(15, 15));
    EXPECT_FALSE(isGuiFeatureUsed(5, db));
}

TEST_F(UsageUpdates, ProtocolRuleMapsKindsToFeatures)
{
    const std::vector<std::pair<quint16, qint32>> rule = {{2, 0}, {4, 1}, {8, 2}, {16, 3}, {32, 24}, {64, 4}, {128, 36}, {256, 36}};
    for (const auto &entry : rule) {
        Archive::EditTransaction edit(db);
        addProtocolFeatureUse(entry.first, db);
        const std::map<qint32, qint32> expected{{entry.second, 1}};
        EXPECT_EQ(latestUsageRecord<GuiFeatureUsage>(db)->usedFeatures, expected) << entry.first;
    }
    // Kinds outside the rule count nothing, even 512, which is a kind that universes can have.
    for (quint16 kind : {0, 1, 3, 512, 1024}) {
        Archive::EditTransaction edit(db);
        addProtocolFeatureUse(kind, db);
        EXPECT_TRUE(latestUsageRecord<GuiFeatureUsage>(db)->usedFeatures.empty()) << kind;
    }
}

TEST_F(UsageUpdates, RemoteDeviceLettersOfferAndUseTheirFeatures)
{
    struct Case
    {
        char letter;
        std::map<qint32, qint32> offered;
        std::map<qint32, qint32> used;
    };
    // Each letter offers feature 17, and some offer more: 'e', 'f' and 'g' share one list, 'h' and
    // 'k' another. Just 'j', 'm' and 'n' also use a feature, 5 for the first and 36 for the other
    // two.
    const Case cases[] = {
        {'e', {{4, 1}, {9, 1}, {10, 1}, {17, 1}}, {}},  {'f', {{4, 1}, {9, 1}, {10, 1}, {17, 1}}, {}},
        {'g', {{4, 1}, {9, 1}, {10, 1}, {17, 1}}, {}},  {'h', {{16, 1}, {17, 1}}, {}},
        {'k', {{16, 1}, {17, 1}}, {}},                  {'i', {{11, 1}, {12, 1}, {13, 1}, {17, 1}}, {}},
        {'j', {{17, 1}}, {{5, 1}}},                     {'m', {{17, 1}}, {{36, 1}}},
        {'n', {{17, 1}}, {{36, 1}}},                    {'o', {{17, 1}}, {}},
        {'l', {{17, 1}}, {}},
    };
    for (const Case &c : cases) {
        Archive::EditTransaction edit(db);
        const RemoteDevice device = updatesDevice(8, c.letter, 4, 2);
        addRemoteDevice(device, db);
        const auto features = latestUsageRecord<GuiFeatureUsage>(db);
        EXPECT_EQ(features->offeredFeatures, c.offered) << c.letter;
        EXPECT_EQ(features->usedFeatures, c.used) << c.letter;
        const auto devices = latestUsageRecord<RemoteDeviceUsage>(db);
        EXPECT_EQ(devices->deviceByAddress.at({quint8(c.letter), 4}), 8u);
        EXPECT_EQ(remoteDeviceByName(quint8(c.letter), "serial-8", db), RemoteDeviceUsage::NamedItem(8, 0));
        EXPECT_EQ(devices->namedItems.size(), 1u) << "the empty name stays out";
        // The id 2 is taken as a link just for 'j' and as a station just for 'o', although the
        // device of any other letter carries it too.
        EXPECT_EQ(deviceOfLink(2, db), c.letter == 'j' ? std::make_pair(20u, 8u) : std::make_pair(None, None));
        EXPECT_EQ(devices->deviceOfStation.count(2), c.letter == 'o' ? 1u : 0u) << c.letter;
        removeRemoteDevice(device, db);
        // Nothing was committed, so the committed dump is the state before the add, and the
        // removal has to lead back to it.
        EXPECT_EQ(dump(), dump(false)) << c.letter;
    }
}

TEST_F(UsageUpdates, FixtureInstancesKeepTheSpaceOfTheFirst)
{
    const FixtureInstance first = makeInstance(1, 40, 2);
    const FixtureInstance second = makeInstance(2, 40, 3);
    Archive::EditTransaction edit(db);
    // Two instances of fixture 40 in different spaces. The fixture gets one entry, with the space
    // of the first and a count of 2, so a lookup by fixture answers space 2 and not 3.
    addFixtureInstance(first, db);
    addFixtureInstance(second, db);
    const auto &bySpace = latestUsageRecord<SpaceUsage>(db)->fixtureSpaces;
    ASSERT_EQ(bySpace.size(), 1u);
    EXPECT_EQ(bySpace.begin()->space, 2u);
    EXPECT_EQ(bySpace.begin()->count, 2);
    EXPECT_EQ(fixtureInstancesInSpace(2, db).size(), 4000u) << "sized to the instance array";
    EXPECT_TRUE(fixtureInstancesInSpace(3, db).testBit(2));

    // The entry keeps space 2 although the instance left is in space 3; the removal lowers the
    // count and does not choose a new space.
    removeFixtureInstance(first, db);
    const auto after = latestUsageRecord<SpaceUsage>(db);
    EXPECT_EQ(after->fixtureSpaces.begin()->space, 2u);
    EXPECT_EQ(after->fixtureSpaces.begin()->count, 1);
    EXPECT_TRUE(fixtureHasInstances(40, db));
    removeFixtureInstance(second, db);
    EXPECT_FALSE(fixtureHasInstances(40, db));
    EXPECT_TRUE(latestUsageRecord<FixtureInstanceUsage>(db)->instancesOfFixture.empty());
    EXPECT_TRUE(latestUsageRecord<SpaceUsage>(db)->fixtureSpaces.empty());
}

TEST_F(UsageUpdates, MemberIdsBeyondTheArrayCapacityAreNotEntered)
{
    Archive::EditTransaction edit(db);
    // Ids run from 0 to capacity minus 1, so 4000 is the first that does not fit among 4000
    // instances, and 30 the first among 30 spaces.
    addFixtureInstance(makeInstance(4000, 40, 2), db);
    addSpace(makeSpace(30, None), db);
    addScene(makeScene(0xFFFFFFF0u, 2), db);
    const auto spaces = latestUsageRecord<SpaceUsage>(db);
    // The first index is the space and the second the array of the member. The set is created at
    // full size, but no bit is set, and the call itself does not fail.
    EXPECT_EQ(spaces->membersOfSpace.at(2).at(4).count(), 0u);
    EXPECT_EQ(spaces->membersOfSpace.at(2).at(4).size(), 4000u);
    EXPECT_EQ(spaces->membersOfSpace.at(None).at(45).size(), 30u);
    EXPECT_EQ(spaces->membersOfSpace.at(2).at(48).count(), 0u);
}

TEST_F(UsageUpdates, FunctionIdsStartAtThirtyTwoAndRunOut)
{
    Archive::EditTransaction edit(db);
    EXPECT_EQ(takeFunctionId(db), 32u);
    EXPECT_EQ(takeFunctionId(db), 33u);
    // After 32 and 33 this takes 34 to 63, thirty more, which uses up all 32 ids.
    for (int i = 34; i < 64; ++i)
        takeFunctionId(db);
    EXPECT_EQ(freeFunctionCount(db), 0u);
    // An exhausted pool answers None and does not throw, so callers have to check the result.
    EXPECT_EQ(takeFunctionId(db), None);
}

TEST_F(UsageUpdates, MediaClipNumbersCountUpFromOne)
{
    Archive::EditTransaction edit(db);
    EXPECT_EQ(nextMediaClipNumber(db), 1);
    EXPECT_EQ(nextMediaClipNumber(db), 2);
    EXPECT_EQ(nextMediaClipNumber(db), 3);
    // The three numbers were drawn in a transaction that is given up, so the counter is back at 1
    // and the same numbers are handed out again later.
    edit.abandon();
    EXPECT_EQ(committedUsageRecord<MediaClipUsage>(db)->nextNumber, 1);
}

TEST_F(UsageUpdates, RemovingAUniverseThatWasNeverRecordedChangesNothing)
{
    committed([&] { addUniverse(makeUniverse(1, 3, 4, 7), db); });
    const std::string before = dump(false);
    Archive::EditTransaction edit(db);
    // Each stray differs from the recorded universe in its controller, its kind, or both kind and
    // number, and each has another id. Matching part of a key must not be enough for removal.
    for (const Universe &stray : {makeUniverse(9, 5, 4, 7), makeUniverse(9, 3, 16, 7), makeUniverse(9, 3, 1, 8)}) {
        updateUniverseKeyMaps(stray, false, db);
        EXPECT_EQ(dump(), before);
    }
}

TEST_F(UsageUpdates, UniverseNumbersUseTheLowSixteenBitsWithinTheSet)
{
    Archive::EditTransaction edit(db);
    // Three universes leave two bits. 0 is a usable number here, unlike in the tag pools, 65535 is
    // dropped without an error, and 0x10005 shares its bit with a universe numbered 5, so this set
    // cannot tell the two apart.
    addUniverse(makeUniverse(1, 3, 4, 0), db);
    addUniverse(makeUniverse(2, 3, 4, 65535), db);   // one past the 65535-bit set
    addUniverse(makeUniverse(3, 3, 4, 0x10005), db); // the low half is 5
    const bitvector &bits = latestUsageRecord<UniverseUsage>(db)->numbersInUse.at(3).at(4);
    EXPECT_EQ(bits.size(), 65535u);
    EXPECT_THAT(std::vector<size_t>({bits.find_first(), bits.find_next(0)}), ElementsAre(0u, 5u));
    EXPECT_EQ(bits.count(), 2u);
    EXPECT_FALSE(isUniverseKeyUsed(3, makeUniverse(0, 3, 4, 65535).key(), db));
    EXPECT_TRUE(isUniverseKeyUsed(3, makeUniverse(0, 3, 4, 5).key(), db));
}

TEST_F(UsageUpdates, RekeyingAKinetUniverseLeavesOneEntry)
{
    Archive::EditTransaction edit(db);
    addUniverse(makeUniverse(4, 1, 8, 2, 1), db);
    // The old key has to be passed for removal, since the supply map is keyed by number and port:
    // with port 3 alone the entry for port 1 would stay.
    removeUniverse(makeUniverse(4, 1, 8, 2, 1), db);
    addUniverse(makeUniverse(4, 1, 8, 2, 3), db);
    const auto &keys = latestUsageRecord<KinetPowerSupplyUsage>(db)->universeByKinetKey;
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.begin()->key.port, 3);
    EXPECT_EQ(universeOfKinetPort(2, 3, db), 4u);
    EXPECT_EQ(universeOfKinetPort(2, 1, db), None);
}

TEST_F(UsageUpdates, TimelineElementChangesMoveBetweenStaticScenesAndRecountTargets)
{
    const TimelineEl four = updatesContent(100, 4, {FixOrGroupKey(19, 1)});
    const TimelineEl seven = updatesContent(100, 7, {FixOrGroupKey(19, 1)});
    const TimelineEl retargeted = updatesContent(100, 7, {FixOrGroupKey(13, 1, 2)});
    Archive::EditTransaction edit(db);
    updateTimelineElementUse(2, 5, nullptr, &four, db);
    EXPECT_TRUE(isGuiFeatureUsed(32, db)) << "the update path counts 32 for every content kind";
    // The update gets the old and the new content, takes away what the old one counted and adds
    // what the new one needs. Here scene 4 loses element 5 and scene 7 gains it under timeline 2.
    updateTimelineElementUse(2, 5, &four, &seven, db);
    EXPECT_TRUE(elementsByStaticScene(4, db).empty());
    EXPECT_EQ(latestUsageRecord<TimelineUsage>(db)->elementsByStaticScene.count(4), 1u) << "the scene's entry stays";
    EXPECT_THAT(elementsByStaticScene(7, db).at(2), ElementsAre(5u));
    // Scene 7 stays, so its element list must not change, while the features follow the target: 32
    // goes, and 25, 26 and 35 come, the same three that countCompositionTarget counts for 2.
    updateTimelineElementUse(2, 5, &seven, &retargeted, db);
    EXPECT_THAT(elementsByStaticScene(7, db).at(2), ElementsAre(5u));
    EXPECT_FALSE(isGuiFeatureUsed(32, db));
    EXPECT_TRUE(isGuiFeatureUsed(35, db));
    EXPECT_TRUE(isGuiFeatureUsed(25, db));
    EXPECT_TRUE(isGuiFeatureUsed(26, db));
}

TEST_F(UsageUpdates, TagsWeekdaysAndBadNumbers)
{
    OccupancyTagSet set;
    set.setObjectId(1);
    set.id.setNumber(0);
    const DaysOfWeekTag weekend = updatesDaysTag(3, 0, {0, 6});
    committed([&] {
        addTagSet(set, db);
        addTag(weekend, 1, db);
        // 7 and 200 lie past the seven weekdays and must leave the table alone; the array compared
        // below has no trace of them.
        setDayOfWeekTag(3, 7, db);
        setDayOfWeekTag(3, 200, db);
    });
    committed([&] {
        OccupancyTagSet beyond;
        beyond.setObjectId(2);
        // 65536 and the 70000 below lie past the number pools. The objects are still recorded, as
        // setOfTag and the count of 2 sets show; just their numbers are not taken.
        beyond.id.setNumber(65536);
        addTagSet(beyond, db);
        Tag far;
        far.setObjectId(4);
        far.id.setNumber(70000);
        addTag(far, 2, db);
    });
    const auto tags = committedUsageRecord<TagUsage>(db);
    // A used count of 1 is what these pools show when none of the given numbers was taken.
    EXPECT_EQ(tags->userNumbers.usedCount(), 1u) << "neither 0 nor a number past the pool is taken";
    EXPECT_EQ(tags->tagNumbersBySet.at(2).usedCount(), 1u);
    EXPECT_EQ(tags->setOfTag.at(4), 2u);
    EXPECT_EQ(tags->tagNumbersBySet.at(1).usedCount(), 1u);
    // Days that no tag has claimed hold 0; removing a tag leaves -1 in its days instead, as the
    // later check shows.
    EXPECT_THAT(tags->tagOfWeekday, ElementsAre(3, 0, 0, 0, 0, 0, 3));
    EXPECT_EQ(tagSetCountOfKind(TagSet::Occupancy, db), 2u);
    EXPECT_EQ(dayOfWeekTag(6, db), 3u);

    // The weekdays come from the committed tag, not the caller's copy.
    const ObjectId stored = add(Tag::ARRAY_ID, new DaysOfWeekTag(weekend));
    // This copy has no days, yet slots 0 and 6 drop to -1 by way of the stored tag's id; the other
    // slots keep their 0.
    committed([&] { removeTag(updatesDaysTag(stored, 0, {}), db); });
    EXPECT_THAT(committedUsageRecord<TagUsage>(db)->tagOfWeekday, ElementsAre(-1, 0, 0, 0, 0, 0, -1));

    committed([&] {
        for (int i = 0; i < 3; ++i)
            removeTagSet(set, db);
    });
    EXPECT_EQ(tagSetCountOfKind(TagSet::Occupancy, db), 0u) << "the count stops at 0";
    // The entry itself remains with the value 0; at would throw if it had been erased.
    EXPECT_EQ(committedUsageRecord<TagUsage>(db)->tagSetCountByKind.at(TagSet::Occupancy), 0u);
}

} // namespace
} // namespace UsageTestSupport
