#include "tarnix_core/io/resource_manager.h"

#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/util/progress_handler.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

constexpr qint64 HashPiece = 1024;
constexpr qint64 HashLimit = 1048576;

int lowestBit(uint32_t value)
{
    for (int bit = 0; bit < 32; ++bit) {
        if (value & (1u << bit))
            return bit;
    }
    return -1;
}

ResourceRecord makeRecord(const QUuid &uuid, const QByteArray &hash, const QString &source, const QString &stored)
{
    ResourceRecord record;
    record.uuid = uuid;
    record.contentHash = hash;
    record.sourcePath = source;
    record.storedPath = stored;
    record.stored = !stored.isEmpty();
    return record;
}

} // namespace

ResourceManager::~ResourceManager() = default;

QByteArray ResourceManager::fileHash(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    char buffer[HashPiece];
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(buffer, HashPiece);
        if (got <= 0)
            break;
        hash.addData(buffer, static_cast<int>(got));
        total += got;
        if (got < HashPiece || total >= HashLimit)
            break;
    }
    return hash.result().toHex() + QByteArray::number(file.size());
}

QUuid ResourceManager::addFile(const QString &path)
{
    const QByteArray hash = fileHash(path);
    auto &byHash = m_records.get<ByHash>();
    auto found = byHash.lower_bound(hash);
    if (found != byHash.end() && found->contentHash == hash)
        return found->uuid;
    const QUuid uuid = QUuid::createUuid();
    m_records.get<2>().push_back(makeRecord(uuid, hash, path, QString()));
    return uuid;
}

std::pair<QUuid, ResourceManager::RegisterResult> ResourceManager::registerResource(const QUuid &uuid,
                                                                                    const QString &path,
                                                                                    uint32_t kinds)
{
    if (uuid.isNull())
        return {QUuid(), Known};
    const QByteArray hash = fileHash(path);
    if (hash.isEmpty())
        return {uuid, FileMissing};
    auto &byUuid = m_records.get<ByUuid>();
    auto found = byUuid.find(uuid);
    if (found == byUuid.end()) {
        ResourceRecord record = makeRecord(uuid, hash, path, QString());
        record.kindMask = kinds;
        m_records.get<2>().push_back(record);
        return {uuid, Added};
    }
    if (found->contentHash != hash)
        return {uuid, Conflict};
    byUuid.modify(found, [kinds](ResourceRecord &record) { record.kindMask |= kinds; });
    return {uuid, Known};
}

void ResourceManager::scanFolder(const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo &info : files) {
        const QUuid uuid(info.fileName().section(QLatin1Char('.'), 0, 0));
        if (uuid.isNull())
            continue;
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + info.fileName());
        m_records.get<2>().push_back(makeRecord(uuid, fileHash(path), QString(), path));
    }
}

QUuid ResourceManager::findByFile(const QString &path) const
{
    const auto &byHash = m_records.get<ByHash>();
    auto found = byHash.find(fileHash(path));
    return found != byHash.end() ? found->uuid : QUuid();
}

QString ResourceManager::filePath(const QUuid &uuid) const
{
    const ResourceRecord *found = record(uuid);
    if (!found)
        return QString();
    return found->storedPath.isEmpty() ? found->sourcePath : found->storedPath;
}

QString ResourceManager::storedFileName(const ResourceRecord &record)
{
    const QString &path = record.storedPath.isEmpty() ? record.sourcePath : record.storedPath;
    const QFileInfo source(path);
    const QString braced = record.uuid.toString(QUuid::WithBraces);
    // A long name with an early dot would make a copy no file system takes,
    // and a packed entry that no later opening could unpack: the last suffix
    // then stands for the rest. The uuid alone names the file on reading.
    constexpr int LongestFileName = 255;
    for (const QString &suffix : {source.completeSuffix(), source.suffix()}) {
        const QString name = suffix.isEmpty() ? braced : braced + QLatin1Char('.') + suffix;
        if (suffix.isEmpty() || QFile::encodeName(name).size() <= LongestFileName)
            return name;
    }
    return braced;
}

