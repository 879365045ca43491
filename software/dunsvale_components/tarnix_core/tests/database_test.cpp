#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/latest_walk.h"
#include "tarnix_core/archive/project_names.h"
#include "tarnix_core/archive/typed_access.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

using namespace Archive;

namespace {

struct Thing : ObjectBase
{
    explicit Thing(int value = 0) : value(value) {}
    uint32_t typeCode() const override { return 90001; }
    int value;
};

struct SpecialThing : Thing
{
    using Thing::Thing;
};

struct Gadget : ObjectBase
{
};

int32_t codeAndIdsOf(const std::function<void()> &f, uint32_t *dbId = nullptr, uint32_t *arrayId = nullptr,
               uint32_t *objectId = nullptr)
{
    try {
        f();
    } catch (const archive_exception &e) {
        if (dbId)
            *dbId = e.dbId();
        if (arrayId)
            *arrayId = e.arrayId();
        if (objectId)
            *objectId = e.objectId();
        return e.code();
    }
    return -1;
}

const ArrayDefinition SmallTable[] = {
    {2, 0x80000000u, QStringLiteral("things"), 4},
    {0, 0x80000000u, QStringLiteral("misc"), 20},
    {5, 0xBFFFFFFFu, QStringLiteral("scratch"), 300},
    {ArrayDefinition::EndOfTable, 0, QString(), 0},
};

// Every test starts and ends with no database registered.
class DatabaseTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (uint32_t id : created)
            if (findDb(id))
                deleteDatabase(id);
        setCurrentDatabase(NoId);
    }
    static bool findDb(uint32_t id)
    {
        try {
            Database::find(id);
            return true;
        } catch (const archive_exception &) {
            return false;
        }
    }
    uint32_t make(const ArrayDefinition *table = SmallTable, uint32_t id = NoId)
    {
        uint32_t dbId = createDatabase(projectDatabaseSettings(), table, id);
        created.push_back(dbId);
        return dbId;
    }
    // Puts committed objects in place as the loader does, under the data locks.
    static void put(ArchiveArray &array, ObjectId id, ObjectBase *object, uint32_t sequence = 1)
    {
        Tarnix::RecursiveLock::Guard edit(array.database().editLock());
        Tarnix::RecursiveLock::Guard read(array.database().readLock());
        ObjectId reserved = id;
        ASSERT_TRUE(array.reserveId(reserved));
        array.storeObject(id, ObjectPtr<ObjectBase>(object, sequence, 1700000000));
    }
    std::vector<uint32_t> created;
};

std::vector<ObjectId> walk(ObjectIterator<ObjectBase> cursor)
{
    std::vector<ObjectId> ids;
    while (cursor.next())
        ids.push_back(cursor.current()->objectId());
    return ids;
}

// The one-pass walk, which must visit what the cursor visits.
std::vector<ObjectId> visited(ArrayId arrayId, uint32_t dbId)
{
    std::vector<ObjectId> ids;
    forEachLatestObject(arrayId, dbId, [&](const ObjectPtr<ObjectBase> &object) { ids.push_back(object->objectId()); });
    return ids;
}

} // namespace

template <> struct Archive::ArrayOf<Thing>
{
    static constexpr ArrayId value = 2;
};
template <> struct Archive::ArrayOf<SpecialThing>
{
    static constexpr ArrayId value = 2;
};

