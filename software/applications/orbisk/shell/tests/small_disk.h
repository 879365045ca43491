#pragma once
// Filling and checking the small disk of one test.
#include "os/tests/small_disk.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace ShellTest {

using SmallDisk::runOnSmallDisk;
using SmallDisk::smallDisk;

// Writes until the file system has no room left; the filler's size.
inline qint64 fillDisk(const QString &filler)
{
    QFile file(filler);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return -1;
    const QByteArray block(64 * 1024, 'x');
    const QByteArray small(512, 'x');
    for (int i = 0; i < 100000 && file.write(block) == block.size(); ++i) {
    }
    for (int i = 0; i < 100000 && file.write(small) == small.size(); ++i) {
    }
    return file.size();
}

// The hidden, temporary or partial files a save could leave in a folder.
inline QStringList strays(const QString &folder, const QStringList &expected)
{
    QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        found.removeAll(name);
    return found;
}

} // namespace ShellTest
