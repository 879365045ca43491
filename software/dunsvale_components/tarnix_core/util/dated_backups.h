#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>

// The dated backups of a project file beside it: <base>_bak_<date>_<time>.<suffix>.
struct DatedBackups
{
    // Local time in seconds since 1970 to file name, oldest first; a second
    // file of the same time replaces the first here but still counts.
    std::map<uint32_t, QString> byTime;
    unsigned count = 0;
};

DatedBackups findDatedBackups(const QString &projectPath);
// Deletes the oldest dated backups until fewer than keep are left, so that
// the one about to be taken makes keep. With keep 0 nothing is deleted.
void pruneDatedBackupFiles(const QString &projectPath, unsigned keep);
QString datedBackupPath(const QString &projectPath, const QDateTime &when);