TEST_F(DatabaseTest, ProjectTableMakes94ArraysInTableOrder)
{
    const uint32_t dbId = make(ArchiveArrayTable);
    Database &db = Database::find(dbId);
    ASSERT_EQ(db.creationOrder().size(), 94u);
    EXPECT_EQ(ArchiveArrayCount, 94);
    std::set<ArrayId> ids(db.creationOrder().begin(), db.creationOrder().end());
    EXPECT_EQ(ids.size(), 94u);
    for (ArrayId id = 0; id <= 53; ++id)
        EXPECT_EQ(ids.count(id), 1u) << id;
    // One cue-list copy per controller id (capacity 40 of "controller").
    for (ArrayId id = 100; id < 140; ++id) {
        ASSERT_EQ(ids.count(id), 1u) << id;
        EXPECT_EQ(arrayName(id, dbId), QStringLiteral("cuelist%1").arg(id - 100));
        EXPECT_EQ(arrayCapacity(id, dbId), 150u);
        EXPECT_EQ(db.array(id).mask(), 0xBFFFFFFFu) << id;
    }
    EXPECT_EQ(db.creationOrder()[2], 34u);
    EXPECT_EQ(db.creationOrder()[54], 100u);
    EXPECT_EQ(db.creationOrder().back(), 139u);

    EXPECT_EQ(arrayName(4, dbId), "fixture_instance");
    EXPECT_EQ(arrayCapacity(4, dbId), 4000u);
    EXPECT_EQ(arrayCapacity(26, dbId), 163840u);
    EXPECT_EQ(arrayCapacity(12, dbId), 1u);
    EXPECT_EQ(arrayName(46, dbId), "project_condition");
    EXPECT_EQ(arrayObjectCount(0, dbId), 0u);
    EXPECT_EQ(db.array(0).mask(), 0x80000000u);
    for (ArrayId transient : {15u, 37u, 100u, 139u}) {
        EXPECT_EQ(db.array(transient).mask(), 0xBFFFFFFFu) << transient;
        EXPECT_TRUE(db.array(transient).isTransient());
    }
    EXPECT_FALSE(db.array(2).isTransient());

    uint32_t arrayId = 0;
    EXPECT_EQ(codeAndIdsOf([&] { db.array(54); }, nullptr, &arrayId), 8);
    EXPECT_EQ(arrayId, 54u);
    EXPECT_EQ(codeAndIdsOf([&] { arrayCapacity(99, dbId); }), 8);
    EXPECT_EQ(codeAndIdsOf([&] { getObject(140, 0, dbId); }), 8);
    EXPECT_EQ(findArray(54, dbId), nullptr);
    EXPECT_EQ(findArray(140, dbId), nullptr);
    EXPECT_EQ(findArray(100, dbId), &db.array(100));

    for (const auto &selectable : SelectableArrays)
        EXPECT_EQ(arrayCapacity(selectable.first, dbId), selectable.second) << selectable.first;

    // The misc array hands out ids 0 to 19, then refuses.
    ArchiveArray &misc = db.array(0);
    for (ObjectId expected = 0; expected < 20; ++expected) {
        ObjectId id = INVALID_OBJECT;
        ASSERT_TRUE(misc.reserveId(id));
        EXPECT_EQ(id, expected);
    }
    ObjectId more = INVALID_OBJECT;
    EXPECT_FALSE(misc.reserveId(more));
}

TEST_F(DatabaseTest, ProjectSettingsAndNames)
{
    const DatabaseSettings &s = projectDatabaseSettings();
    EXPECT_EQ(s.name, "Vastel");
    EXPECT_FALSE(s.singleFile);
    EXPECT_TRUE(s.binary);
    EXPECT_EQ(s.binarySuffix, "wrel");
    EXPECT_EQ(s.textSuffix, "wrelt");
    EXPECT_EQ(s.infoFileName, ".vastel_project");
    EXPECT_EQ(s.version, 505);
    EXPECT_EQ(s.autoSaveQuiet, 0x7FFFFFFF);
    EXPECT_EQ(s.autoSaveMaximum, 0x7FFFFFFF);
    EXPECT_EQ(DatabaseFolderName, "archive.wrel");
    EXPECT_EQ(MigrationEntryName, ".migration");

    const uint32_t dbId = make(ArchiveArrayTable);
    Database &db = Database::find(dbId);
    EXPECT_TRUE(db.isInitialised());
    EXPECT_EQ(db.name(), "Vastel");
    EXPECT_EQ(db.version(), 505);
    EXPECT_TRUE(db.uuid().isNull());
    EXPECT_FALSE(db.isModified());

    int rows = 0;
    for (const ArrayDefinition *row = YixArchiveArrayTable; row->arrayId != ArrayDefinition::EndOfTable;
         ++row)
        ++rows;
    EXPECT_EQ(rows, 6);
}

