/*
 * Holds the process-wide registry of databases and their set-up, lookup, reading and clearing. The
 * free functions resolve an id through Database::find and forward to the member of the database
 * found. Reads come in two kinds: the committed ones go straight to an array's slots, the latest
 * ones ask the pending view first and fall back to the slot. A database has to be created before
 * anything can find it, and the first one created while none is current becomes the current one.
 */
#include "tarnix_core/archive/database.h"

#include "tarnix_core/archive/archive_exception.h"

#include <map>

namespace Archive {

namespace {

// Databases are created, made current and deleted on the GUI thread while
// no other thread uses them, so the registry takes no lock.
struct DatabaseRegistry
{
    std::map<uint32_t, std::unique_ptr<Database>> databases;
    uint32_t current = NoId;
};

DatabaseRegistry &registry()
{
    static DatabaseRegistry instance;
    return instance;
}

} // namespace

Database::Database() = default;

Database::~Database() = default;

Database &Database::find(uint32_t dbId)
{
    DatabaseRegistry &reg = registry();
    // With no current database this looks up NoId. createDatabase swaps NoId for a free number
    // before it registers anything, so that lookup ends in error 3.
    if (dbId == 0)
        dbId = reg.current;
    auto found = reg.databases.find(dbId);
    if (found == reg.databases.end())
        throw archive_exception(3, NoId, NoId, dbId);
    return *found->second;
}

void Database::setUp(uint32_t dbId, const DatabaseSettings &settings, const ArrayDefinition *table)
{
    for (const ArrayDefinition *row = table; row && row->arrayId != ArrayDefinition::EndOfTable; ++row) {
        auto array = std::make_unique<ArchiveArray>(row->arrayId, row->capacity);
        array->setName(row->name);
        array->setMask(row->mask);
        array->setDatabase(this);
        // The vector is indexed by array id and may have gaps: a table with ids 2 and 5 gives six
        // entries, with null at 0, 1, 3 and 4. Code that indexes it directly has to take its ids
        // from m_creationOrder or test for null.
        if (m_arrays.size() < static_cast<size_t>(row->arrayId) + 1)
            m_arrays.resize(static_cast<size_t>(row->arrayId) + 1);
        m_arrays[row->arrayId] = std::move(array);
        m_creationOrder.push_back(row->arrayId);
    }
    m_dbId = dbId;
    m_name = settings.name;
    m_singleFile = settings.singleFile;
    m_binary = settings.binary;
    m_binarySuffix = settings.binarySuffix;
    m_textSuffix = settings.textSuffix;
    m_infoFileName = settings.infoFileName;
    m_version = settings.version;
    m_autoSaveQuiet = settings.autoSaveQuiet;
    m_autoSaveMaximum = settings.autoSaveMaximum;
    // The maximum is raised to at least four times the quiet time: 1000 and 2000 become 1000 and
    // 4000. The product is formed in 64 bits and capped, so a quiet time of 600000000 yields
    // AutoSaveOff instead of overflowing, and then no maximum timer is started.
    if (m_autoSaveQuiet != DatabaseSettings::AutoSaveOff &&
        static_cast<int64_t>(m_autoSaveMaximum) < 4 * static_cast<int64_t>(m_autoSaveQuiet))
        m_autoSaveMaximum = static_cast<int32_t>(
            std::min<int64_t>(4 * static_cast<int64_t>(m_autoSaveQuiet), DatabaseSettings::AutoSaveOff));
    // Commits may emit this from other threads, while Qt timers must be started and killed in the
    // object's own thread. The automatic connection queues the call in that case.
    connect(this, &Database::requestAutoSaveTimer, this, &Database::startAutoSaveTimer, Qt::AutoConnection);
    m_initialised = true;
}

void Database::tearDown()
{
    m_arrays.clear();
    m_creationOrder.clear();
    m_initialised = false;
}

ArchiveArray &Database::array(ArrayId arrayId) const
{
    if (arrayId >= m_arrays.size() || !m_arrays[arrayId])
        throw archive_exception(8, NoId, arrayId, m_dbId);
    return *m_arrays[arrayId];
}

ArchiveArray *Database::findArray(ArrayId arrayId) const
{
    return arrayId < m_arrays.size() ? m_arrays[arrayId].get() : nullptr;
}

void Database::setUuid(const QUuid &uuid)
{
    {
        Tarnix::RecursiveLock::Guard guard(m_commitLock);
        m_uuid = uuid;
        m_modified = true;
    }
    // Emitted after the guard's block has ended, because a directly connected slot runs inside the
    // emit and would otherwise run under the commit lock.
    emit requestAutoSaveTimer();
}

ObjectPtr<ObjectBase> Database::getObject(ArrayId arrayId, ObjectId objectId)
{
    Tarnix::SharedRecursiveLock::SharedGuard guard(m_readLock);
    ArchiveArray &target = array(arrayId);
    // Tested after the array lookup, so an unknown array throws error 8 even when the object id is
    // INVALID_OBJECT.
    if (objectId == INVALID_OBJECT)
        return ObjectPtr<ObjectBase>();
    return target.slot(objectId);
}

ObjectPtr<ObjectBase> Database::getLatestObject(ArrayId arrayId, ObjectId objectId)
{
    // Receivers of change signals read what was committed.
    if (isDelivering())
        return getObject(arrayId, objectId);
    Tarnix::SharedRecursiveLock::SharedGuard guard(m_readLock);
    ArchiveArray &target = array(arrayId);
    if (objectId == INVALID_OBJECT)
        return ObjectPtr<ObjectBase>();
    // An entry in the pending view wins over the slot. A removed marker therefore yields an empty
    // handle here; falling through would bring back the committed object.
    if (const ArchiveArray::PendingView *view = target.pendingView()) {
        auto found = view->find(objectId);
        if (found != view->end())
            return found->second.isRemovedMarker() ? ObjectPtr<ObjectBase>() : found->second;
    }
    return target.slot(objectId);
}

ObjectIterator<ObjectBase> Database::objects(ArrayId arrayId)
{
    Tarnix::SharedRecursiveLock::SharedGuard guard(m_readLock);
    return ObjectIterator<ObjectBase>(array(arrayId), false);
}

ObjectIterator<ObjectBase> Database::latestObjects(ArrayId arrayId)
{
    Tarnix::SharedRecursiveLock::SharedGuard guard(m_readLock);
    return ObjectIterator<ObjectBase>(array(arrayId), true);
}

// Empties the contents but keeps the arrays, the settings and the registration, so the database
// can be filled again under the same id.
void Database::clear()
{
    // The order every taker of more than one of these locks keeps; see the
    // header.
    m_editLock.lock();
    m_commitLock.lock();
    m_readLock.lock();
    m_deliveryLock.lock();
    m_path.clear();
    m_uuid = QUuid();
    for (ArrayId id : m_creationOrder)
        m_arrays[id]->clearContents();
    m_modified = false;
    m_deliveryLock.unlock();
    m_readLock.unlock();
    m_commitLock.unlock();
    m_editLock.unlock();
}

void Database::startAutoSaveTimer()
{
    if (m_autoSaveQuiet == DatabaseSettings::AutoSaveOff)
        return;
    // Each change restarts the quiet timer, but a running maximum timer is left alone. With 1000
    // and 4000 ms, a change every 500 ms keeps postponing the first, while the second still fires
    // 4000 ms after it was started.
    if (m_quietTimer != 0)
        killTimer(m_quietTimer);
    m_quietTimer = startTimer(m_autoSaveQuiet, Qt::CoarseTimer);
    if (m_maximumTimer == 0 && m_autoSaveMaximum != DatabaseSettings::AutoSaveOff)
        m_maximumTimer = startTimer(m_autoSaveMaximum, Qt::CoarseTimer);
}

uint32_t createDatabase(const DatabaseSettings &settings, const ArrayDefinition *table, uint32_t dbId)
{
    DatabaseRegistry &reg = registry();
    if (dbId == NoId) {
        // Takes the lowest free number: with 1 and 3 in use the new database gets 2.
        dbId = 1;
        while (reg.databases.count(dbId) != 0)
            ++dbId;
    } else if (reg.databases.count(dbId) != 0) {
        throw archive_exception(2, NoId, NoId, dbId);
    }
    auto database = std::make_unique<Database>();
    Database &created = *database;
    reg.databases[dbId] = std::move(database);
    created.setUp(dbId, settings, table);
    if (reg.current == NoId)
        reg.current = dbId;
    return dbId;
}

void deleteDatabase(uint32_t dbId)
{
    Database &database = Database::find(dbId);
    // The argument may be 0 for the current database, so the registry entry is erased by the id
    // the object itself reports, copied before the object is destroyed.
    const uint32_t id = database.dbId();
    database.tearDown();
    DatabaseRegistry &reg = registry();
    reg.databases.erase(id);
    if (reg.current == id)
        reg.current = NoId;
}

void clearDatabase(uint32_t dbId)
{
    Database::find(dbId).clear();
}

void setCurrentDatabase(uint32_t dbId)
{
    DatabaseRegistry &reg = registry();
    if (dbId != NoId && reg.databases.count(dbId) == 0)
        throw archive_exception(3, NoId, NoId, dbId);
    reg.current = dbId;
}

uint32_t currentDatabaseId()
{
    return registry().current;
}

QUuid databaseUuid(uint32_t dbId)
{
    return Database::find(dbId).uuid();
}

void setDatabaseUuid(const QUuid &uuid, uint32_t dbId)
{
    Database::find(dbId).setUuid(uuid);
}

// Answers null both for an unknown database and for an unknown array, where the functions below
// throw.
ArchiveArray *findArray(ArrayId arrayId, uint32_t dbId)
{
    try {
        return Database::find(dbId).findArray(arrayId);
    } catch (const archive_exception &) {
        return nullptr;
    }
}

uint32_t arrayCapacity(ArrayId arrayId, uint32_t dbId)
{
    return Database::find(dbId).array(arrayId).capacity();
}

QString arrayName(ArrayId arrayId, uint32_t dbId)
{
    return Database::find(dbId).array(arrayId).name();
}

uint32_t arrayObjectCount(ArrayId arrayId, uint32_t dbId)
{
    return Database::find(dbId).array(arrayId).count();
}

ObjectPtr<ObjectBase> getObject(ArrayId arrayId, ObjectId objectId, uint32_t dbId)
{
    return Database::find(dbId).getObject(arrayId, objectId);
}

ObjectPtr<ObjectBase> getLatestObject(ArrayId arrayId, ObjectId objectId, uint32_t dbId)
{
    return Database::find(dbId).getLatestObject(arrayId, objectId);
}

ObjectPtr<ObjectBase> getObjectAt(const ObjectTag &tag)
{
    return Database::find(tag.dbId).getObject(tag.arrayId, tag.objectId);
}

ObjectPtr<ObjectBase> getLatestObjectAt(const ObjectTag &tag)
{
    return Database::find(tag.dbId).getLatestObject(tag.arrayId, tag.objectId);
}

ObjectIterator<ObjectBase> objects(ArrayId arrayId, uint32_t dbId)
{
    return Database::find(dbId).objects(arrayId);
}

ObjectIterator<ObjectBase> latestObjects(ArrayId arrayId, uint32_t dbId)
{
    return Database::find(dbId).latestObjects(arrayId);
}

} // namespace Archive
