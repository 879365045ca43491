/*
 * Finds a named folder near the program, trying the nearer place first.
 */
#include "orbisk/project/application_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString applicationFolderPathFrom(const QString &programFolder, const QString &name)
{
    for (const QString &candidate : {programFolder + QLatin1Char('/') + name,
                                     programFolder + QStringLiteral("/../") + name}) {
        const QFileInfo info(candidate);
        // A plain file of that name is passed over. The canonical path has the ".." and symbolic
        // links resolved.
        if (info.isDir())
            return info.canonicalFilePath();
    }
    return QString();
}

QString applicationFolderPath(const QString &name)
{
    return applicationFolderPathFrom(QCoreApplication::applicationDirPath(), name);
}