TEST_F(DatabaseTest, IdsCurrentDatabaseAndRegistryErrors)
{
    uint32_t dbId = 0;
    EXPECT_EQ(codeAndIdsOf([] { Database::find(0); }, &dbId), 3);
    EXPECT_EQ(dbId, 0xFFFFFFFFu);

    EXPECT_EQ(make(), 1u);
    EXPECT_EQ(currentDatabaseId(), 1u);
    EXPECT_EQ(make(), 2u);
    EXPECT_EQ(currentDatabaseId(), 1u);
    EXPECT_EQ(make(), 3u);
    EXPECT_EQ(codeAndIdsOf([&] { make(SmallTable, 2); }, &dbId), 2);
    EXPECT_EQ(dbId, 2u);
    EXPECT_EQ(&Database::find(0), &Database::find(1));

    deleteDatabase(2);
    EXPECT_EQ(make(), 2u);
    EXPECT_EQ(make(SmallTable, 40), 40u);

    EXPECT_EQ(codeAndIdsOf([] { setCurrentDatabase(7); }, &dbId), 3);
    EXPECT_EQ(dbId, 7u);
    setCurrentDatabase(40);
    EXPECT_EQ(Database::find(0).dbId(), 40u);
    deleteDatabase(0);
    EXPECT_EQ(currentDatabaseId(), 0xFFFFFFFFu);
    EXPECT_EQ(codeAndIdsOf([] { deleteDatabase(40); }), 3);
    EXPECT_EQ(findArray(2, 0), nullptr);
    setCurrentDatabase(NoId);
    EXPECT_EQ(codeAndIdsOf([] { getObject(2, 0, 0); }), 3);
}

