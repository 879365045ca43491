/*
 * Prepares load settings, opens a project database from them and saves copies of it. The settings
 * from loadSettings go to open, whose id then serves saveAs.
 */
#include "tarnix_core/archive/project_database.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/project_names.h"

namespace ProjectDatabase {

Archive::LoadSettings loadSettings(const QString &workingFolder, bool openExisting, const QByteArray &versionHeader)
{
    Archive::LoadSettings settings;
    settings.path = workingFolder + QLatin1Char('/') + DatabaseFolderName;
    settings.highestVersion = CurrentStreamVersion;
    settings.openExisting = openExisting;
    settings.streamData = versionHeader;
    settings.progress = nullptr;
    settings.foundVersion = 0;
    return settings;
}

uint32_t open(Archive::LoadSettings &settings)
{
    // loadDatabase works on an existing id, so the database is made first and must be taken back
    // if loading throws.
    const uint32_t dbId = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    try {
        Archive::loadDatabase(settings, dbId);
    } catch (...) {
        // A failed load leaves a partly filled database that nobody may use.
        Archive::clearDatabase(dbId);
        Archive::deleteDatabase(dbId);
        // The caller sees the load's own exception and never receives the dead id.
        throw;
    }
    return dbId;
}

void saveAs(const QString &path, uint32_t dbId)
{
    Archive::saveDatabaseAs(path, CurrentStreamVersion, 0, 0, nullptr, dbId);
}

} // namespace ProjectDatabase
