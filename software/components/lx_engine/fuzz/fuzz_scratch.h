#pragma once

// One scratch folder per fuzz process for readers that take files, in
// memory-backed /dev/shm where there is one.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace FuzzScratch {

inline QString folder()
{
    static std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    }();
    return dir->path() + QLatin1Char('/');
}

} // namespace FuzzScratch
