#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/folder_commit.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"
#include "tarnix_core/util/log.h"
#include "tarnix_core/util/progress_handler.h"

#include "os/durable_file.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimerEvent>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

namespace Archive {

namespace {

constexpr uint32_t DatabaseTag = 56;
constexpr uint32_t OldDatabaseTag = 50;
constexpr uint32_t ArrayTag = 51;
constexpr uint32_t SlotTag = 52;
constexpr uint32_t NullTag = 18;
constexpr uint32_t EndOfArrays = 0xFFFFFFFFu;
constexpr uint32_t ObjectIdKey = 0;
constexpr uint32_t ArrayIdKey = 1;
// A slot record is at least its tag, three words and the empty tag on the
// stream, so a count needing more than what is left is not believed.
constexpr uint64_t MinimumRecordBytes = 16;

// An input stream of either format that closes itself.
class InFile
{
public:
    InFile(bool binary, const QString &path, uint16_t highestVersion, QByteArray *streamData)
    {
        if (binary) {
            auto stream = std::make_unique<BinaryInStream>();
            stream->open(path, highestVersion, streamData);
            m_binary = std::move(stream);
        } else {
            auto stream = std::make_unique<TextInStream>();
            stream->open(path, highestVersion, streamData);
            m_text = std::move(stream);
        }
    }
    InStream &stream() { return m_binary ? static_cast<InStream &>(*m_binary) : *m_text; }
    ~InFile()
    {
        if (m_binary)
            m_binary->close();
        if (m_text)
            m_text->close();
    }

private:
    std::unique_ptr<BinaryInStream> m_binary;
    std::unique_ptr<TextInStream> m_text;
};

// An output stream of either format; finish() completes the file, anything
// else leaves the previous file in place.
class OutFile
{
public:
    OutFile(bool binary, const QString &path, uint16_t version, const QByteArray &streamData)
    {
        if (binary) {
            m_binary = std::make_unique<BinaryOutStream>(version);
            m_binary->open(path, streamData);
        } else {
            m_text = std::make_unique<TextOutStream>(version);
            m_text->open(path, streamData);
        }
    }
    OutStream &stream() { return m_binary ? static_cast<OutStream &>(*m_binary) : *m_text; }
    void finish()
    {
        if (m_binary)
            m_binary->close();
        else
            m_text->close();
    }

private:
    std::unique_ptr<BinaryOutStream> m_binary;
    std::unique_ptr<TextOutStream> m_text;
};

bool parseRun(const QString &fileName, uint32_t &first, uint32_t &objectsPerFile)
{
    const QString stem = fileName.section(QLatin1Char('.'), 0, 0);
    const int dash = stem.indexOf(QLatin1Char('-'));
    bool ok = false;
    first = stem.left(dash < 0 ? stem.size() : dash).toUInt(&ok);
    if (!ok)
        return false;
    if (dash < 0) {
        objectsPerFile = 1;
        return true;
    }
    const uint32_t last = stem.mid(dash + 1).toUInt(&ok);
    if (!ok || last < first || last - first >= ArchiveArray::Transient - 1)
        return false;
    objectsPerFile = last - first + 1;
    return true;
}

struct StageGuard
{
    ProgressHandler *progress;
    ~StageGuard()
    {
        if (progress)
            progress->endStage();
    }
};

// The four data locks in the one order of the header; members are built in
// declaration order and released in reverse.
struct AllLocks
{
    explicit AllLocks(Database &db)
        : edit(db.editLock()), commit(db.commitLock()), read(db.readLock()), delivery(db.deliveryLock())
    {
    }
    Tarnix::RecursiveLock::Guard edit;
    Tarnix::RecursiveLock::Guard commit;
    Tarnix::RecursiveLock::Guard read;
    Tarnix::RecursiveLock::Guard delivery;
};

bool resolveChoice(int choice, bool current)
{
    return choice == 0 ? current : choice == 1;
}

// Writes the files of one folder save as a whole: every file written while
// writeFiles runs is staged, then all move into place in one commit.
void saveFolderWhole(const QString &folder, const QString &infoFileName, const std::function<void()> &writeFiles)
{
    const QString record = FolderCommit::recordPath(folder, infoFileName);
    FolderCommit::recover(folder, record);
    Os::DurableBatch batch(FolderCommit::newGeneration());
    {
        Os::DurableBatch::Scope scope(batch);
        writeFiles();
    }
    FolderCommit::commit(folder, record, batch);
}

} // namespace

bool ArchiveArray::isBinary() const
{
    if (m_mask & BinaryBit)
        return true;
    if (m_mask & TextBit)
        return false;
    return !m_database || m_database->binary();
}

void ArchiveArray::read(InStream &stream)
{
    stream.setContextValue(ArrayIdKey, m_arrayId);
    stream.beginTag(ArrayTag);
    uint32_t count = 0;
    stream >> count;
    if (static_cast<uint64_t>(count) * MinimumRecordBytes > stream.bytesRemaining())
        throw archive_exception(9, NoId, m_arrayId, dbId());
    for (uint32_t i = 0; i < count; ++i) {
        stream.beginTag(SlotTag);
        uint32_t id = 0;
        uint32_t sequence = 0;
        uint32_t commitTime = 0;
        stream >> id >> sequence >> commitTime;
        // An id the array cannot hold is damage, never a slot to make.
        if (id >= capacity())
            throw archive_exception(9, id, m_arrayId, dbId());
        stream.setContextValue(ObjectIdKey, id);
        const uint32_t code = stream.peekTag();
        if (code == NullTag) {
            stream.beginTag(NullTag);
            stream.endTag(NullTag);
            if (isOccupied(id))
                throw archive_exception(9, id, m_arrayId, dbId());
            emptySlot(id, sequence, commitTime);
        } else {
            std::unique_ptr<ObjectBase> object(Registry::createObject(code));
            stream.beginTag(code);
            object->read(stream);
            stream.endTag(code);
            ObjectId reserved = id;
            reserveId(reserved);
            if (isOccupied(id))
                throw archive_exception(9, id, m_arrayId, dbId());
            storeObject(id, ObjectPtr<ObjectBase>(object.release(), sequence, commitTime));
        }
        stream.setContextValue(ObjectIdKey, QVariant());
        stream.endTag(SlotTag);
    }
    stream.endTag(ArrayTag);
    stream.setContextValue(ArrayIdKey, QVariant());
}

void ArchiveArray::loadArray(InStream *stream, const QString &folder, uint16_t highestVersion,
                             uint16_t *foundVersion)
{
    if (isTransient())
        return;
    if (stream) {
        read(*stream);
        return;
    }
    const Database &db = database();
    const QString base = folder + QLatin1Char('/') + m_name;
    auto noteVersion = [&](uint16_t version) {
        if (foundVersion && version > *foundVersion)
            *foundVersion = version;
    };
    if (QFileInfo(base).isDir()) {
        QDir dir(base);
        dir.setNameFilters({QStringLiteral("*.") + db.binarySuffix()});
        QStringList files = dir.entryList();
        bool binary = true;
        if (files.isEmpty()) {
            dir.setNameFilters({QStringLiteral("*.") + db.textSuffix()});
            files = dir.entryList();
            binary = false;
        }
        if (files.isEmpty())
            return;
        uint32_t first = 0;
        uint32_t perFile = 1;
        if (!parseRun(files.first(), first, perFile))
            throw archive_exception(9, NoId, m_arrayId, dbId());
        m_mask = (m_mask & ~(BinaryBit | TextBit | ObjectsPerFileMask)) | (binary ? BinaryBit : TextBit) | perFile;
        // Runs are read in id order, so the allocator's free list stays ascending.
        std::vector<std::pair<uint32_t, QString>> runs;
        for (const QString &name : files) {
            uint32_t start = 0;
            uint32_t ignored = 0;
            if (!parseRun(name, start, ignored))
                throw archive_exception(9, NoId, m_arrayId, dbId());
            runs.emplace_back(start, name);
        }
        std::stable_sort(runs.begin(), runs.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &run : runs) {
            InFile file(binary, base + QLatin1Char('/') + run.second, highestVersion, nullptr);
            read(file.stream());
            noteVersion(file.stream().version());
        }
        return;
    }
    bool binary = true;
    QString path = base + QLatin1Char('.') + db.binarySuffix();
    if (!QFileInfo(path).isFile()) {
        path = base + QLatin1Char('.') + db.textSuffix();
        if (!QFileInfo(path).isFile())
            return;
        binary = false;
    }
    m_mask = (m_mask & ~(BinaryBit | TextBit)) | (binary ? BinaryBit : TextBit);
    InFile file(binary, path, highestVersion, nullptr);
    read(file.stream());
    noteVersion(file.stream().version());
}

void ArchiveArray::writeBody(OutStream &stream, ObjectId first, ObjectId end) const
{
    stream.beginTag(ArrayTag, true);
    stream << static_cast<uint32_t>(end - first);
    for (ObjectId id = first; id < end; ++id) {
        const ObjectPtr<ObjectBase> &handle = slot(id);
        stream.beginTag(SlotTag, true);
        stream << id << handle.sequence() << handle.commitTime();
        if (handle.isValid()) {
            const uint32_t code = handle->typeCode();
            stream.beginTag(code, true);
            handle->write(stream);
            stream.endTag(code);
        } else {
            stream.beginTag(NullTag, false);
            stream.endTag(NullTag);
        }
        stream.endTag(SlotTag);
    }
    stream.endTag(ArrayTag);
}

void ArchiveArray::writeArray(OutStream *stream, uint16_t version, const QString &folder, bool all)
{
    if (isTransient())
        return;
    const uint32_t slotTotal = slotCount();
    if (stream) {
        writeBody(*stream, 0, slotTotal);
        return;
    }
    if (!all && m_modifiedBits.none())
        return;
    const Database &db = database();
    const bool binary = isBinary();
    const QString suffix = binary ? db.binarySuffix() : db.textSuffix();
    const uint32_t perFile = objectsPerFile();
    if (perFile == 0) {
        OutFile file(binary, folder + QLatin1Char('/') + m_name + QLatin1Char('.') + suffix, version, QByteArray());
        writeBody(file.stream(), 0, slotTotal);
        file.finish();
    } else {
        const QString sub = folder + QLatin1Char('/') + m_name;
        QDir().mkdir(sub);
        if (!QFileInfo(sub).isDir())
            throw std::runtime_error("Unable to open file");
        for (uint64_t first = 0; first < slotTotal; first += perFile) {
            const uint64_t last = std::min<uint64_t>(first + perFile - 1, slotTotal - 1);
            if (!all) {
                const auto next = first == 0 ? m_modifiedBits.find_first() : m_modifiedBits.find_next(first - 1);
                if (next == bitvector::npos || next > last)
                    continue;
            }
            const QString name = perFile == 1 ? QString::number(first)
                                              : QStringLiteral("%1-%2").arg(first).arg(first + perFile - 1);
            OutFile file(binary, sub + QLatin1Char('/') + name + QLatin1Char('.') + suffix, version, QByteArray());
            writeBody(file.stream(), static_cast<ObjectId>(first), static_cast<ObjectId>(last + 1));
            file.finish();
        }
    }
}

void Database::load(LoadSettings &settings)
{
    if (!m_initialised)
        throw archive_exception(4, NoId, NoId, m_dbId);
    AllLocks locks(*this);
    m_path = settings.path;
    m_streamData = settings.streamData;
    if (settings.callbacks)
        m_callbacks = *settings.callbacks;
    if (!settings.openExisting) {
        if (QFileInfo::exists(settings.path))
            throw archive_exception(5, NoId, NoId, m_dbId);
        m_uuid = QUuid::createUuid();
        m_modified = true;
        emit requestAutoSaveTimer();
        return;
    }
    const QFileInfo info(settings.path);
    if (!info.exists())
        throw archive_exception(5, NoId, NoId, m_dbId);
    ProgressHandler *progress = settings.progress;
    if (progress)
        progress->beginStage(m_creationOrder.size(), 0);
    StageGuard stage{progress};
    if (info.isFile())
        loadSingleFile(settings);
    else
        loadFolder(settings);
}

void Database::loadSingleFile(LoadSettings &settings)
{
    const QString suffix = QFileInfo(settings.path).suffix();
    bool binary = true;
    if (suffix == m_binarySuffix)
        binary = true;
    else if (suffix == m_textSuffix)
        binary = false;
    else
        throw archive_exception(5, NoId, NoId, m_dbId);
    m_binary = binary;
    m_singleFile = true;
    InFile file(binary, settings.path, settings.highestVersion, &settings.streamData);
    InStream &stream = file.stream();
    settings.foundVersion = stream.version();
    uint32_t openTag = DatabaseTag;
    if (stream.peekTag() == OldDatabaseTag) {
        openTag = OldDatabaseTag;
        stream.beginTag(OldDatabaseTag);
        stream >> m_uuid;
        m_saveId = QUuid();
    } else {
        stream.beginTag(DatabaseTag);
        stream >> m_uuid >> m_saveId;
    }
    uint64_t loaded = 0;
    for (;;) {
        uint32_t arrayId = 0;
        stream >> arrayId;
        if (arrayId == EndOfArrays)
            break;
        ArchiveArray *target = findArray(arrayId);
        if (!target)
            throw archive_exception(6, NoId, arrayId, NoId);
        if (settings.progress)
            settings.progress->setProgress(loaded);
        target->loadArray(&stream, QString(), settings.highestVersion, nullptr);
        ++loaded;
    }
    stream.endTag(openTag);
}

void Database::loadFolder(LoadSettings &settings)
{
    // A save cut short is finished or undone first, so exactly one saved
    // generation is read.
    try {
        FolderCommit::recover(settings.path, FolderCommit::recordPath(settings.path, m_infoFileName));
    } catch (const std::runtime_error &) {
        throw archive_exception(5, NoId, NoId, m_dbId);
    }
    QFile info(settings.path + QLatin1Char('/') + m_infoFileName);
    if (!QFileInfo(info.fileName()).isFile() || !info.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw archive_exception(5, NoId, NoId, m_dbId);
    QDataStream in(&info);
    QUuid uuid;
    QUuid saveId;
    in >> settings.streamData >> uuid;
    if (in.status() != QDataStream::Ok || uuid.isNull())
        throw archive_exception(5, NoId, NoId, m_dbId);
    if (!in.atEnd()) {
        in >> saveId;
        if (in.status() != QDataStream::Ok)
            saveId = QUuid();
    }
    m_uuid = uuid;
    m_saveId = saveId;
    uint64_t loaded = 0;
    for (ArrayId arrayId : m_creationOrder) {
        if (settings.progress)
            settings.progress->setProgress(loaded);
        m_arrays[arrayId]->loadArray(nullptr, settings.path, settings.highestVersion, &settings.foundVersion);
        ++loaded;
    }
}

void Database::writeInfoFile(const QString &folder, const QUuid &identifier, const QUuid &saveId) const
{
    Os::DurableFile file(folder + QLatin1Char('/') + m_infoFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Unable to open file");
    QDataStream out(&file);
    out << m_streamData << identifier << saveId;
    if (out.status() != QDataStream::Ok)
        file.cancelWriting();
    if (!file.commit())
        throw std::runtime_error("Error writing to file");
}

void Database::save(bool all, bool newSaveId)
{
    if (!m_initialised)
        throw archive_exception(4, NoId, NoId, m_dbId);
    Tarnix::RecursiveLock::Guard guard(m_commitLock);
    if (!m_modified && !all) {
        m_modified = false;
        return;
    }
    if (newSaveId)
        m_saveId = QUuid::createUuid();
    try {
        if (m_singleFile) {
            OutFile file(m_binary, m_path, m_version, m_streamData);
            OutStream &stream = file.stream();
            stream.beginTag(DatabaseTag, true);
            stream << m_uuid << m_saveId;
            for (ArrayId arrayId : m_creationOrder) {
                stream << arrayId;
                m_arrays[arrayId]->writeArray(&stream, m_version, QString(), all);
            }
            stream << EndOfArrays;
            stream.endTag(DatabaseTag);
            file.finish();
        } else {
            QDir().mkdir(m_path);
            if (!QFileInfo(m_path).isDir())
                throw archive_exception(7, NoId, NoId, m_dbId);
            saveFolderWhole(m_path, m_infoFileName, [&] {
                for (ArrayId arrayId : m_creationOrder)
                    m_arrays[arrayId]->writeArray(nullptr, m_version, m_path, all);
                writeInfoFile(m_path, m_uuid, m_saveId);
            });
            // Only a save that stands forgets what changed: after a failure
            // the next save writes every changed file again.
            if (!all) {
                for (ArrayId arrayId : m_creationOrder)
                    m_arrays[arrayId]->modifiedBits().reset();
            }
        }
    } catch (const archive_exception &) {
        throw;
    } catch (const std::runtime_error &) {
        throw archive_exception(7, NoId, NoId, m_dbId);
    }
    m_modified = false;
}

QUuid Database::writeCopy(const QString &path, uint16_t version, bool binary, bool singleFile,
                          const QUuid *identifier)
{
    const QUuid written = identifier ? *identifier : m_uuid;
    const uint32_t formatBits = binary ? ArchiveArray::BinaryBit : ArchiveArray::TextBit;
    // Every array is written in the chosen format and keeps its own afterwards.
    auto writeEach = [&](OutStream *stream, const QString &folder) {
        for (ArrayId arrayId : m_creationOrder) {
            ArchiveArray &target = *m_arrays[arrayId];
            const uint32_t mask = target.mask();
            if (stream)
                *stream << arrayId;
            target.setMask((mask & ~(ArchiveArray::BinaryBit | ArchiveArray::TextBit)) | formatBits);
            try {
                target.writeArray(stream, version, folder, true);
            } catch (...) {
                target.setMask(mask);
                throw;
            }
            target.setMask(mask);
        }
    };
    try {
        if (singleFile) {
            const QString suffix = QFileInfo(path).suffix();
            if (suffix != (binary ? m_binarySuffix : m_textSuffix))
                throw archive_exception(7, NoId, NoId, m_dbId);
            OutFile file(binary, path, version, m_streamData);
            OutStream &stream = file.stream();
            stream.beginTag(DatabaseTag, true);
            stream << written << QUuid();
            writeEach(&stream, QString());
            stream << EndOfArrays;
            stream.endTag(DatabaseTag);
            file.finish();
        } else {
            if (QFileInfo::exists(path) &&
                !QDir(path).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty())
                throw archive_exception(7, NoId, NoId, m_dbId);
            QDir().mkdir(path);
            if (!QFileInfo(path).isDir())
                throw archive_exception(7, NoId, NoId, m_dbId);
            saveFolderWhole(path, m_infoFileName, [&] {
                writeEach(nullptr, path);
                writeInfoFile(path, written, QUuid());
            });
        }
    } catch (const archive_exception &) {
        throw;
    } catch (const std::runtime_error &) {
        throw archive_exception(7, NoId, NoId, m_dbId);
    }
    return written;
}

void Database::saveAs(const QString &path, uint16_t version, int binaryChoice, int singleFileChoice,
                      const QUuid *identifier)
{
    Tarnix::RecursiveLock::Guard guard(m_commitLock);
    const bool binary = resolveChoice(binaryChoice, m_binary);
    const bool singleFile = resolveChoice(singleFileChoice, m_singleFile);
    const QUuid written = writeCopy(path, version, binary, singleFile, identifier);
    m_uuid = written;
    m_saveId = QUuid::createUuid();
    m_path = path;
    m_singleFile = singleFile;
    m_binary = binary;
    m_version = version;
    m_modified = false;
}

bool Database::exportArray(ArrayId arrayId, const QString &folder)
{
    Tarnix::RecursiveLock::Guard guard(m_commitLock);
    ArchiveArray &target = array(arrayId);
    const uint32_t mask = target.mask();
    // Written as one file for the duration, transient arrays included.
    target.setMask(mask & ~ArchiveArray::ObjectsPerFileMask);
    try {
        target.writeArray(nullptr, m_version, folder, true);
    } catch (const archive_exception &) {
        target.setMask(mask);
        throw;
    } catch (const std::runtime_error &) {
        target.setMask(mask);
        throw archive_exception(7, NoId, arrayId, m_dbId);
    }
    target.setMask(mask);
    return true;
}

void Database::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == 0 || (id != m_quietTimer && id != m_maximumTimer))
        return;
    {
        Tarnix::RecursiveLock::Guard guard(m_commitLock);
        try {
            save(false, false);
        } catch (const archive_exception &) {
            Tarnix::logPrintf(114, "Error autosaving database\n");
        } catch (const std::runtime_error &) {
            Tarnix::logPrintf(114, "Error autosaving database\n");
        }
    }
    if (m_quietTimer != 0)
        killTimer(m_quietTimer);
    if (m_maximumTimer != 0)
        killTimer(m_maximumTimer);
    m_quietTimer = 0;
    m_maximumTimer = 0;
}

void loadDatabase(LoadSettings &settings, uint32_t dbId)
{
    Database::find(dbId).load(settings);
}

void saveDatabase(uint32_t dbId, uint32_t options)
{
    Database::find(dbId).save((options & SaveAll) != 0, (options & SaveNewId) != 0);
}

void saveDatabaseAs(const QString &path, uint16_t version, int binaryChoice, int singleFileChoice,
                    const QUuid *identifier, uint32_t dbId)
{
    Database::find(dbId).saveAs(path, version, binaryChoice, singleFileChoice, identifier);
}

bool exportArray(ArrayId arrayId, const QString &folder, uint32_t dbId)
{
    return Database::find(dbId).exportArray(arrayId, folder);
}

} // namespace Archive
