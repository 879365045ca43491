#include "tarnix_core/io/frame_caches.h"

#include "os/file_system.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/project_names.h"
#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/io/project_folders.h"
#include "tarnix_core/util/progress_handler.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>

namespace FrameCaches {

namespace {

constexpr uint32_t ManifestMagic = 0x5465726E;
constexpr uint16_t ManifestVersion = 1;

bool takesCaches(int kind)
{
    return kind == 1 || kind == 2 || kind == 3 || kind == 7;
}

} // namespace

bool saveMatrixEffectCaches(const QString &workingFolder, FileArchive &archive, int32_t controllerId,
                            const QSet<QUuid> &excludedCaches, ProgressHandler *progress, const ModelAccess &model,
                            uint32_t dbId)
{
    const uint32_t frameArrays = Archive::arrayObjectCount(FrameArrayArray, dbId);
    if (frameArrays == 0)
        return true;
    const auto controller =
        Archive::getObject(ControllerArray, static_cast<Archive::ObjectId>(controllerId), dbId);
    if (!controller || !takesCaches(model.controllerKind(*controller)))
        return true;
    if (progress) {
        progress->beginStage(frameArrays, 0);
        progress->setDetailText(QCoreApplication::translate("FrameCaches", "Saving matrix effects..."));
    }
    const QString source = workingFolder + QLatin1Char('/') + FrameArraysFolderName + QStringLiteral("/%1.ffa");
    auto cursor = Archive::objects(FrameArrayArray, dbId);
    while (cursor.next()) {
        const QString uuidText = model.uuidAt(*cursor.current(), controllerId).toString(QUuid::WithBraces);
        const QString entry = FrameArraysFolderName + QStringLiteral("/%1.fa").arg(uuidText);
        if (excludedCaches.contains(QUuid(uuidText)))
            archive.addEmptyFile(entry);
        else
            archive.add(source.arg(uuidText), entry);
        if (progress) {
            if (progress->isCancelled()) {
                progress->endStage();
                return false;
            }
            progress->advance(1);
        }
    }
    if (progress)
        progress->endStage();
    return true;
}

void writeMigrationManifest(FileArchive &archive, int32_t controllerId, int32_t manifestValue)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out << ManifestMagic << ManifestVersion << controllerId << manifestValue;
    buffer.close();
    archive.addData(bytes, MigrationEntryName);
}

bool removeCachedFolders(const QString &workingFolder, const QStringList &names, QString &error)
{
    for (const QString &name : names) {
        const QString path = workingFolder + QLatin1Char('/') + name;
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        if (!FileUtils::removeRecursively(path)) {
            error = QCoreApplication::translate("FrameCaches", "Failed to remove old cached data");
            return true;
        }
    }
    return false;
}

bool holdsCaches(const QString &workingFolder)
{
    const QDir caches(workingFolder + QLatin1Char('/') + FrameArraysFolderName);
    return caches.exists() && !caches.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

QDateTime lastModified(const QString &workingFolder)
{
    const QFileInfo marker(workingFolder + QLatin1Char('/') + DatabaseFolderName + QLatin1Char('/') +
                           ProjectMarkerName);
    return marker.exists() ? marker.lastModified() : QDateTime();
}

} // namespace FrameCaches
