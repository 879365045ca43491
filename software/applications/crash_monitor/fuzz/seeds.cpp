// Writes the seed corpus of the hand-over reader with the monitor's own writer.
#include "crash_monitor/crash_hand_over.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage, 1 a seed that could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hand_over_fuzz");
    QDir().mkpath(folder);
    // Fixed rather than the current time, so that the seeds do not change from run to run.
    const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5));
    // Three shapes of record: no log lines, two log lines, and a null path with an invalid time.
    // They become seed_0 to seed_2.
    const CrashHandOver seeds[] = {
        {QStringLiteral("/run/user/1000/TirnelLumekCrashServices/1-2-3.dmp"), time, {}},
        {QStringLiteral("/d.dmp"), time, {QStringLiteral("first line"), QStringLiteral("second")}},
        {QString(), QDateTime(), {}},
    };
    int index = 0;
    for (const CrashHandOver& seed : seeds) {
        QFile file(folder + QStringLiteral("/seed_%1").arg(index++));
        if (!file.open(QIODevice::WriteOnly) || !writeCrashHandOver(file, seed))
            return 1;
    }
    return 0;
}
