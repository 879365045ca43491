#pragma once

// What every benchmark of the application object needs: private settings
// and data folders, and the offscreen platform unless one is chosen.

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

inline void shellBenchEnvironment()
{
    static QTemporaryDir *root = [] {
        auto *folder = new QTemporaryDir;
        for (const char *name : {"home", "config", "data", "cache", "run"})
            QDir(folder->path()).mkpath(QString::fromLatin1(name));
        qputenv("HOME", (folder->path() + QStringLiteral("/home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (folder->path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (folder->path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (folder->path() + QStringLiteral("/cache")).toLocal8Bit());
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return folder;
    }();
    (void)root;
}
