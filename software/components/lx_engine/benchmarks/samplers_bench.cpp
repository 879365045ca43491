// The pixel map of a space with 2000 fixture elements; the patch count of a
// controller with 64 universes; the resource refresh over 500 files of 2 MB
// beside md5sum over the first MiB of each in the same run.

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/editor/patch_usage_calculator.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/space.h"
#include "lx_objects/universe.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

using Archive::ObjectId;

// Fills one database in its constructor and deletes it in its destructor, and the benchmarks below
// read from two such projects. samplersBenchProject() builds both on its first call and keeps them
// for the rest of the run, so no timed loop pays for the setup. The flag chooses the content:
// sampled fixtures for the pixel map, patched universes for the patch count. The resource refresh
// takes the sampled project's database together with a folder of generated files, and runs its
// md5sum reference in the same loop with timing paused.
class SamplersBenchProject
{
public:
    // Either 200 fixtures of 10 elements in one sampled space, or 1792
    // one-element fixtures patched on the 64 universes of a controller: the
    // element array holds 2000.
    explicit SamplersBenchProject(bool sampled)
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::EditTransaction edit(db);
        auto *model = new FixtureModel;
        model->spec.geometry.clear();
        // Ten elements on 200 fixtures give the 2000 sampled elements; one element on 64 x 28
        // fixtures gives 1792, which stays under the array's limit.
        for (int i = 0; i < (sampled ? 10 : 1); ++i) {
            model->spec.geometry.append(qMakePair(i * 65536, 0));
            FixtureModelElement element;
            element.index = quint16(i);
            PatchPointData point;
            point.channelCount = 3;
            element.patchPoints = {point};
            model->elements.append(element);
        }
        const ObjectId modelId = put(34, model);
        // Id 0 is asked for here and for the matrix, because the space names its matrix as 0 and
        // the pixel map benchmark passes 0 as well.
        put(FixtureSampler::ARRAY_ID, new FixtureSampler, 0);
        put(PixelMatrix::ARRAY_ID, new PixelMatrix, 0);
        auto *space = new Space;
        space->pixelMatrixId = 0;
        const ObjectId spaceId = put(Space::ARRAY_ID, space);
        // The flag sits in the loop condition, so the patched project skips this loop altogether,
        // just as the sampled one skips the universe loop below.
        for (int f = 0; sampled && f < 200; ++f) {
            const ObjectId fixture = addFixture(modelId);
            auto *instance = new FixtureInstance;
            instance->fixture = fixture;
            instance->location.spaceId = spaceId;
            // Ten columns 100 apart and twenty rows 10 apart; the integer division picks the row,
            // so fixture 37 lands at (700, 30).
            instance->location.position = QPointF((f % 10) * 100, (f / 10) * 10);
            put(FixtureInstance::ARRAY_ID, instance);
        }
        auto *controller = new Controller;
        controller->setKind(3);
        controllerId = put(Controller::ARRAY_ID, controller);
        for (quint32 u = 0; !sampled && u < 64; ++u) {
            UniverseKey key;
            key.kind = UniverseKey::Sacn;
            key.number = u + 1;
            auto *universe = new Universe(controllerId, key);
            // Records start 18 apart, from 0 to 27 * 18 = 486, so the last one ends at 503 and
            // still fits the 512 slots of a DMX universe.
            for (int e = 0; e < 28; ++e) {
                const ObjectId fixture = addFixture(modelId);
                // The fixture is read back while the transaction is still open. first() needs a
                // non-empty list, so this relies on addFixture() having set the model already.
                const auto record = Archive::getLatestObject<Fixture>(fixture, db);
                universe->addPatchRecord({record->elementIds().first(), 256, quint16(e * 18), 18});
            }
            put(Universe::ARRAY_ID, universe);
        }
        edit.commit();
        // The usage types are registered after the content is committed, under a transaction of
        // their own.
        Archive::EditTransaction index(db);
        UsageTracker::registerUsageTypes(db);
        index.commit();
    }
    ~SamplersBenchProject() { Archive::deleteDatabase(db); }

    // Wraps the raw object in a handle and adds it. addObject() writes the final id back into the
    // by-value parameter, so callers that pass no id get the assigned one.
    ObjectId put(Archive::ArrayId array, Archive::ObjectBase *object, ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        return id;
    }
    // Sets the model through the raw pointer after the fixture was added, so the pointer has to
    // stay valid beyond put().
    ObjectId addFixture(ObjectId modelId)
    {
        auto *fixture = new Fixture;
        const ObjectId id = put(Fixture::ARRAY_ID, fixture);
        fixture->setFixtureModel(modelId, db);
        return id;
    }

    uint32_t db = 0;
    ObjectId controllerId = Archive::INVALID_OBJECT;
};

