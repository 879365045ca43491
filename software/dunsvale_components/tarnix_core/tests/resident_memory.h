#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// What a reading costs in memory, for tests that bound it: the process's
// resident size in MB, now ("VmRSS:") or at its peak ("VmHWM:") since the
// last reset.
namespace ResidentMemory {

inline qint64 megabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

inline bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace ResidentMemory
