#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QIODevice;

// What the monitor hands the reporter after a crash, in a small file of the private crash folder.
struct CrashHandOver
{
    QString dumpPath;
    QDateTime crashTime;
    QStringList outputLog;
};

bool writeCrashHandOver(QIODevice& device, const CrashHandOver& handOver);
// Reads what a monitor wrote. The list stops at the first damaged entry; its count is never
// trusted beyond what the remaining bytes can hold. False when the path or time is damaged.
bool readCrashHandOver(QIODevice& device, CrashHandOver& handOver);

// The private crash folder of the crash tools, or empty.
QString crashToolsFolder();
// True for a regular file (not a link) directly inside the private crash folder.
bool isInCrashToolsFolder(const QString& path);
