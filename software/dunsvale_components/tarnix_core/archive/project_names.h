#pragma once

#include <QString>

// The database folder inside a project's working folder and its marker.
extern const QString DatabaseFolderName;
extern const QString ProjectMarkerName;
// The manifest entry of a controller package.
extern const QString MigrationEntryName;
// The other project kind's names; no project of this program uses them.
extern const QString YixDatabaseFolderName;
extern const QString YixProjectMarkerName;
extern const QString ArchiveWord;
