#pragma once

// The crash tools' private folder of a fuzz process. Seeds name files in it,
// so it lies at one known place: the runtime folder below is the process's
// XDG_RUNTIME_DIR, in memory-backed /dev/shm where there is one.

#include "crash_monitor/crash_hand_over.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>

namespace CrashFuzz {

inline QString runtimeFolder()
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + QStringLiteral("/tirnel-crash-fuzz");
}

// Points the crash tools at the runtime folder and answers their folder.
inline QString useRuntimeFolder()
{
    const QString runtime = runtimeFolder();
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    const QString folder = crashToolsFolder();
    if (folder.isEmpty())
        abort();
    return folder;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        abort();
}

} // namespace CrashFuzz
