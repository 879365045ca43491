// Opening and closing a large project: the framework alone, through a shell
// whose hooks only read and write the project format, against the program's
// own application object with its engine and window. The same file, the
// same process, the bare shell first; the second reports its ratio to the
// first and prints where its open and close steps spend their time.
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/shell/application_events.h"
#include "orbisk/shell/lumek_app.h"

#include "bench_environment.h"
#include "bench_median.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/flavour_definitions.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/registrations.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/tarnix_app.h"
#include "tarnix_core/util/progress_handler.h"
#include "tarnix_core/util/running_version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int BenchFixtures = 2000;
constexpr int BenchInstances = 4000;
constexpr int BenchScenes = 150;
constexpr int BenchSpaces = 30;
constexpr int BenchStations = 100;

char g_openName[] = "orbisk_shell_bench";
char *g_openArgv[] = {g_openName, nullptr};
// Open and close each timed on their own as well, so that each can be
// held against the bare shell's: medians of the iterations, as a first
// open (cold caches, first allocations) would otherwise weigh on a mean.
struct OpenCloseTimes
{
    double total = 0;
    double open = 0;
    double close = 0;
};

OpenCloseTimes g_shell;

// The framework's pure hooks and nothing else.
class BareShell : public TarnixApp
{
public:
    BareShell(int &argc, char **argv) : TarnixApp(argc, argv)
    {
        setOrganizationName(QStringLiteral("Tirnel Controls"));
        setApplicationName(QStringLiteral("Orbisk"));
    }
    QString projectFileSuffix() const override { return QStringLiteral("kmproj"); }
    std::unique_ptr<ArchiveProject> createProject(bool opening) override
    {
        return std::make_unique<VastelOrbiskProject>(&edition, opening);
    }
    Archive::LoadSettings databaseSetup(const QString &folderPath, bool opening) override
    {
        return ProjectDatabase::loadSettings(folderPath, opening,
                                             CreatorBlock::write(runningSoftwareVersion(), buildRevision()));
    }
    uint32_t createDatabase() override
    {
        return Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    }
    SoftwareVersion storedSoftwareVersion(const Archive::LoadSettings &setup) override
    {
        return CreatorBlock::read(setup.streamData).applicationVersion;
    }
    uint16_t databaseFormatVersion() const override { return CurrentStreamVersion; }
    QList<ArchiveChangeHandler> archiveChangeHandlers() override { return {}; }

    TirnelFlavourDefinition edition;
};

template <class T> void benchAdd(uint32_t db, int count)
{
    for (int i = 0; i < count; ++i)
        Archive::addNewObject<T>(db);
}

// The project near the capacities, written once while the first
// application object exists.
const QString &benchFile()
{
    static const QString file = [] {
        LxObjects::registrationCount();
        static QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/large.kmproj");
        TirnelFlavourDefinition edition;
        const QUuid uuid = QUuid::createUuid();
        VastelOrbiskProject project(&edition, false);
        project.createNew(uuid, QString());
        Archive::LoadSettings settings = ProjectDatabase::loadSettings(
            project.folderPath(), false, CreatorBlock::write(runningSoftwareVersion(), buildRevision()));
        const uint32_t db = ProjectDatabase::open(settings);
        Archive::setDatabaseUuid(uuid, db);
        project.setDbId(int32_t(db));
        project.setProjectUuid(uuid);
        {
            Archive::EditTransaction edit(db);
            ensureProjectDefaults(db);
            benchAdd<Fixture>(db, BenchFixtures);
            benchAdd<FixtureElement>(db, BenchFixtures);
            benchAdd<FixtureInstance>(db, BenchInstances);
            benchAdd<StaticScene>(db, BenchScenes);
            benchAdd<Scene>(db, BenchScenes);
            benchAdd<Space>(db, BenchSpaces);
            benchAdd<Station>(db, BenchStations);
            edit.commit();
        }
        Archive::saveDatabase(db, Archive::SaveAll);
        project.saveToFile(path, nullptr);
        Archive::deleteDatabase(db);
        return path;
    }();
    return file;
}

