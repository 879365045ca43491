// The touch station wizard's page models over a project of 30 spaces and 20
// touch stations: loading the page coordinator with its space tree, against
// copying the 20 stations' page sets into a std::vector (aim: under 20); and
// committing page sets with two 5 MB welcome images, against copying the
// two files with QFile::copy (aim: under 2). "x_ref" is the time over the
// reference's, both timed in each iteration so they meet the same load.

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/touch_station/page_model_coordinator.h"
#include "orbisk/helpers/touch_station/touch_station_space_model.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/space.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include "bench_environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// Both benchmarks open an empty project in ShellBenchApp, fill it through buildStations and hand
// the returned station ids to a PageModelCoordinator. Each iteration first times the plain copy
// and then the coordinator's work, and only the second figure goes to SetIterationTime, so the
// reported time leaves out the setup and the reference. The project is marked unmodified before it
// is closed, since buildStations has edited it.
char g_touchPagesBenchName[] = "touch_station_pages_bench";
char *g_touchPagesBenchArgv[] = {g_touchPagesBenchName, nullptr};

double touchPagesSecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Puts the raw object into a handle for addObject and returns the id it fills in; INVALID_OBJECT
// comes back if none is set. buildStations calls it with its edit transaction on db open.
Archive::ObjectId touchPagesAdd(Archive::ArrayId array, Archive::ObjectBase *object, uint32_t db)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(array, id, handle, db);
    return id;
}

// The project space, a building of 28 rooms and 20 stations in it, each offering every page
// kind in every space; the station ids come back.
bitvector buildStations(uint32_t db)
{
    // The bits are archive object ids, not positions 0 to 19, so readers walk them with find_first
    // and find_next.
    bitvector stations(256);
    Archive::EditTransaction edit(db);
    std::vector<Archive::ObjectId> spaces;
    auto *building = new Space;
    building->location.spaceId = 0;
    building->id = UserObjectId(100, QStringLiteral("Building"));
    spaces.push_back(touchPagesAdd(Space::ARRAY_ID, building, db));
    // The tracker takes an object, not an id, so the new space is read back by its id while the
    // transaction is still open.
    UsageTracker::addSpace(*Archive::getLatestObject<Space>(spaces.back(), db), db);
    for (int i = 0; i < 28; ++i) {
        auto *room = new Space;
        room->location.spaceId = spaces.front();
        // Numbers fall as i rises: Room 0 gets 228 and Room 27 gets 201, so creation order and
        // number order are opposite.
        room->id = UserObjectId(quint32(200 + 28 - i), QStringLiteral("Room %1").arg(i));
        spaces.push_back(touchPagesAdd(Space::ARRAY_ID, room, db));
        UsageTracker::addSpace(*Archive::getLatestObject<Space>(spaces.back(), db), db);
    }
    PageSet pages;
    // The vector holds the building and 28 rooms, so the page set has 29 keys; space 0 is not
    // among them.
    for (Archive::ObjectId space : spaces)
        for (quint8 kind = 0; kind < Touch::StationTemplatesEnd; ++kind)
            pages.spacePages[space].append({kind, 3});
    for (int i = 0; i < 20; ++i) {
        auto *station = new TouchStation;
        station->model.modelClass = 0;
        station->location.spaceId = spaces.front();
        // A list with one page set, the same for each of the 20 stations.
        station->pageSets = {pages};
        const Archive::ObjectId id = touchPagesAdd(Station::ARRAY_ID, station, db);
        UsageTracker::addStation(*Archive::getLatestObject<Station>(id, db), db);
        stations.setBit(id, true);
    }
    edit.commit();
    return stations;
}

