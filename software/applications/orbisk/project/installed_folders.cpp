/*
 * Finds installed folders and files by trying candidate paths in a fixed order and answering the
 * first that exists. The public functions feed the running program's folder, and for the two
 * searches by name also the data folder set at build time, into the "From" variants, which do the
 * work. A search by name answers an empty string when nothing is found, while the themes lookup
 * answers a fallback path that it does not check.
 */
#include "orbisk/project/installed_folders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

QString orbiskInstalledDataFolder()
{
#ifdef TIRNEL_INSTALLED_DATA_DIR
    // The macro must be a quoted string literal. Without it the empty answer takes the data folder
    // out of the search.
    return QStringLiteral(TIRNEL_INSTALLED_DATA_DIR);
#else
    return QString();
#endif
}

QStringList orbiskInstalledCandidates(const QString &programFolder, const QString &dataFolder, const QString &name)
{
    QStringList candidates{programFolder + QLatin1Char('/') + name, programFolder + QStringLiteral("/../") + name};
    if (!dataFolder.isEmpty())
        candidates << dataFolder + QLatin1Char('/') + name;
    return candidates;
}

} // namespace

QString findInstalledFolderFrom(const QString &programFolder, const QString &dataFolder, const QString &name)
{
    for (const QString &candidate : orbiskInstalledCandidates(programFolder, dataFolder, name)) {
        const QFileInfo info(candidate);
        // Tested first because canonicalFilePath gives an empty string for a path that does not
        // exist. The canonical form also removes the "/../" of the second candidate.
        if (info.exists())
            return info.canonicalFilePath();
    }
    return QString();
}

QString findInstalledFileFrom(const QString &programFolder, const QString &dataFolder, const QString &name)
{
    for (const QString &candidate : orbiskInstalledCandidates(programFolder, dataFolder, name)) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

QString themesFolderFrom(const QString &programFolder)
{
    const QString beside = programFolder + QStringLiteral("/themes");
    if (QFileInfo::exists(beside))
        return beside;
    return programFolder + QStringLiteral("/tirnel/themes");
}

QString findInstalledFolder(const QString &name)
{
    return findInstalledFolderFrom(QCoreApplication::applicationDirPath(), orbiskInstalledDataFolder(), name);
}

QString findInstalledFile(const QString &name)
{
    return findInstalledFileFrom(QCoreApplication::applicationDirPath(), orbiskInstalledDataFolder(), name);
}

QString themesFolder()
{
    return themesFolderFrom(QCoreApplication::applicationDirPath());
}
