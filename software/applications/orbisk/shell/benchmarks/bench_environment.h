#pragma once

// What every benchmark of the application object needs: private settings
// and data folders, and the offscreen platform unless one is chosen.

#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_project_initialiser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <random>
#include <vector>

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

// A file of random bytes, as compressed media or a project package are to
// every reader and packer.
inline bool writeRandomBenchFile(const QString &path, qint64 size, std::mt19937_64 &random)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::vector<quint64> block(1 << 17);
    for (qint64 written = 0; written < size;) {
        for (quint64 &word : block)
            word = random();
        const qint64 n = std::min<qint64>(size - written, qint64(block.size() * sizeof(quint64)));
        if (file.write(reinterpret_cast<const char *>(block.data()), n) != n)
            return false;
        written += n;
    }
    return true;
}
