#pragma once

#include <QString>

// The folder of the built-in city and time-zone lists, made available on
// first use: the list files are linked into a static library.
QString geoResourceFolder();

// Path of a file of the folder; the separator is added unless it is there.
QString geoFilePath(const QString &folder, const QString &name);
