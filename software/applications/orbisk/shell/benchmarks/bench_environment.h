#pragma once

// What every benchmark of the application object needs: private settings
// and data folders, and the offscreen platform unless one is chosen.

#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_project_initialiser.h"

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

// The program without its new-project wizard: a new project takes the
// wizard's default answers at once, as the tests' program does, instead of
// waiting in the wizard's modal loop for a person.
class ShellBenchApp : public LumekApp
{
public:
    using LumekApp::LumekApp;
    std::unique_ptr<ArchiveProjectInitialiser> newProjectInitialiser() override
    {
        return std::make_unique<LumekProjectInitialiser>();
    }
};