OpenCloseTimes openAndClose(TarnixApp &app, benchmark::State &state)
{
    const QString &file = benchFile();
    std::vector<double> totals, opens, closes;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool opened = app.openProjectFile(file);
        const auto middle = std::chrono::steady_clock::now();
        const bool closed = app.closeProject();
        const auto end = std::chrono::steady_clock::now();
        if (!opened || !closed) {
            state.SkipWithError("the project did not open and close");
            return {};
        }
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        totals.push_back(seconds);
        opens.push_back(std::chrono::duration<double>(middle - start).count());
        closes.push_back(std::chrono::duration<double>(end - middle).count());
    }
    return {benchMedian(totals), benchMedian(opens), benchMedian(closes)};
}

// The time of each step of one run of the engine's step table.
struct StepClock
{
    std::vector<double> ends;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    static void report(uint64_t done, uint64_t, void *user)
    {
        auto *self = static_cast<StepClock *>(user);
        if (done > self->ends.size())
            self->ends.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - self->start).count());
    }
    void print(const char *what) const
    {
        std::printf("%s: %zu steps, %.2f ms;", what, ends.size(), ends.empty() ? 0.0 : ends.back());
        double before = 0;
        for (size_t i = 0; i < ends.size(); ++i) {
            if (ends[i] - before >= 0.05)
                std::printf(" %zu: %.2f ms", i + 1, ends[i] - before);
            before = ends[i];
        }
        std::printf("\n");
    }
};

void BM_BareShellOpenClose(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    BareShell app(argc, g_openArgv);
    g_shell = openAndClose(app, state);
}
BENCHMARK(BM_BareShellOpenClose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_LumekAppOpenClose(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_openArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    const OpenCloseTimes times = openAndClose(app, state);
    if (g_shell.total > 0) {
        state.counters["ratio_to_shell"] = times.total / g_shell.total;
        state.counters["open_ratio"] = times.open / g_shell.open;
        state.counters["close_ratio"] = times.close / g_shell.close;
    }

    // Where the engine's own steps spend their time, once more outside the
    // timed loop.
    if (app.engine() && app.openProjectFile(benchFile())) {
        auto *project = dynamic_cast<VastelOrbiskProject *>(app.project());
        StepClock closing;
        {
            ProgressHandler handler(&StepClock::report, nullptr, &closing);
            app.engine()->closeProject(&handler);
        }
        StepClock opening;
        {
            ProgressHandler handler(&StepClock::report, nullptr, &opening);
            app.engine()->openProject(*project, project->folderPath(), &handler);
        }
        app.closeProject();
        opening.print("open steps");
        closing.print("close steps");
    }
}
BENCHMARK(BM_LumekAppOpenClose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// What the program's close cannot go below while its plan holds one item for
// each fixture instance, scene and station: the same number of plain items
// leaving a plain scene with the same index and a view, polished as the
// event loop leaves them. Held against the bare shell's close.
void BM_PlainSceneItemsOpenClose(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_openArgv);
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    QGraphicsView view(&scene);
    view.resize(800, 600);
    view.show();
    constexpr int Items = BenchInstances + BenchScenes + BenchStations;
    std::vector<double> closes;
    for (auto _ : state) {
        std::vector<QGraphicsItem *> items;
        items.reserve(Items);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Items; ++i) {
            auto *item = new QGraphicsRectItem(-5, -5, 10, 10);
            item->setPos((i % 64) * 20, (i / 64) * 20);
            scene.addItem(item);
            items.push_back(item);
        }
        const auto opened = std::chrono::steady_clock::now();
        QCoreApplication::sendPostedEvents(&scene, 0);
        const auto polished = std::chrono::steady_clock::now();
        for (QGraphicsItem *item : items)
            delete item;
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(opened - start + end - polished).count());
        closes.push_back(std::chrono::duration<double>(end - polished).count());
    }
    const double close = benchMedian(closes);
    state.counters["close_ms"] = close * 1e3;
    if (g_shell.close > 0)
        state.counters["close_ratio"] = close / g_shell.close;
}
BENCHMARK(BM_PlainSceneItemsOpenClose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
