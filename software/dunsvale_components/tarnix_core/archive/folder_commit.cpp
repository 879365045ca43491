#include "tarnix_core/archive/folder_commit.h"

#include "os/durable_file.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Archive {

namespace {

constexpr quint32 RecordMagic = 0x57474E31;
constexpr quint32 RecordFormat = 1;
// Names in a record are read from disk: a bounded number of them.
constexpr quint32 MaximumEntries = 1u << 22;

struct Record
{
    QString generation;
    std::vector<std::pair<QString, QString>> entries; // staged, target; relative to the folder
};

[[noreturn]] void damaged()
{
    throw std::runtime_error("Error file not in valid format");
}

// A name from the record must stay inside the database folder.
QString insideFolder(const QString &folder, const QString &relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        damaged();
    const QString cleaned = QDir::cleanPath(relative);
    if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../")) || cleaned == QLatin1String("."))
        damaged();
    return folder + QLatin1Char('/') + cleaned;
}

Record readRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to open file");
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_5_4);
    quint32 magic = 0;
    quint32 format = 0;
    quint32 count = 0;
    Record record;
    in >> magic >> format >> record.generation >> count;
    if (in.status() != QDataStream::Ok || magic != RecordMagic || format != RecordFormat || count > MaximumEntries ||
        record.generation.isEmpty())
        damaged();
    for (quint32 i = 0; i < count; ++i) {
        QString staged;
        QString target;
        in >> staged >> target;
        if (in.status() != QDataStream::Ok)
            damaged();
        // Only files staged by this generation may move into place.
        const QString stagedName = QFileInfo(staged).fileName();
        if (!Os::isDurableTempName(stagedName) ||
            !stagedName.endsWith(QLatin1Char('.') + record.generation + QStringLiteral(".tmp")))
            damaged();
        record.entries.emplace_back(staged, target);
    }
    return record;
}

QString relativeTo(const QString &folder, const QString &path)
{
    return QDir(folder).relativeFilePath(path);
}

void removeLeftovers(const QString &folder)
{
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            for (const QFileInfo &inner : QDir(entry.filePath()).entryInfoList(QDir::Files | QDir::Hidden)) {
                if (Os::isDurableTempName(inner.fileName()))
                    QFile::remove(inner.filePath());
            }
        } else if (Os::isDurableTempName(entry.fileName())) {
            QFile::remove(entry.filePath());
        }
    }
}

} // namespace

QString FolderCommit::recordPath(const QString &folder, const QString &infoFileName)
{
    return folder + QLatin1Char('/') + infoFileName + QStringLiteral(".commit");
}

QString FolderCommit::newGeneration()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

void FolderCommit::recover(const QString &folder, const QString &recordPath)
{
    if (QFileInfo::exists(recordPath)) {
        const Record record = readRecord(recordPath);
        std::set<QString> folders{folder};
        for (const auto &entry : record.entries) {
            const QString staged = insideFolder(folder, entry.first);
            const QString target = insideFolder(folder, entry.second);
            if (QFileInfo::exists(staged)) {
                if (!Os::renameFile(staged, target))
                    throw std::runtime_error("Error writing to file");
            } else if (!QFileInfo::exists(target)) {
                damaged();
            }
            folders.insert(QFileInfo(target).path());
        }
        for (const QString &changed : folders) {
            if (!Os::syncFolder(changed))
                throw std::runtime_error("Error writing to file");
        }
        // Unsynced on purpose: a record that comes back after a crash finds
        // its files in place and only goes again.
        if (!QFile::remove(recordPath))
            throw std::runtime_error("Error writing to file");
    }
    removeLeftovers(folder);
}

void FolderCommit::commit(const QString &folder, const QString &recordPath, Os::DurableBatch &batch)
{
    if (!batch.sync())
        throw std::runtime_error("Error writing to file");
    Os::DurableFile file(recordPath);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Unable to open file");
    {
        QDataStream out(&file);
        out.setVersion(QDataStream::Qt_5_4);
        out << RecordMagic << RecordFormat << batch.tag() << static_cast<quint32>(batch.entries().size());
        for (const Os::DurableBatch::Entry &entry : batch.entries())
            out << relativeTo(folder, entry.staged) << relativeTo(folder, entry.target);
        if (out.status() != QDataStream::Ok)
            file.cancelWriting();
    }
    if (!file.commit()) {
        // The record may be in place although its folder sync failed: then
        // the save stands and is finished, but is still reported as failed.
        if (QFileInfo::exists(recordPath)) {
            batch.release();
            try {
                recover(folder, recordPath);
            } catch (const std::runtime_error &) {
            }
        }
        throw std::runtime_error("Error writing to file");
    }
    batch.release();
    recover(folder, recordPath);
}

} // namespace Archive
