/*
 * Supplies ArchiveProject with the place of the working folders and with a header kept in
 * m_header, which reading fills and writing stores. A changed project uuid goes into that same
 * header, so projectUuid() and the next header write both give it.
 */
#include "orbisk/project/vastel_base_project.h"

#include "tarnix_core/archive/project_names.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

VastelBaseProject::VastelBaseProject(bool keepFolder, uint32_t maxFolders) : ArchiveProject(keepFolder, maxFolders) {}

QString VastelBaseProject::projectsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DataLocation) + QStringLiteral("/projects/");
}

bool VastelBaseProject::writeFileHeader(QIODevice &device)
{
    return m_header.write(device);
}

int VastelBaseProject::readFileHeader(QIODevice &device, QString &error)
{
    return m_header.read(device, error);
}

// Relies on the header already being read, as its version decides whether scene.wrel is renamed.
// If version 2 has both old files and no static_scene.wrel, palette.wrel takes that name and
// scene.wrel stays.
bool VastelBaseProject::upgradeFileLayout(const QString &folder)
{
    const QString db = folder + QLatin1Char('/') + DatabaseFolderName + QLatin1Char('/');
    const QString target = db + QStringLiteral("static_scene.wrel");
    // QFile::rename never replaces an existing file, which is what keeps a
    // newer array file when an old one of the same meaning is also present.
    const QString palette = db + QStringLiteral("palette.wrel");
    if (QFileInfo::exists(palette))
        QFile::rename(palette, target);
    if (m_header.version < 3) {
        const QString scene = db + QStringLiteral("scene.wrel");
        if (QFileInfo::exists(scene))
            QFile::rename(scene, target);
    }
    return true;
}

void VastelBaseProject::projectUuidChanged(const QUuid &uuid)
{
    m_header.uuid = uuid;
}