void ResourceManager::setUsage(const QUuid &uuid, uint32_t kindBit, bool add)
{
    const int bit = lowestBit(kindBit);
    auto &byUuid = m_records.get<ByUuid>();
    auto found = byUuid.find(uuid);
    if (uuid.isNull() || found == byUuid.end() || bit < 0)
        return;
    byUuid.modify(found, [&](ResourceRecord &record) {
        int32_t &counter = record.usageCounts[static_cast<size_t>(bit)];
        if (add) {
            ++counter;
            record.kindMask |= kindBit;
        } else if (counter > 0 && --counter == 0) {
            record.kindMask &= ~kindBit;
        }
    });
}

bool ResourceManager::isUsed(const QUuid &uuid, uint32_t kinds) const
{
    const ResourceRecord *found = record(uuid);
    if (!found)
        return false;
    for (int bit = 0; bit < 32; ++bit) {
        if ((kinds & (1u << bit)) && found->usageCounts[static_cast<size_t>(bit)] != 0)
            return true;
    }
    return false;
}

void ResourceManager::copyIntoFolder(const QString &folder, uint32_t kinds)
{
    const bool existed = QFileInfo(folder).isDir();
    bool made = existed;
    auto &inOrder = m_records.get<2>();
    for (auto it = inOrder.begin(); it != inOrder.end(); ++it) {
        if ((it->kindMask & kinds) == 0) {
            if (!it->storedPath.isEmpty())
                inOrder.modify(it, [](ResourceRecord &record) { record.stored = false; });
            continue;
        }
        if (!it->storedPath.isEmpty())
            continue;
        bool counted = false;
        for (int bit = 0; bit < 32 && !counted; ++bit)
            counted = (kinds & (1u << bit)) && it->usageCounts[static_cast<size_t>(bit)] != 0;
        if (!counted)
            continue;
        if (!made) {
            if (!QDir().mkpath(folder))
                return;
            made = true;
        }
        const QString destination = QDir::cleanPath(folder + QLatin1Char('/') + storedFileName(*it));
        if (QFile::copy(it->sourcePath, destination)) {
            inOrder.modify(it, [&](ResourceRecord &record) {
                record.sourcePath.clear();
                record.storedPath = destination;
                record.stored = true;
            });
        }
    }
}

void ResourceManager::relocate(const QString &oldFolder, const QString &newFolder)
{
    const QString from = QDir::cleanPath(oldFolder);
    const QString to = QDir::cleanPath(newFolder);
    auto &inOrder = m_records.get<2>();
    for (auto it = inOrder.begin(); it != inOrder.end(); ++it) {
        if (it->stored && it->storedPath.startsWith(from, Qt::CaseSensitive)) {
            inOrder.modify(it, [&](ResourceRecord &record) {
                record.storedPath = to + record.storedPath.mid(from.size());
            });
        }
    }
}

bool ResourceManager::packResources(FileArchive &archive, const QString &folderName, uint32_t kinds,
                                    const QSet<QUuid> &always, const QSet<QUuid> &empty, ProgressHandler *progress)
{
    QString prefix = folderName;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    std::vector<std::pair<QString, QString>> queued;
    for (const ResourceRecord &record : m_records.get<2>()) {
        bool counted = false;
        for (int bit = 0; bit < 32 && !counted; ++bit)
            counted = (kinds & (1u << bit)) && record.usageCounts[static_cast<size_t>(bit)] != 0;
        if (!((counted && (kinds & record.kindMask) != 0) || always.contains(record.uuid)))
            continue;
        const QString entry = prefix + storedFileName(record);
        if (empty.contains(record.uuid)) {
            archive.addEmptyFile(entry);
            continue;
        }
        queued.emplace_back(record.storedPath.isEmpty() ? record.sourcePath : record.storedPath, entry);
    }
    if (queued.empty())
        return true;
    if (progress)
        progress->beginStage(queued.size(), 0);
    bool whole = true;
    uint64_t done = 0;
    for (const auto &file : queued) {
        // A missing file adds nothing; one that exists must arrive whole.
        if (!archive.add(file.first, file.second) && QFileInfo::exists(file.first)) {
            whole = false;
            break;
        }
        ++done;
        if (progress) {
            if (progress->isCancelled())
                break;
            progress->setProgress(done);
        }
    }
    if (progress)
        progress->endStage();
    return whole;
}

const ResourceRecord *ResourceManager::record(const QUuid &uuid) const
{
    const auto &byUuid = m_records.get<ByUuid>();
    auto found = byUuid.find(uuid);
    return found != byUuid.end() ? &*found : nullptr;
}
