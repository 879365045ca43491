/*
 * Defines the shared file and folder names; ProjectDatabase builds its path from
 * DatabaseFolderName, so changing that value moves where databases are looked for.
 */
#include "tarnix_core/archive/project_names.h"

const QString DatabaseFolderName = QStringLiteral("archive.wrel");
const QString ProjectMarkerName = QStringLiteral(".vastel_project");
const QString MigrationEntryName = QStringLiteral(".migration");
const QString YixDatabaseFolderName = QStringLiteral("archive.olvo");
const QString YixProjectMarkerName = QStringLiteral(".yix_project");
const QString ArchiveWord = QStringLiteral("archive");