void BM_TouchPageModelsLoad(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_touchPagesBenchArgv);
    // Event type 0 stands for every type: whatever has been posted to the application object so
    // far is delivered before the project is made.
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const uint32_t db = uint32_t(app.project()->dbId());
    const bitvector stations = buildStations(db);
    // Events queued by the commit are handled here, so they do not run inside a timed span.
    QCoreApplication::processEvents();
    double modelTotal = 0, referenceTotal = 0;
    int rows = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::vector<QList<PageSet>> copied;
        for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
            // Element by element: a shared list would copy nothing.
            QList<PageSet> copy;
            for (const PageSet &set : Archive::getObject<TouchStation>(Archive::ObjectId(id), db)->pageSets)
                copy.append(set);
            copied.push_back(copy);
        }
        // Nothing reads the copies, so without this the compiler could drop the work being timed.
        benchmark::DoNotOptimize(copied.data());
        referenceTotal += touchPagesSecondsSince(start);

        start = std::chrono::steady_clock::now();
        PageModelCoordinator coordinator(stations, app.engine());
        // The row count is asked for inside the timed span, so rows built only on first use would
        // be counted too. The coordinator is destroyed after the clock is read.
        rows = coordinator.spaceModel()->rowCount();
        const double seconds = touchPagesSecondsSince(start);
        state.SetIterationTime(seconds);
        modelTotal += seconds;
    }
    // A ratio of the two sums, not a mean of ratios per iteration, so one odd iteration weighs
    // only by its time.
    state.counters["x_ref"] = modelTotal / referenceTotal;
    state.counters["tree_roots"] = rows;
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_TouchPageModelsLoad)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_TouchPageCommitWithImages(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_touchPagesBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    QTemporaryDir folder;
    if (!app.newProject() || !folder.isValid()) {
        state.SkipWithError("no project");
        return;
    }
    const uint32_t db = uint32_t(app.project()->dbId());
    const bitvector stations = buildStations(db);
    QCoreApplication::processEvents();
    const QByteArray bytes(5 * 1024 * 1024, 'x');
    double modelTotal = 0, referenceTotal = 0;
    int round = 0;
    bool committed = true;
    for (auto _ : state) {
        // New files each round, so the commit stores them afresh.
        QStringList images;
        for (const char *zone : {"a", "b"}) {
            const QString path = folder.filePath(QStringLiteral("%1_%2.png").arg(QLatin1String(zone)).arg(round));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            QByteArray content = bytes;
            // The first two bytes make each file's content unique: in round 3 the file for zone b
            // starts with the byte 3 and then 'b'. Writing to content detaches it, so the shared
            // bytes stay as they were.
            content[0] = char(round);
            content[1] = *zone;
            file.write(content);
            // Closing flushes the file, so the copy and the commit, which both go by path, find it
            // whole.
            file.close();
            images.append(path);
        }
        ++round;
        auto start = std::chrono::steady_clock::now();
        for (const QString &image : images)
            QFile::copy(image, image + QStringLiteral(".copy"));
        referenceTotal += touchPagesSecondsSince(start);

        PageModelCoordinator coordinator(stations, app.engine());
        // Starting from the present settings changes the two zones and keeps the other welcome
        // fields.
        WelcomePageSettings welcome = coordinator.editedPageSet().welcome;
        welcome.zoneA = {Touch::Image, images.at(0)};
        welcome.zoneB = {Touch::Image, images.at(1)};
        coordinator.setWelcomePageSettings(welcome);
        coordinator.applyEditedPageSet();
        // The clock restarts here: building the coordinator and applying the edit stay outside,
        // and commit alone is measured.
        start = std::chrono::steady_clock::now();
        // The call stands left of && so that it runs in each round; the other way round, one
        // failure would skip all later commits.
        committed = coordinator.commit() && committed;
        const double seconds = touchPagesSecondsSince(start);
        state.SetIterationTime(seconds);
        modelTotal += seconds;
    }
    if (!committed)
        state.SkipWithError("a commit failed");
    state.counters["x_ref"] = modelTotal / referenceTotal;
    app.setProjectModified(false);
    app.closeProject();
}
// Each round leaves two images and two copies of 5 MB, so 8 rounds need about 160 MB in the
// temporary folder.
BENCHMARK(BM_TouchPageCommitWithImages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