TEST_F(DatabaseTest, IdAllocation)
{
    Database &db = Database::find(make());
    ArchiveArray &things = db.array(2); // capacity 4
    for (ObjectId expected = 0; expected < 4; ++expected) {
        ObjectId id = INVALID_OBJECT;
        ASSERT_TRUE(things.reserveId(id));
        EXPECT_EQ(id, expected);
    }
    ObjectId fifth = INVALID_OBJECT;
    EXPECT_FALSE(things.reserveId(fifth));
    things.releaseId(2);
    ObjectId back = INVALID_OBJECT;
    ASSERT_TRUE(things.reserveId(back));
    EXPECT_EQ(back, 2u);

    ArchiveArray &misc = db.array(0);
    ObjectId seven = 7;
    ASSERT_TRUE(misc.reserveId(seven));
    EXPECT_EQ(std::vector<ObjectId>(misc.freeList().begin(), misc.freeList().end()),
              (std::vector<ObjectId>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(misc.nextFreshId(), 8);
    ObjectId three = 3;
    EXPECT_TRUE(misc.reserveId(three));
    EXPECT_EQ(misc.freeList().size(), 6u);
    three = 3;
    EXPECT_FALSE(misc.reserveId(three));
    ObjectId beyond = 20;
    EXPECT_FALSE(misc.reserveId(beyond));

    // An occupied slot cannot be reserved or given back.
    put(misc, 5, new Thing);
    ObjectId five = 5;
    EXPECT_FALSE(misc.reserveId(five));
    uint32_t objectId = 0;
    EXPECT_EQ(codeAndIdsOf([&] { misc.releaseId(5); }, nullptr, nullptr, &objectId), 10);
    EXPECT_EQ(objectId, 5u);
}

TEST_F(DatabaseTest, FreedIdsComeBackOnlyPastTheReuseThreshold)
{
    Database &db = Database::find(make());
    ArchiveArray &scratch = db.array(5); // capacity 300
    for (int i = 0; i < 120; ++i) {
        ObjectId id = INVALID_OBJECT;
        ASSERT_TRUE(scratch.reserveId(id));
    }
    for (ObjectId id = 10; id < 110; ++id)
        scratch.releaseId(id);
    // 100 free ids: still fresh ones.
    ObjectId id = INVALID_OBJECT;
    ASSERT_TRUE(scratch.reserveId(id));
    EXPECT_EQ(id, 120u);
    scratch.releaseId(115);
    // 101 free ids: the oldest freed comes back first.
    id = INVALID_OBJECT;
    ASSERT_TRUE(scratch.reserveId(id));
    EXPECT_EQ(id, 10u);
    id = INVALID_OBJECT;
    ASSERT_TRUE(scratch.reserveId(id));
    EXPECT_EQ(id, 121u);

    // Fresh ids exhausted: the free list serves whatever its length.
    Database &other = Database::find(make());
    ArchiveArray &small = other.array(2);
    for (int i = 0; i < 4; ++i) {
        ObjectId any = INVALID_OBJECT;
        ASSERT_TRUE(small.reserveId(any));
    }
    small.releaseId(1);
    ObjectId reused = INVALID_OBJECT;
    ASSERT_TRUE(small.reserveId(reused));
    EXPECT_EQ(reused, 1u);
}

TEST_F(DatabaseTest, CommittedReadsAndCursors)
{
    const uint32_t dbId = make();
    Database &db = Database::find(dbId);
    ArchiveArray &misc = db.array(0);
    put(misc, 1, new Thing(10), 0x01000003);
    put(misc, 4, new Gadget);
    put(misc, 6, new SpecialThing(60));
    {
        Tarnix::RecursiveLock::Guard guard(db.readLock());
        misc.emptySlot(7, 0x01000009, 1234);
    }

    ObjectPtr<ObjectBase> one = getObject(0, 1, dbId);
    ASSERT_TRUE(one.isValid());
    EXPECT_EQ(one->objectId(), 1u);
    EXPECT_EQ(one.sequence(), 0x01000003u);
    EXPECT_EQ(one.commitTime(), 1700000000u);
    EXPECT_EQ(one.get(), misc.getObject(1).get());

    ObjectPtr<ObjectBase> removed = getObject(0, 7, dbId);
    EXPECT_FALSE(removed.isValid());
    EXPECT_EQ(removed.sequence(), 0x01000009u);
    EXPECT_EQ(removed.commitTime(), 1234u);
    EXPECT_FALSE(getObject(0, 500, dbId).isValid());
    EXPECT_FALSE(getObject(0, INVALID_OBJECT, dbId).isValid());
    ObjectTag tag;
    tag.dbId = dbId;
    tag.arrayId = 0;
    tag.objectId = 6;
    EXPECT_EQ(getObjectAt(tag).get(), misc.getObject(6).get());
    EXPECT_EQ(getLatestObjectAt(tag).get(), misc.getObject(6).get());
    EXPECT_EQ(arrayObjectCount(0, dbId), 3u);

    EXPECT_EQ(walk(objects(0, dbId)), (std::vector<ObjectId>{1, 4, 6}));
    EXPECT_EQ(walk(latestObjects(0, dbId)), (std::vector<ObjectId>{1, 4, 6}));
    EXPECT_EQ(visited(0, dbId), (std::vector<ObjectId>{1, 4, 6}));
    EXPECT_TRUE(walk(objects(2, dbId)).empty());
    EXPECT_TRUE(visited(2, dbId).empty());

    EXPECT_FALSE(misc.nextObject(7).isValid());
    uint32_t objectId = 0, arrayId = 0, failedDb = 0;
    EXPECT_EQ(codeAndIdsOf([&] { misc.nextObject(8); }, &failedDb, &arrayId, &objectId), 12);
    EXPECT_EQ(objectId, 8u);
    EXPECT_EQ(arrayId, 0u);
    EXPECT_EQ(failedDb, dbId);
    EXPECT_EQ(codeAndIdsOf([&] { misc.nextLatestObject(8); }), 12);
    EXPECT_EQ(misc.nextObject(INVALID_OBJECT)->objectId(), 1u);

    // Typed cursors skip other classes; past the end they start again.
    ObjectIterator<Thing> things(objects(0, dbId));
    ASSERT_TRUE(things.next());
    EXPECT_EQ(things->value, 10);
    ASSERT_TRUE(things.next());
    EXPECT_EQ(things->value, 60);
    EXPECT_FALSE(things.next());
    EXPECT_FALSE(things.current().isValid());
    ASSERT_TRUE(things.next());
    EXPECT_EQ(things->objectId(), 1u);

    ObjectIterator<Gadget> gadgets(objects(0, dbId));
    ASSERT_TRUE(gadgets.next());
    EXPECT_EQ(gadgets->objectId(), 4u);
    EXPECT_FALSE(gadgets.next());
}

TEST_F(DatabaseTest, TypedAccessUsesTheClassArray)
{
    const uint32_t dbId = make();
    ArchiveArray &things = Database::find(dbId).array(2);
    put(things, 0, new Thing(1));
    put(things, 2, new SpecialThing(3));

    EXPECT_EQ(getObject<Thing>(0, dbId)->value, 1);
    EXPECT_EQ(getObject<Thing>(2, dbId)->value, 3);
    EXPECT_FALSE(getObject<SpecialThing>(0, dbId).isValid());
    EXPECT_TRUE(getLatestObject<SpecialThing>(2, dbId).isValid());
    EXPECT_FALSE(getObject<Thing>(3000, dbId).isValid());

    ObjectIterator<SpecialThing> special = objects<SpecialThing>(dbId);
    EXPECT_FALSE(special.latestView());
    ASSERT_TRUE(special.next());
    EXPECT_EQ(special->objectId(), 2u);
    EXPECT_FALSE(special.next());

    EXPECT_EQ(codeAndIdsOf([&] { objects<Thing>(dbId + 1); }), 3);
}

TEST_F(DatabaseTest, LatestViewMergesTheCallingThreadsPendingEdits)
{
    const uint32_t dbId = make();
    Database &db = Database::find(dbId);
    ArchiveArray &misc = db.array(0);
    put(misc, 1, new Thing(1));
    put(misc, 3, new Thing(3));
    put(misc, 5, new Thing(5));
    {
        Tarnix::RecursiveLock::Guard guard(db.editLock());
        ArchiveArray::PendingView &view = misc.createPendingView();
        view[3] = ObjectPtr<ObjectBase>::removedMarker();
        view[5] = ObjectPtr<ObjectBase>(new Thing(50), 2, 0);
        view[12] = ObjectPtr<ObjectBase>(new Thing(120), 0, 0);
        view[12]->setObjectId(12);
        view[2] = ObjectPtr<ObjectBase>(new Thing(20), 0, 0);
        view[2]->setObjectId(2);
        view[5]->setObjectId(5);
    }

    EXPECT_EQ(walk(latestObjects(0, dbId)), (std::vector<ObjectId>{1, 2, 5, 12}));
    EXPECT_EQ(visited(0, dbId), (std::vector<ObjectId>{1, 2, 5, 12}));
    EXPECT_EQ(walk(objects(0, dbId)), (std::vector<ObjectId>{1, 3, 5}));
    EXPECT_EQ(ObjectPtr<Thing>(getLatestObject(0, 5, dbId))->value, 50);
    EXPECT_FALSE(getLatestObject(0, 3, dbId).isValid());
    EXPECT_FALSE(misc.getLatestObject(3).isValid());
    EXPECT_EQ(ObjectPtr<Thing>(misc.getLatestObject(12))->value, 120);
    EXPECT_EQ(ObjectPtr<Thing>(getObject(0, 5, dbId))->value, 5);
    // Past the committed slots but below a pending id: no error.
    EXPECT_EQ(misc.nextLatestObject(8)->objectId(), 12u);
    EXPECT_FALSE(misc.nextLatestObject(12).isValid());
    EXPECT_EQ(codeAndIdsOf([&] { misc.nextLatestObject(13); }), 12);

    // Another thread sees neither change.
    std::vector<ObjectId> seen;
    int latestFive = 0;
    std::thread([&] {
        seen = walk(latestObjects(0, dbId));
        EXPECT_EQ(visited(0, dbId), seen);
        latestFive = ObjectPtr<Thing>(getLatestObject(0, 5, dbId))->value;
    }).join();
    EXPECT_EQ(seen, (std::vector<ObjectId>{1, 3, 5}));
    EXPECT_EQ(latestFive, 5);

    // A thread that delivers change signals reads the committed view.
    {
        Tarnix::RecursiveLock::Guard delivering(db.deliveryLock());
        EXPECT_EQ(ObjectPtr<Thing>(getLatestObject(0, 5, dbId))->value, 5);
        EXPECT_TRUE(getLatestObject(0, 3, dbId).isValid());
        EXPECT_EQ(visited(0, dbId), (std::vector<ObjectId>{1, 3, 5}));
    }
    {
        Tarnix::RecursiveLock::Guard guard(db.editLock());
        misc.dropPendingView();
    }
    EXPECT_EQ(walk(latestObjects(0, dbId)), (std::vector<ObjectId>{1, 3, 5}));
    EXPECT_EQ(visited(0, dbId), (std::vector<ObjectId>{1, 3, 5}));
}

TEST_F(DatabaseTest, ClearEmptiesArraysButKeepsThem)
{
    const uint32_t dbId = make();
    Database &db = Database::find(dbId);
    put(db.array(0), 9, new Thing);
    setDatabaseUuid(QUuid::createUuid(), dbId);
    EXPECT_TRUE(db.isModified());
    EXPECT_FALSE(databaseUuid(dbId).isNull());
    clearDatabase(dbId);
    EXPECT_TRUE(databaseUuid(dbId).isNull());
    EXPECT_FALSE(db.isModified());
    EXPECT_EQ(arrayObjectCount(0, dbId), 0u);
    EXPECT_EQ(db.array(0).slotCount(), 0u);
    EXPECT_EQ(db.array(0).nextFreshId(), 0);
    EXPECT_TRUE(db.array(0).freeList().empty());
    EXPECT_EQ(arrayName(5, dbId), "scratch");
    EXPECT_EQ(db.array(5).mask(), 0xBFFFFFFFu);
    // With auto-save off no timer is started.
    EXPECT_FALSE(db.autoSaveTimersRunning());
}

TEST_F(DatabaseTest, AutoSaveMaximumIsAtLeastFourTimesTheQuietTime)
{
    DatabaseSettings settings = projectDatabaseSettings();
    settings.autoSaveQuiet = 1000;
    settings.autoSaveMaximum = 1500;
    const uint32_t raised = createDatabase(settings, SmallTable, NoId);
    created.push_back(raised);
    EXPECT_EQ(Database::find(raised).autoSaveMaximum(), 4000);
    settings.autoSaveMaximum = 9000;
    const uint32_t kept = createDatabase(settings, SmallTable, NoId);
    created.push_back(kept);
    EXPECT_EQ(Database::find(kept).autoSaveMaximum(), 9000);
    settings.autoSaveQuiet = DatabaseSettings::AutoSaveOff;
    settings.autoSaveMaximum = 10;
    const uint32_t off = createDatabase(settings, SmallTable, NoId);
    created.push_back(off);
    EXPECT_EQ(Database::find(off).autoSaveMaximum(), 10);
}

TEST_F(DatabaseTest, ReadsDuringConcurrentStoresSeeWholeObjects)
{
    const uint32_t dbId = make();
    ArchiveArray &misc = Database::find(dbId).array(0);
    for (ObjectId id = 0; id < 20; ++id)
        put(misc, id, new Thing(int(id)));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int round = 0; round < 200; ++round) {
            Tarnix::RecursiveLock::Guard edit(misc.database().editLock());
            Tarnix::RecursiveLock::Guard read(misc.database().readLock());
            for (ObjectId id = 0; id < 20; ++id)
                misc.storeObject(id, ObjectPtr<ObjectBase>(new Thing(int(id)), uint32_t(round), 0));
        }
        stop = true;
    });
    // Two readers at once, as the engine and the interface read together.
    auto read = [&] {
        int bad = 0;
        while (!stop.load())
            for (ObjectId id = 0; id < 20; ++id) {
                ObjectPtr<Thing> thing(getObject(0, id, dbId));
                if (!thing.isValid() || thing->value != int(id) || thing->objectId() != id)
                    ++bad;
            }
        return bad;
    };
    int otherBad = 0;
    std::thread other([&] { otherBad = read(); });
    const int bad = read();
    writer.join();
    other.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(otherBad, 0);
}

