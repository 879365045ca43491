#pragma once

#include <QString>

// Folders and files installed beside the program: the program's folder, then
// the folder above it (a build tree), then the configured data folder.
QString findInstalledFolder(const QString &name);
QString findInstalledFile(const QString &name);
QString themesFolder();

// The same searches from given folders, so they can be tried without moving
// the program.
QString findInstalledFolderFrom(const QString &programFolder, const QString &dataFolder, const QString &name);
QString findInstalledFileFrom(const QString &programFolder, const QString &dataFolder, const QString &name);
QString themesFolderFrom(const QString &programFolder);
