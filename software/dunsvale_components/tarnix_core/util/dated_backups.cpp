#include "tarnix_core/util/dated_backups.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

DatedBackups findDatedBackups(const QString &projectPath)
{
    const QFileInfo info(projectPath);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    const QRegularExpression patternA(QStringLiteral("(.*)_bak(.*)\\.") + suffix);
    const QRegularExpression patternB(
        QStringLiteral("_([0-9]{4})-([0-9]{2})-([0-9]{2})_([0-9]{2})-([0-9]{2})-([0-9]{2})"));
    const QStringList names = info.dir().entryList(QStringList{QStringLiteral("*.") + suffix}, QDir::Files,
                                                   QDir::Unsorted);
    DatedBackups found;
    for (const QString &name : names) {
        const QRegularExpressionMatch a = patternA.match(name);
        if (!a.hasMatch() || a.captured(1) != base)
            continue;
        const QRegularExpressionMatch b = patternB.match(a.captured(2));
        if (!b.hasMatch())
            continue;
        const QDateTime when(QDate(b.captured(1).toInt(), b.captured(2).toInt(), b.captured(3).toInt()),
                             QTime(b.captured(4).toInt(), b.captured(5).toInt(), b.captured(6).toInt()),
                             Qt::LocalTime);
        found.byTime[uint32_t(when.toSecsSinceEpoch())] = name;
        ++found.count;
    }
    return found;
}

void pruneDatedBackupFiles(const QString &projectPath, unsigned keep)
{
    // Without backups there is nothing to make room for; the dated backups
    // already there stay where the user left them.
    if (keep == 0)
        return;
    DatedBackups found = findDatedBackups(projectPath);
    const QDir folder = QFileInfo(projectPath).dir();
    for (auto it = found.byTime.begin(); it != found.byTime.end() && found.count >= keep; ++it) {
        QFile::remove(folder.filePath(it->second));
        --found.count;
    }
}

QString datedBackupPath(const QString &projectPath, const QDateTime &when)
{
    const QFileInfo info(projectPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_bak_") +
           when.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') + when.toString(QStringLiteral("hh-mm-ss")) +
           QLatin1Char('.') + info.suffix();
}
