// Reads of a versioned setting already copied forward from an older version,
// against QSettings::value of the same stored key, timed in the same
// iterations (value_ns, reference_ns per read; ratio). Then the scan for
// dated backups in a folder of 2000 files, 200 of them backups of the
// project, against listing that folder with QDir::entryList (scan_us,
// list_us per call; ratio). Nothing is deleted: the keep count is above the
// number of backups.

#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/dated_backups.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using SettingsClock = std::chrono::steady_clock;

// Points the settings location at a temporary folder on Unix. It has to run before a QSettings is
// constructed by default, as that takes its names from QCoreApplication.
QTemporaryDir &settingsBenchFolder()
{
    static QTemporaryDir *folder = [] {
        auto *dir = new QTemporaryDir();
        qputenv("XDG_CONFIG_HOME", dir->path().toLocal8Bit());
        QCoreApplication::setOrganizationName(QStringLiteral("TarnixBench"));
        QCoreApplication::setApplicationName(QStringLiteral("settings"));
        return dir;
    }();
    return *folder;
}

void versionedValueAgainstQSettings(benchmark::State &state)
{
    settingsBenchFolder();
    {
        QSettings seed;
        // The library may call this function several times while it settles the iteration count;
        // clearing drops what an earlier call stored, so each call starts from the 4.1.0 key
        // alone.
        seed.clear();
        seed.setValue(QStringLiteral("4.1.0/File/LastProject"), QStringLiteral("/projects/plan.wrel"));
        seed.sync();
    }
    VersionedSettings settings(SoftwareVersion(4, 2, 7));
    // Read once ahead of the timing, so that copying the value forward to 4.2.7 is not measured.
    settings.value(QStringLiteral("File/LastProject"));
    QSettings &plain = settings.settings();
    const QString key = QStringLiteral("File/LastProject");
    const QString storedKey = QStringLiteral("4.2.7/File/LastProject");
    constexpr int Reads = 1000;
    double valueNs = 0;
    double referenceNs = 0;
    for (auto _ : state) {
        const auto a = SettingsClock::now();
        for (int i = 0; i < Reads; ++i)
            benchmark::DoNotOptimize(settings.value(key));
        const auto b = SettingsClock::now();
        for (int i = 0; i < Reads; ++i)
            benchmark::DoNotOptimize(plain.value(storedKey));
        const auto c = SettingsClock::now();
        // A thousand reads per pair of clock calls make the clock's own cost negligible: 250 us
        // for the batch adds 250 ns. The sums are averaged over the iterations below.
        valueNs += std::chrono::duration<double, std::nano>(b - a).count() / Reads;
        referenceNs += std::chrono::duration<double, std::nano>(c - b).count() / Reads;
    }
    const double n = double(state.iterations());
    state.counters["value_ns"] = valueNs / n;
    state.counters["reference_ns"] = referenceNs / n;
    state.counters["ratio"] = referenceNs > 0 ? valueNs / referenceNs : 0;
}
// The time per iteration covers both batches, 2000 reads; only the counters tell them apart.
BENCHMARK(versionedValueAgainstQSettings)->Unit(benchmark::kMicrosecond);

void datedBackupScanAgainstListing(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString project = folder.path() + QStringLiteral("/plan.wrel");
    for (int i = 0; i < 2000; ++i) {
        QString name;
        // The number becomes minutes and seconds, which keeps the names distinct: 75 gives
        // 00-01-15 and 199 gives 00-03-19. The other 1800 files are half .wrel files with another
        // stem and half .txt files.
        if (i < 200)
            name = QStringLiteral("plan_bak_2020-01-01_00-%1-%2.wrel").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        else if (i % 2)
            name = QStringLiteral("other_%1.wrel").arg(i);
        else
            name = QStringLiteral("notes_%1.txt").arg(i);
        QFile file(folder.path() + QLatin1Char('/') + name);
        // Opening for writing creates the file, which stays empty.
        file.open(QIODevice::WriteOnly);
    }
    double scanUs = 0;
    double listUs = 0;
    for (auto _ : state) {
        const auto a = SettingsClock::now();
        const DatedBackups found = findDatedBackups(project);
        pruneDatedBackupFiles(project, 1000);
        const auto b = SettingsClock::now();
        // Unsorted, so the reference pays for reading the folder and not for ordering the names.
        const QStringList listed = QDir(folder.path()).entryList(QDir::Files, QDir::Unsorted);
        const auto c = SettingsClock::now();
        benchmark::DoNotOptimize(found.count);
        benchmark::DoNotOptimize(listed.size());
        if (found.count != 200)
            state.SkipWithError("backups not found");
        // The span from a to b holds two calls, the find and the prune, so half of it counts as
        // one: 4000 us gives 2000.
        scanUs += std::chrono::duration<double, std::micro>(b - a).count() / 2;
        listUs += std::chrono::duration<double, std::micro>(c - b).count();
    }
    const double n = double(state.iterations());
    state.counters["scan_us"] = scanUs / n;
    state.counters["list_us"] = listUs / n;
    state.counters["ratio"] = listUs > 0 ? scanUs / listUs : 0;
}
BENCHMARK(datedBackupScanAgainstListing)->Unit(benchmark::kMillisecond);

} // namespace
