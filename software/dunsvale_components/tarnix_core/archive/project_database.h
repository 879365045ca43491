#pragma once

#include "tarnix_core/archive/database.h"

#include <QByteArray>
#include <QString>

// How the application opens, creates and copies the database of a project's
// working folder.
namespace ProjectDatabase {

// The load settings for the database folder of the working folder; the
// version header is the project's own stream data.
Archive::LoadSettings loadSettings(const QString &workingFolder, bool openExisting, const QByteArray &versionHeader);
// Creates the project database and loads or starts it; answers its dbId.
uint32_t open(Archive::LoadSettings &settings);
// Save-as at the program's stream version, keeping format and form.
void saveAs(const QString &path, uint32_t dbId);

} // namespace ProjectDatabase
