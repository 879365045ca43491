#pragma once

#include "tarnix_core/archive/archive_array.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/archive/object_tag.h"
#include "tarnix_core/util/recursive_lock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class ProgressHandler;
class QTimerEvent;

namespace Archive {

// What a database is made from; the project layer fills it.
struct DatabaseSettings
{
    static constexpr int32_t AutoSaveOff = 0x7FFFFFFF;

    QString name;
    bool singleFile = false;
    bool binary = true;
    QString binarySuffix;
    QString textSuffix;
    QString infoFileName;
    uint16_t version = 0;
    int32_t autoSaveQuiet = AutoSaveOff;
    int32_t autoSaveMaximum = AutoSaveOff;
};

// One row of the array table; arrayId 0xFFFFFFFF ends the table.
struct ArrayDefinition
{
    static constexpr uint32_t EndOfTable = 0xFFFFFFFFu;

    uint32_t arrayId;
    uint32_t mask;
    QString name;
    int32_t capacity;
};

using CommitCallbacks = std::array<std::function<void(uint32_t dbId)>, 4>;

// What a load is told, and what it tells back (streamData, foundVersion).
struct LoadSettings
{
    QString path;
    uint16_t highestVersion = 0;
    bool openExisting = true;
    QByteArray streamData;
    ProgressHandler *progress = nullptr;
    uint16_t foundVersion = 0;
    // Copied into the database; it calls the first with its own id after
    // each commit has delivered its change signals.
    const CommitCallbacks *callbacks = nullptr;
};

// Option bits of saveDatabase.
enum SaveOption : uint32_t { SaveAll = 1u, SaveNewId = 2u };

// A set of numbered arrays of objects, registered process-wide under its dbId.
class Database : public QObject
{
    Q_OBJECT

public:
    Database();
    ~Database() override;

    // dbId 0 stands for the current database.
    static Database &find(uint32_t dbId);

    bool isInitialised() const { return m_initialised; }
    uint32_t dbId() const { return m_dbId; }
    const QString &name() const { return m_name; }
    bool singleFile() const { return m_singleFile; }
    bool binary() const { return m_binary; }
    const QString &binarySuffix() const { return m_binarySuffix; }
    const QString &textSuffix() const { return m_textSuffix; }
    const QString &infoFileName() const { return m_infoFileName; }
    uint16_t version() const { return m_version; }
    int32_t autoSaveQuiet() const { return m_autoSaveQuiet; }
    int32_t autoSaveMaximum() const { return m_autoSaveMaximum; }
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid);
    const QUuid &saveId() const { return m_saveId; }
    const QString &path() const { return m_path; }
    const QByteArray &streamData() const { return m_streamData; }
    bool isModified() const { return m_modified; }
    bool autoSaveTimersRunning() const { return m_quietTimer != 0 || m_maximumTimer != 0; }

    // Taken shared by the committed reads, exclusively by what changes the
    // committed slots (the commit, loads, clear).
    // Whoever holds more than one of the four takes them in this one order:
    // edit, commit, read, delivery. A thread that holds the read lock (even
    // shared) must not then wait for the edit or commit lock.
    Tarnix::SharedRecursiveLock &readLock() { return m_readLock; }
    Tarnix::RecursiveLock &editLock() { return m_editLock; }
    Tarnix::RecursiveLock &commitLock() { return m_commitLock; }
    Tarnix::RecursiveLock &deliveryLock() { return m_deliveryLock; }

    ArchiveArray &array(ArrayId arrayId) const;
    ArchiveArray *findArray(ArrayId arrayId) const;
    const std::vector<ArrayId> &creationOrder() const { return m_creationOrder; }

    ObjectPtr<ObjectBase> getObject(ArrayId arrayId, ObjectId objectId);
    ObjectPtr<ObjectBase> getLatestObject(ArrayId arrayId, ObjectId objectId);
    ObjectIterator<ObjectBase> objects(ArrayId arrayId);
    ObjectIterator<ObjectBase> latestObjects(ArrayId arrayId);

    void clear();

    // Database files: the folder of array files beside the information file,
    // or one stream file.
    void load(LoadSettings &settings);
    // Writes the changed files, or all of them.
    void save(bool all, bool newSaveId);
    // Choices: 0 keeps the current setting, 1 means yes, others no.
    void saveAs(const QString &path, uint16_t version, int binaryChoice, int singleFileChoice,
                const QUuid *identifier);
    bool exportArray(ArrayId arrayId, const QString &folder);

    // Edit transactions of the calling thread.
    void startEditTransaction();
    void abandonEditTransaction();
    bool inEditTransaction();
    // True while the calling thread delivers change signals of this
    // database: it then reads the committed view and must not edit.
    bool isDelivering();
    ObjectPtr<ObjectBase> editObject(ArrayId arrayId, ObjectId objectId);
    void addObject(ArrayId arrayId, ObjectId &id, ObjectPtr<ObjectBase> &object);
    void removeObject(ArrayId arrayId, const ObjectPtr<ObjectBase> &object);
    void restoreObject(ArrayId arrayId, const ObjectPtr<ObjectBase> &object, uint32_t expected);
    void replaceObject(ArrayId arrayId, ObjectId objectId, uint32_t expected, const ObjectPtr<ObjectBase> &object);
    EditIterator<ObjectBase> editObjects(ArrayId arrayId);
    // The calling thread's pending edits, or null without a transaction.
    const PendingEdits *pendingEdits();
    // The calling thread's pending view of an array, or null without one.
    ArchiveArray::PendingView *pendingView(ArrayId arrayId);
    ArchiveArray::PendingView &createPendingView(ArrayId arrayId);
    void dropPendingView(ArrayId arrayId);

