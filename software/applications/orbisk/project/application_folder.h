#pragma once

#include <QString>

// The canonical path of a sub-folder installed beside the program, or one
// level above it (a build tree); empty text when neither exists.
QString applicationFolderPath(const QString &name);
// The same search from a given program folder, so it can be tried without
// moving the binary.
QString applicationFolderPathFrom(const QString &programFolder, const QString &name);