// Cue lists and usage data live only in memory: the project's own save writes
// none of them and its load never takes one from a file.
TEST_F(DatabaseTest, ProjectTableSavesAndLoadsNoTransientArray)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.path() + "/" + QStringLiteral("archive.wrel");
    const std::vector<ArrayId> transient = {15, 37, 100, 101, 139};

    const uint32_t dbId = make(ArchiveArrayTable);
    Database &db = Database::find(dbId);
    LoadSettings create;
    create.path = path;
    create.openExisting = false;
    db.load(create);
    {
        EditTransaction transaction(dbId);
        for (ArrayId arrayId : transient) {
            ObjectPtr<ObjectBase> thing(new Thing(int(arrayId)), 0, 0);
            ObjectId id = INVALID_OBJECT;
            db.addObject(arrayId, id, thing);
        }
        transaction.commit();
    }
    db.save(true, false);

    QStringList written;
    for (QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        written << QDir(path).relativeFilePath(it.next());
    EXPECT_FALSE(written.isEmpty());
    for (const QString &file : written) {
        EXPECT_FALSE(file.startsWith("cuelist")) << file.toStdString();
        EXPECT_FALSE(file.startsWith("usage_tracker")) << file.toStdString();
    }

    // Files under the transient names, as an older program or a controller package may leave them.
    for (const char *name : {"cuelist.wrel", "usage_tracker.wrel", "cuelist0.wrel", "cuelist1.wrelt"}) {
        QFile planted(path + "/" + name);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("not an array file");
    }
    const uint32_t otherId = make(ArchiveArrayTable);
    Database &other = Database::find(otherId);
    LoadSettings load;
    load.path = path;
    load.highestVersion = CurrentStreamVersion;
    other.load(load);
    for (ArrayId arrayId : transient)
        EXPECT_EQ(other.array(arrayId).count(), 0u) << arrayId;
    EXPECT_EQ(db.array(100).count(), 1u);
}