    // Commits the calling thread's transaction and delivers its changes.
    void commitContext();
    // Validation and apply under the data locks; true when a non-transient
    // array changed.
    bool commit(PendingEdits &edits, uint32_t commitTime);

    // Undo recording of the calling thread.
    void startRecordingEdits();
    EditUndoData stopRecordingEdits();
    bool isRecordingEdits();
    void recordEdit(ArrayId arrayId, ObjectId objectId, const ObjectPtr<ObjectBase> &before);
    EditUndoData pendingUndoData();
    void applyEditUndoData(const EditUndoData &data);

signals:
    void requestAutoSaveTimer();

public slots:
    void startAutoSaveTimer();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    friend uint32_t createDatabase(const DatabaseSettings &, const ArrayDefinition *, uint32_t);
    friend void deleteDatabase(uint32_t);

    void setUp(uint32_t dbId, const DatabaseSettings &settings, const ArrayDefinition *table);
    void loadSingleFile(LoadSettings &settings);
    void loadFolder(LoadSettings &settings);
    void writeInfoFile(const QString &folder, const QUuid &identifier, const QUuid &saveId) const;
    QUuid writeCopy(const QString &path, uint16_t version, bool binary, bool singleFile, const QUuid *identifier);
    void tearDown();

    // What one thread keeps per database; touched only by that thread, the
    // map's shape under its own mutex. The edits and views keep their
    // storage from one transaction to the next.
    struct ThreadState
    {
        struct View
        {
            ArchiveArray::PendingView entries;
            bool active = false;
        };
        PendingEdits edits;
        bool inTransaction = false;
        // Indexed by array id; each view stays where it is once made.
        std::vector<std::unique_ptr<View>> views;
        std::vector<ArchiveArray::PendingView *> committing;
        std::unique_ptr<std::deque<EditUndoData>> recording;
        int32_t delivering = 0;
    };
    ThreadState &threadState();
    ArchiveArray::PendingView *activeView(ThreadState &state, ArrayId arrayId);
    ArchiveArray::PendingView &createView(ThreadState &state, ArrayId arrayId);
    // Empties and closes every view of the thread.
    void dropViews(ThreadState &state);
    static uint64_t newSerial();
    PendingEdits &requireTransaction(ObjectId objectId, ArrayId arrayId);
    void validate(PendingEdits &edits);
    // views, indexed by array id, are the taken pending views of the edits.
    bool applyEdits(PendingEdits &edits, uint32_t commitTime, std::vector<ArchiveArray::PendingView *> *views);
    void deliver(std::vector<std::pair<ArchiveArray *, ChangeSet>> &changes);

    bool m_initialised = false;
    uint32_t m_dbId = NoId;
    QString m_name;
    bool m_singleFile = false;
    bool m_binary = true;
    QString m_binarySuffix;
    QString m_textSuffix;
    QString m_infoFileName;
    uint16_t m_version = 0;
    int32_t m_autoSaveQuiet = DatabaseSettings::AutoSaveOff;
    int32_t m_autoSaveMaximum = DatabaseSettings::AutoSaveOff;
    QUuid m_uuid;
    QUuid m_saveId;
    QString m_path;
    QByteArray m_streamData;
    Tarnix::SharedRecursiveLock m_readLock;
    Tarnix::RecursiveLock m_editLock;
    Tarnix::RecursiveLock m_commitLock;
    Tarnix::RecursiveLock m_deliveryLock;
    std::vector<std::unique_ptr<ArchiveArray>> m_arrays;
    std::vector<ArrayId> m_creationOrder;
    std::map<uint32_t, ThreadState> m_threadStates;
    std::mutex m_threadStatesMutex;
    // Tells this database from one made later at the same address.
    const uint64_t m_serial = newSerial();
    bool m_modified = false;
    CommitCallbacks m_callbacks;
    int m_quietTimer = 0;
    int m_maximumTimer = 0;
};

uint32_t createDatabase(const DatabaseSettings &settings, const ArrayDefinition *table, uint32_t dbId);
void loadDatabase(LoadSettings &settings, uint32_t dbId);
void saveDatabase(uint32_t dbId, uint32_t options);
void saveDatabaseAs(const QString &path, uint16_t version, int binaryChoice, int singleFileChoice,
                    const QUuid *identifier, uint32_t dbId);
bool exportArray(ArrayId arrayId, const QString &folder, uint32_t dbId);
void deleteDatabase(uint32_t dbId);
void clearDatabase(uint32_t dbId);
void setCurrentDatabase(uint32_t dbId);
uint32_t currentDatabaseId();
QUuid databaseUuid(uint32_t dbId);
void setDatabaseUuid(const QUuid &uuid, uint32_t dbId);

ArchiveArray *findArray(ArrayId arrayId, uint32_t dbId);
uint32_t arrayCapacity(ArrayId arrayId, uint32_t dbId);
QString arrayName(ArrayId arrayId, uint32_t dbId);
uint32_t arrayObjectCount(ArrayId arrayId, uint32_t dbId);

ObjectPtr<ObjectBase> getObject(ArrayId arrayId, ObjectId objectId, uint32_t dbId);
ObjectPtr<ObjectBase> getLatestObject(ArrayId arrayId, ObjectId objectId, uint32_t dbId);
ObjectPtr<ObjectBase> getObjectAt(const ObjectTag &tag);
ObjectPtr<ObjectBase> getLatestObjectAt(const ObjectTag &tag);
ObjectIterator<ObjectBase> objects(ArrayId arrayId, uint32_t dbId);
ObjectIterator<ObjectBase> latestObjects(ArrayId arrayId, uint32_t dbId);

} // namespace Archive
