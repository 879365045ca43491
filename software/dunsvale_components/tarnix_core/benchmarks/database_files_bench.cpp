// Loading and saving a database folder of 100,000 objects in runs of 100, an
// ordinary save after one edit, and packing and unpacking a 200 MB working
// folder and a project-shaped folder of 10,001 small files against the
// system's tar and gzip on the same folder. The loads
// also time an in-process read() of the same files (floor_ms, floor_ratio)
// and report the read system calls of one load and the files it reads.

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>

namespace {

constexpr uint32_t RecordCode = 60401;
constexpr Archive::ArrayId Records = 2;
constexpr uint32_t FileObjectCount = 100000;

struct Record : Archive::ObjectBase
{
    Archive::ObjectBase *clone() const override { return new Record(*this); }
    uint32_t typeCode() const override { return RecordCode; }
    // The order of the fields is the format: read() has to take level, position and name in the
    // same order.
    void write(OutStream &stream) const override { stream << level << position << name; }
    void read(InStream &stream) override { stream >> level >> position >> name; }
    uint32_t level = 0;
    double position = 0;
    QString name;
};

// Constructed during static initialisation, so the factory for RecordCode is registered before a
// benchmark loads a folder.
const Archive::Registration RecordRegistration(RecordCode, "Record",
                                               &Archive::Registry::objectFactoryFor<Record>);

const Archive::ArrayDefinition FileTable[] = {
    {Records, 0x80000000u | 100, QStringLiteral("fixture"), 200000},
    {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
};

// Shared by the database that writes the folder and those that load it, so suffixes, information
// file name and version agree. The loads pass the same 505 as their highest version.
Archive::DatabaseSettings settings()
{
    Archive::DatabaseSettings s;
    s.name = "Vastel";
    s.binarySuffix = "wrel";
    s.textSuffix = "wrelt";
    s.infoFileName = ".vastel_project";
    s.version = 505;
    return s;
}

// Created on first use and removed with its contents when the static is destroyed at exit. The
// folders and archives of all benchmarks here live under it.
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The saved folder every load reads; made once.
const QString &savedFolder()
{
    static const QString path = [] {
        const QString folder = scratch().path() + "/archive.wrel";
        const uint32_t dbId = Archive::createDatabase(settings(), FileTable, Archive::NoId);
        Archive::Database &db = Archive::Database::find(dbId);
        Archive::LoadSettings load;
        load.path = folder;
        // Nothing has been written at this path yet, so there is no existing folder to open.
        load.openExisting = false;
        db.load(load);
        Archive::ArchiveArray &array = db.array(Records);
        {
            // The objects go straight into the array without an edit transaction, so both locks
            // are held for the whole fill. The block ends before the save, which releases them
            // first.
            Tarnix::RecursiveLock::Guard edit(db.editLock());
            Tarnix::RecursiveLock::Guard read(db.readLock());
            for (Archive::ObjectId id = 0; id < FileObjectCount; ++id) {
                auto *record = new Record;
                record->level = id;
                record->position = id * 0.5;
                record->name = QStringLiteral("Fixture %1").arg(id);
                // A copy is handed to reserveId, so the loop counter cannot be changed through it.
                Archive::ObjectId reserved = id;
                array.reserveId(reserved);
                array.storeObject(id, Archive::ObjectPtr<Archive::ObjectBase>(record, 0x01000000, 0));
            }
        }
        db.save(true, false);
        Archive::deleteDatabase(dbId);
        return folder;
    }();
    return path;
}

// The caller owns the returned database and has to pass its id to deleteDatabase. The first call
// also builds the saved folder unless savedFolder() has run before.
uint32_t loadedDatabase()
{
    const uint32_t dbId = Archive::createDatabase(settings(), FileTable, Archive::NoId);
    Archive::LoadSettings load;
    load.path = savedFolder();
    load.highestVersion = 505;
    Archive::Database::find(dbId).load(load);
    return dbId;
}

// The read system calls this process has made so far (Linux's own count).
int64_t readSystemCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    // Without this file the result is -1 both before and after a load, so the reported difference
    // is 0.
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Every file of the saved folder read whole, each with one unbuffered read.
double readFolderFloor(int &files)
{
    QElapsedTimer timer;
    timer.start();
    files = 0;
    QByteArray bytes;
    // Hidden is needed for the information file, whose name starts with a dot; without it the file
    // would be missing from both the floor and the count.
    QDirIterator it(savedFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        bytes.resize(static_cast<int>(file.size()));
        benchmark::DoNotOptimize(file.read(bytes.data(), bytes.size()));
        ++files;
    }
    // The time includes walking the folders and sizing the buffer, not just the reads.
    return timer.nsecsElapsed() / 1e6;
}

// A fresh database for every load.
void BM_LoadFolderIntoNewDatabase(benchmark::State &state)
{
    // Builds the folder before the loop, or the first timed load would include creating and saving
    // it.
    savedFolder();
    double loadMs = 0, floorMs = 0;
    int64_t calls = 0;
    int files = 0;
    for (auto _ : state) {
        const int64_t callsBefore = readSystemCalls();
        QElapsedTimer timer;
        timer.start();
        const uint32_t dbId = loadedDatabase();
        loadMs += timer.nsecsElapsed() / 1e6;
        state.PauseTiming();
        // Overwritten each time, so the counter shows the last load, while the times are averaged.
        // The reads that fetched the first count fall within the difference too.
        calls = readSystemCalls() - callsBefore;
        Archive::deleteDatabase(dbId);
        floorMs += readFolderFloor(files);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FileObjectCount);
    state.counters["floor_ms"] = benchmark::Counter(floorMs, benchmark::Counter::kAvgIterations);
    // Both sums cover the same iterations, so their quotient needs no division by the count.
    state.counters["floor_ratio"] = floorMs > 0 ? loadMs / floorMs : 0;
    state.counters["read_syscalls"] = static_cast<double>(calls);
    state.counters["files"] = files;
}

// The same database cleared and loaded again, its allocations and the
// registry's tables warm.
void BM_LoadFolderAgain(benchmark::State &state)
{
    const uint32_t dbId = loadedDatabase();
    Archive::Database &db = Archive::Database::find(dbId);
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying is not timed; the Database itself stays, so its id and the reference remain in
        // use across iterations.
        db.clear();
        state.ResumeTiming();
        Archive::LoadSettings load;
        load.path = savedFolder();
        load.highestVersion = 505;
        db.load(load);
    }
    Archive::deleteDatabase(dbId);
    state.SetItemsProcessed(state.iterations() * FileObjectCount);
}

void BM_SaveAllFiles(benchmark::State &state)
{
    const uint32_t dbId = loadedDatabase();
    Archive::Database &db = Archive::Database::find(dbId);
    // No object changes between iterations, so the full save is requested through the first
    // argument, where the save after one edit passes false.
    for (auto _ : state)
        db.save(true, false);
    Archive::deleteDatabase(dbId);
    state.SetItemsProcessed(state.iterations() * FileObjectCount);
}

// One edit, its commit and the ordinary save that rewrites its run file.
void BM_SaveAfterOneEdit(benchmark::State &state)
{
    const uint32_t dbId = loadedDatabase();
    Archive::Database &db = Archive::Database::find(dbId);
    Archive::ObjectId id = 0;
    for (auto _ : state) {
        {
            // The transaction has to be open before editObject, and its block ends before the
            // save, so the save runs with the edit committed and the transaction gone.
            Archive::EditTransaction transaction(dbId);
            static_cast<Record *>(db.editObject(Records, id).get())->level += 1;
            transaction.commit();
        }
        db.save(false, false);
        // 9973 shares no factor with 100,000, so every id is visited before one repeats. The walk
        // goes 0, 9973, 19946 and so on, landing in a different run each time rather than editing
        // neighbours.
        id = (id + 9973) % FileObjectCount;
    }
    Archive::deleteDatabase(dbId);
}

// About 200 MB in 100 files of mixed compressibility.
const QString &bigFolder()
{
    static const QString path = [] {
        const QString folder = scratch().path() + "/working";
        QDir().mkpath(folder + "/resources");
        // The fixed seed gives the same bytes in each run of the program, which keeps sizes and
        // times comparable.
        QRandomGenerator random(42);
        QByteArray block(2 * 1024 * 1024, '\0');
        for (int file = 0; file < 100; ++file) {
            for (int i = 0; i < block.size(); i += 4) {
                // Of every three stretches of 64 bytes, the first is random and the other two hold
                // a slowly rising number that compresses well. Bytes 0 to 63 are random, 64 to 191
                // are zero words, and 192 to 255 are random again.
                const quint32 word = (i / 64) % 3 == 0 ? random.generate() : quint32(i / 256);
                memcpy(block.data() + i, &word, 4);
            }
            // Odd files go to resources and even ones, through ".", into the folder itself, so
            // packing meets both levels.
            QFile out(QStringLiteral("%1/%2/part%3.bin").arg(folder, file % 2 ? "resources" : ".").arg(file));
            out.open(QIODevice::WriteOnly);
            out.write(block);
        }
        return folder;
    }();
    return path;
}

// This is elapsed time, not processor time, so the wait for a child process such as tar counts in
// full.
double secondsOf(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e9;
}

bool runTar(const QStringList &arguments)
{
    QProcess tar;
    tar.start("tar", arguments);
    // False if tar cannot start, runs longer than ten minutes or exits with an error; the exit
    // code is looked at only once it has finished.
    return tar.waitForFinished(600000) && tar.exitCode() == 0;
}

void pack(const QString &folder, const QString &target)
{
    QFile out(target);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Declared after the file it writes to, so it is destroyed first and its pointer to the file
    // stays valid throughout.
    FileArchive archive;
    archive.open(FileArchive::Write, &out, FileArchive::TarGz, 0);
    archive.add(folder, "working");
    archive.close();
}

// A project's working folder as saving leaves it: the information file and
// 10,000 array files of a few kilobytes in 20 array folders.
const QString &projectFolder()
{
    static const QString path = [] {
        const QString folder = scratch().path() + "/project";
        const QString database = folder + "/archive.wrel";
        QDir().mkpath(database);
        QFile info(database + "/.vastel_project");
        info.open(QIODevice::WriteOnly);
        info.write("project information\n");
        QRandomGenerator random(7);
        QByteArray bytes;
        for (int array = 0; array < 20; ++array) {
            const QString arrayFolder = QStringLiteral("%1/array%2").arg(database).arg(array);
            QDir().mkpath(arrayFolder);
            for (int run = 0; run < 500; ++run) {
                // Records of a level, a position and a name, as the arrays hold.
                bytes.clear();
                // 60 to 119 records of 21 to 25 bytes each, so a file holds roughly 1.3 to 3 kB.
                const int records = 60 + static_cast<int>(random.bounded(60));
                for (int record = 0; record < records; ++record) {
                    const quint32 level = random.bounded(256);
                    bytes.append(reinterpret_cast<const char *>(&level), 4);
                    const double position = run * 100 + record * 0.5;
                    bytes.append(reinterpret_cast<const char *>(&position), 8);
                    bytes.append(QStringLiteral("Fixture %1").arg(run * 100 + record).toUtf8());
                }
                // Named after the ids of its run: run 3 gives 300-399.wrel.
                QFile out(QStringLiteral("%1/%2-%3.wrel").arg(arrayFolder).arg(run * 100).arg(run * 100 + 99));
                out.open(QIODevice::WriteOnly);
                out.write(bytes);
            }
        }
        return folder;
    }();
    return path;
}

// Ours against tar czf of the same folder, each timed once per iteration.
void packAgainstTar(benchmark::State &state, const QString &folder, const QString &name)
{
    const QString parent = QFileInfo(folder).absolutePath();
    const QString packed = scratch().path() + "/packed-" + name + ".tgz";
    double ours = 0, tar = 0;
    for (auto _ : state) {
        ours += secondsOf([&] { pack(folder, packed); });
        state.PauseTiming();
        // With -C tar stores names relative to the parent, starting at the folder's own name. It
        // runs while the benchmark's clock is paused, so its time shows only in the counters.
        tar += secondsOf([&] { runTar({"czf", scratch().path() + "/tar.tgz", "-C", parent, QFileInfo(folder).fileName()}); });
        state.ResumeTiming();
    }
    state.counters["ours_s"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["tar_czf_s"] = benchmark::Counter(tar, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = tar > 0 ? ours / tar : 0;
    state.counters["packed_MB"] = QFileInfo(packed).size() / 1e6;
}

// Ours against tar xzf of the same archive into an empty folder.
void unpackAgainstTar(benchmark::State &state, const QString &folder, const QString &name)
{
    const QString packed = scratch().path() + "/unpack-source-" + name + ".tgz";
    // Packed once before the loop, so both unpackers read the very same archive.
    pack(folder, packed);
    const QString oursFolder = scratch().path() + "/ours";
    const QString theirsFolder = scratch().path() + "/theirs";
    double ours = 0, tar = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(oursFolder).removeRecursively();
        state.ResumeTiming();
        ours += secondsOf([&] { FileArchive::extract(oursFolder, packed, FileArchive::TarGz); });
        state.PauseTiming();
        QDir(theirsFolder).removeRecursively();
        // tar changes into the folder given with -C, so it has to exist; extract() is given a path
        // that was just removed.
        QDir().mkpath(theirsFolder);
        tar += secondsOf([&] { runTar({"xzf", packed, "-C", theirsFolder}); });
        state.ResumeTiming();
    }
    state.counters["ours_s"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["tar_xzf_s"] = benchmark::Counter(tar, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = tar > 0 ? ours / tar : 0;
}

void BM_PackWorkingFolder(benchmark::State &state)
{
    packAgainstTar(state, bigFolder(), "working");
}

void BM_UnpackWorkingFolder(benchmark::State &state)
{
    unpackAgainstTar(state, bigFolder(), "working");
}

void BM_PackProjectFolder(benchmark::State &state)
{
    packAgainstTar(state, projectFolder(), "project");
}

void BM_UnpackProjectFolder(benchmark::State &state)
{
    unpackAgainstTar(state, projectFolder(), "project");
}

} // namespace

BENCHMARK(BM_LoadFolderIntoNewDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFolderAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAllFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAfterOneEdit)->Unit(benchmark::kMillisecond);
// The fixed count replaces the library's own search for one, so the 200 MB folder is handled once
// and the averages are that single run's.
BENCHMARK(BM_PackWorkingFolder)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_UnpackWorkingFolder)->Iterations(1)->Unit(benchmark::kSecond);
// The smaller project folder is handled three times, and the counters in seconds are the mean of
// the three.
BENCHMARK(BM_PackProjectFolder)->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_UnpackProjectFolder)->Iterations(3)->Unit(benchmark::kSecond);
