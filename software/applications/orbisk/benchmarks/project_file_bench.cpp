/*
 * Times opening and saving a large project file, with a plain tar and cat run as the lower bound
 * for an open. The file is built once, at the first use: a new database is filled with objects,
 * saved, written out as one packed file and then deleted. Opening and saving share one helper that
 * turns the packed file into a loaded database, whose id the caller has to delete. Both set the
 * process's peak memory back before their timed loop and report the new peak after it, so building
 * the file does not show in that figure.
 */
#include "orbisk/project/project_upgrade.h"
#include "orbisk/project/vastel_orbisk_project.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/flavour_definitions.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/registrations.h"
#include "lx_objects/scene.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Every array filled to its capacity where the table is smaller than a large
// show: fixtures, elements and instances, both kinds of scene, timelines.
constexpr int ProjectBenchFixtures = 2000;
constexpr int ProjectBenchInstances = 4000;
constexpr int ProjectBenchScenes = 150;
constexpr int ProjectBenchTimelines = 150;

// The process's peak resident size in KiB since the last reset.
qint64 projectBenchPeakKiB()
{
    // Returns -1 when the file or the field cannot be read, which then appears as the peak_KiB
    // counter.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   123456 kB" loses its six-character label and the spaces, and
        // the part before the next space gives 123456.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Writing 5 to clear_refs makes Linux set the peak back to the current resident size. If the file
// cannot be opened, the old peak silently stays.
void projectBenchResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Called here with an edit transaction open on the database. The objects stay as they were added;
// nothing fills or links them afterwards.
template <class T> void projectBenchAdd(quint32 db, int count)
{
    for (int i = 0; i < count; ++i)
        Archive::addNewObject<T>(db);
}

// Its temporary folder holds the data folder, the large file and whatever the benchmarks write
// beside it. temp is declared first because data and file are built from its path, and edition
// lives here because the projects are given its address.
struct ProjectBenchFile
{
    QTemporaryDir temp;
    QByteArray data = temp.path().toUtf8() + "/data";
    TirnelFlavourDefinition edition;
    QString file = temp.path() + QStringLiteral("/large.kmproj");

    ProjectBenchFile()
    {
        // Set before any project is made, since Qt takes its standard data location from this
        // variable on Linux.
        qputenv("XDG_DATA_HOME", data);
        LxObjects::registrationCount();
        const QUuid uuid = QUuid::createUuid();
        VastelOrbiskProject project(&edition, false);
        project.createNew(uuid, QString());
        Archive::LoadSettings settings = ProjectDatabase::loadSettings(
            project.folderPath(), false, CreatorBlock::write(SoftwareVersion(3, 1), "1a2b3c4"));
        const uint32_t db = ProjectDatabase::open(settings);
        // The same uuid goes to createNew, to the database and to the project. On opening it
        // travels the other way, read from the database and handed to the project.
        Archive::setDatabaseUuid(uuid, db);
        project.setDbId(int32_t(db));
        project.setProjectUuid(uuid);
        {
            // The block ends the transaction before the database is saved.
            Archive::EditTransaction edit(db);
            ensureProjectDefaults(db);
            projectBenchAdd<Fixture>(db, ProjectBenchFixtures);
            projectBenchAdd<FixtureElement>(db, ProjectBenchFixtures);
            projectBenchAdd<FixtureInstance>(db, ProjectBenchInstances);
            projectBenchAdd<StaticScene>(db, ProjectBenchScenes);
            projectBenchAdd<Scene>(db, ProjectBenchScenes);
            projectBenchAdd<Timeline>(db, ProjectBenchTimelines);
            edit.commit();
        }
        // The order counts: the database is saved first, then the project is written to its single
        // file, and only then is the loaded database dropped.
        Archive::saveDatabase(db, Archive::SaveAll);
        project.saveToFile(file, nullptr);
        Archive::deleteDatabase(db);
    }
};

ProjectBenchFile &projectBenchFile()
{
    static int argc = 1;
    static char name[] = "orbisk_benchmarks";
    static char *argv[] = {name, nullptr};
    // Qt allows one application object per process, so one that already exists is used. A new one
    // is never deleted, and its arguments are static because Qt keeps references to them.
    static QCoreApplication *app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                 : new QCoreApplication(argc, argv);
    (void)app;
    // Both names are part of Qt's per-application data paths, so they are set before the static
    // file below is built.
    QCoreApplication::setOrganizationName(QStringLiteral("Tirnel Controls"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbisk"));
    static ProjectBenchFile file;
    return file;
}

// Opens the file as the application does: expand, load, set up, upgrade check.
uint32_t projectBenchOpen(VastelOrbiskProject &project, benchmark::State &state)
{
    if (project.openFile(projectBenchFile().file, nullptr) != WorkingFolder::OpenOk) {
        state.SkipWithError("the project did not open");
        return 0;
    }
    Archive::LoadSettings settings = ProjectDatabase::loadSettings(project.folderPath(), true, QByteArray());
    const uint32_t db = ProjectDatabase::open(settings);
    project.setDbId(int32_t(db));
    project.setProjectUuid(Archive::databaseUuid(db));
    // The second callback refers to the local settings and the caller's project, so it must have
    // run before this function returns. It reads foundVersion, so it has to come after the
    // database was opened with these settings.
    ProjectUpgrade::finishProjectOpen(
        db, [db] { ensureProjectDefaults(db); },
        [&] { return ProjectUpgrade::projectOpened(project, settings.foundVersion, nullptr); }, {});
    return db;
}

void BM_OpenProject(benchmark::State &state)
{
    ProjectBenchFile &file = projectBenchFile();
    projectBenchResetPeak();
    for (auto _ : state) {
        // A new project for each iteration. Its construction and destruction and the deleting of
        // the database are inside the timed loop too.
        VastelOrbiskProject project(&file.edition, false);
        const uint32_t db = projectBenchOpen(project, state);
        if (db != 0)
            Archive::deleteDatabase(db);
    }
    state.counters["peak_KiB"] = double(projectBenchPeakKiB());
    // The integer division rounds the size down to whole KiB.
    state.counters["file_KiB"] = double(QFile(file.file).size() / 1024);
}

void BM_SaveProject(benchmark::State &state)
{
    ProjectBenchFile &file = projectBenchFile();
    VastelOrbiskProject project(&file.edition, false);
    // Opened once, outside the timing. The saves go to a second path, so the large file that the
    // other benchmarks read stays as it was built.
    const uint32_t db = projectBenchOpen(project, state);
    const QString target = file.temp.path() + QStringLiteral("/saved.kmproj");
    projectBenchResetPeak();
    for (auto _ : state) {
        // Set again each time, so every save starts from a project marked as changed.
        project.setModifiedFlag(true);
        if (!project.prepareSave(target, {}) || !project.saveToFile(target, nullptr))
            state.SkipWithError("the save failed");
    }
    state.counters["peak_KiB"] = double(projectBenchPeakKiB());
    if (db != 0)
        Archive::deleteDatabase(db);
}

// The floor of an open: GNU tar expands the packed body and cat reads every
// array file once, nothing parsed.
void BM_TarAndCatFloor(benchmark::State &state)
{
    ProjectBenchFile &file = projectBenchFile();
    const QString body = file.temp.path() + QStringLiteral("/body.tar.gz");
    QFile whole(file.file);
    whole.open(QIODevice::ReadOnly);
    QFile out(body);
    out.open(QIODevice::WriteOnly);
    // The packed file is a header of CurrentLength bytes followed by a gzipped tar, and tar can
    // read only what follows the header.
    out.write(whole.readAll().mid(ProjectFileHeader::CurrentLength));
    // Closing flushes the buffered bytes, so that tar finds the whole body on disk.
    out.close();
    for (auto _ : state) {
        // A new folder each time, so tar never writes over an earlier run's files. Making and
        // removing it is timed as well.
        QTemporaryDir target;
        QProcess shell;
        // With sh -c the arguments after the script become $0 and $1, here the body and the target
        // folder, so the paths need no quoting inside the script.
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("tar xzf \"$0\" -C \"$1\" && cat \"$1\"/archive.wrel/* >/dev/null"),
                     body, target.path()});
        // The && makes the exit code cover both tools: when tar fails, cat does not run and tar's
        // code is returned.
        if (!shell.waitForFinished(60000) || shell.exitCode() != 0)
            state.SkipWithError("tar or cat failed");
    }
}

} // namespace

BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarAndCatFloor)->Unit(benchmark::kMillisecond);