// Whichever project is asked for first, both are built, so call this before the timed loop.
SamplersBenchProject &samplersBenchProject(bool sampled)
{
    static SamplersBenchProject samplers(true);
    static SamplersBenchProject patches(false);
    return sampled ? samplers : patches;
}

void BM_PixelMapOf2000Elements(benchmark::State &state)
{
    SamplersBenchProject &project = samplersBenchProject(true);
    size_t entries = 0;
    for (auto _ : state) {
        // Forgetting comes first in each round, so its cost is part of the measured time.
        FixtureSamplers::forgetDefault(0);
        const FixtureSamplers::PixelMap map = FixtureSamplers::pixelMap(0, project.db);
        entries = map.size();
        benchmark::DoNotOptimize(entries);
    }
    // Taken from the last round; an empty map would show up here as 0.
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_PixelMapOf2000Elements)->Unit(benchmark::kMillisecond);

void BM_PatchUsageOf64Universes(benchmark::State &state)
{
    SamplersBenchProject &project = samplersBenchProject(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(PatchUsageCalculator(project.controllerId, nullptr, project.db).total);
}
BENCHMARK(BM_PatchUsageOf64Universes)->Unit(benchmark::kMicrosecond);

// 500 files of 2 MB named by UUIDs, made once for the run, and beside them
// their first MiB each, which one md5sum process reads as the reference.
class ResourceBenchFolder
{
public:
    ResourceBenchFolder()
    {
        QDir().mkpath(dir.filePath("resources"));
        QDir().mkpath(dir.filePath("heads"));
        QByteArray content(2 * 1048576, '\0');
        for (int f = 0; f < 500; ++f) {
            // One byte per 4096 is stamped, 512 in all: file 3 has 5 at offset 8192. The value
            // wraps at 256, so files f and f + 256 hold equal bytes under different names.
            for (int i = 0; i < content.size(); i += 4096)
                content[i] = char(f + i / 4096);
            const QString name = QUuid::createUuid().toString(QUuid::WithBraces) + ".png";
            QFile file(dir.filePath("resources/" + name));
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
            QFile head(dir.filePath("heads/" + name));
            if (head.open(QIODevice::WriteOnly))
                head.write(content.left(1048576));
        }
    }
    // Removes the folder with its files when destroyed.
    QTemporaryDir dir;
};

void BM_ResourceRefreshOf500Files(benchmark::State &state)
{
    // Static, so the roughly 1.5 GB of files are written once and before timing starts.
    static ResourceBenchFolder folder;
    SamplersBenchProject &project = samplersBenchProject(true);
    double ours = 0, reference = 0;
    int rounds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A new manager per round carries nothing over from the round before. It is destroyed at
        // the end of the loop body, after timing resumes, so its destructor counts in the
        // benchmark's own time but not in the ratio.
        VastelProjectResourceManager manager;
        manager.refresh(folder.dir.path(), project.db);
        benchmark::DoNotOptimize(manager.size());
        ours += double(timer.nsecsElapsed());
        state.PauseTiming();
        timer.restart();
        QProcess md5;
        md5.setWorkingDirectory(folder.dir.filePath("heads"));
        md5.setStandardOutputFile(QProcess::nullDevice());
        // QProcess does not expand wildcards, so a shell does; exec then replaces the shell with
        // md5sum.
        md5.start("sh", {"-c", "exec md5sum -- *"});
        md5.waitForFinished(-1);
        reference += double(timer.nsecsElapsed());
        ++rounds;
        state.ResumeTiming();
    }
    state.counters["md5sum_ms"] = reference / rounds / 1e6;
    // Both sums cover the same rounds, so this equals the ratio of the averages: 600 ms against
    // 300 ms gives 2.
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_ResourceRefreshOf500Files)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
