// The programming build: rebuilding 150 timelines of 8 cues on n threads
// against one thread; distributing one cue of about 2000 look elements to 40
// controllers against building it; the media render of a 10 s clip onto a
// 32 x 16 matrix against the ffmpeg program decoding the same clip.

#include "lx_engine/programming/build_media_renderers.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/presets/frame_array_registry.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/universe.h"
#include "lx_objects/vastel_project_resource_manager.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/cuelist.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Archive::ObjectId;

// A project database made current for the benchmark's run.
class CuebuildProject
{
public:
    CuebuildProject()
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
    }
    ~CuebuildProject()
    {
        Archive::setCurrentDatabase(Archive::NoId);
        Archive::deleteDatabase(db);
    }
    void put(Archive::ArrayId array, ObjectId id, Archive::ObjectBase *object)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
    }
    // One fixture of colour-mixing elements laid out over columns x rows.
    ObjectId fixture(int columns, int rows, std::vector<quint32> *ids = nullptr)
    {
        auto *model = new FixtureModel;
        model->spec.geometry.clear();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                model->spec.geometry.push_back(qMakePair(columns > 1 ? c * 65536 / (columns - 1) : 0,
                                                         rows > 1 ? r * 65536 / (rows - 1) : 0));
                FixtureModelElement e;
                e.flags = FixtureModelElement::ColourMixing;
                for (quint32 f : {0u, 1u, 2u, 3u}) {
                    Parameter p;
                    ParamRange range;
                    range.low = 0;
                    range.high = 255;
                    range.flags = ParamRange::Proportional;
                    p.ranges.append(range);
                    e.parameters.insert(f, p);
                }
                e.index = quint16(model->elements.size());
                model->elements.append(e);
            }
        ObjectId modelId = Archive::INVALID_OBJECT;
        ObjectId fixtureId = Archive::INVALID_OBJECT;
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> m(model, 0, 0);
        Archive::addObject(34, modelId, m, db);
        auto *f = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> h(f, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, fixtureId, h, db);
        f->setFixtureModel(modelId, db);
        if (ids)
            ids->assign(f->elementIds().begin(), f->elementIds().end());
        edit.commit();
        return fixtureId;
    }
    // A timeline of single-colour elements back to back on the fixture.
    void timeline(ObjectId id, ObjectId fixture, int elements)
    {
        auto *t = new Timeline;
        t->setLength(600000);
        TimelineChangeSet changes;
        for (int i = 0; i < elements; ++i) {
            TimelineEl content;
            content.setKind(11);
            content.targets = {FixOrGroupKey(1, quint16(fixture))};
            t->createElement(content, i * 1000, (i + 1) * 1000, 100, 100, -1, -1, changes);
        }
        put(Timeline::ARRAY_ID, id, t);
        put(Cuelist::ARRAY_ID, id, new Cuelist);
    }
    uint32_t db = 0;
};

void CuebuildRebuildTimelines(benchmark::State &state)
{
    const int threads = int(state.range(0));
    CuebuildProject project;
    const ObjectId fixture = project.fixture(8, 1);
    for (ObjectId t = 0; t < 150; ++t)
        project.timeline(t, fixture, 7);
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (int k = 0; k < threads; ++k)
            workers.emplace_back([&, k] {
                for (ObjectId t = ObjectId(k); t < 150; t += ObjectId(threads)) {
                    const auto timeline = Archive::getObject<Timeline>(t, 0);
                    for (qint32 time = 0; time <= 7000; time += 1000)
                        TimelineBuilder::buildCue(timeline, time);
                }
            });
        for (auto &w : workers)
            w.join();
    }
    state.SetItemsProcessed(state.iterations() * 150 * 8);
    state.counters["threads"] = threads;
}
// /1 is the reference of the same run.
BENCHMARK(CuebuildRebuildTimelines)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

class CuebuildLargeCue
{
public:
    CuebuildLargeCue()
    {
        std::vector<quint32> ids;
        const ObjectId fixture = project.fixture(500, 1, &ids);
        project.timeline(1, fixture, 1);
        UniverseKey key;
        key.kind = UniverseKey::Dmx;
        for (ObjectId c = 0; c < 40; ++c) {
            auto *controller = new Controller;
            controller->setKind(1);
            project.put(Controller::ARRAY_ID, c, controller);
            auto *universe = new Universe(c, key);
            for (size_t i = 0; i < ids.size(); ++i) {
                PatchRecord record;
                record.first = ids[i];
                record.third = quint16(i);
                universe->addPatchRecord(record);
            }
            project.put(Universe::ARRAY_ID, c, universe);
        }
        PatchCache::instance().rebuild();
        timeline = Archive::getObject<Timeline>(1, 0);
        TimelineBuilder::buildCue(timeline, 0);
    }
    ~CuebuildLargeCue() { PatchCache::instance().clear(); }
    CuebuildProject project;
    Archive::ObjectPtr<Timeline> timeline;
};

void CuebuildBuildLargeCueReference(benchmark::State &state)
{
    CuebuildLargeCue cue;
    for (auto _ : state)
        TimelineBuilder::buildCue(cue.timeline, 0);
    const auto list = Archive::getObject<Cuelist>(1, 0);
    state.counters["look_elements"] = list->cues().empty() ? 0 : list->cues()[0].look.elements().size();
}
BENCHMARK(CuebuildBuildLargeCueReference)->Unit(benchmark::kMillisecond);

void CuebuildDistributeLargeCue(benchmark::State &state)
{
    CuebuildLargeCue cue;
    for (auto _ : state)
        TimelineBuilder::distributeCue(cue.timeline, 0);
    state.counters["controllers"] = 40;
}
BENCHMARK(CuebuildDistributeLargeCue)->Unit(benchmark::kMillisecond);

class CuebuildClip
{
public:
    CuebuildClip()
    {
        path = dir.filePath("clip.avi");
        QProcess p;
        p.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=32x16:rate=25", "-t", "10", "-c:v",
                           "mpeg4", "-q:v", "2", path});
        p.waitForFinished(120000);
    }
    QTemporaryDir dir;
    QString path;
};

void CuebuildFfmpegDecodeReference(benchmark::State &state)
{
    CuebuildClip clip;
    for (auto _ : state) {
        QProcess p;
        p.start("ffmpeg", {"-v", "error", "-i", clip.path, "-f", "null", "-"});
        p.waitForFinished(120000);
    }
}
BENCHMARK(CuebuildFfmpegDecodeReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void CuebuildMediaRender(benchmark::State &state)
{
    CuebuildClip clip;
    CuebuildProject project;
    const ObjectId fixture = project.fixture(32, 16);
    auto *matrix = new PixelMatrix;
    matrix->setSize(QSize(32, 16));
    PixmatFixtureInfo placement;
    placement.fixtureId = fixture;
    placement.elementId = 0xFFFFFFFF;
    matrix->addPlacement(placement, project.db);
    project.put(PixelMatrix::ARRAY_ID, 1, matrix);
    project.put(FrameArray::ARRAY_ID, 1, new FrameArray(Archive::getObject<PixelMatrix>(1, 0).get()));
    auto *index = new VastelProjectResourceManager;
    const QUuid resource = index->addFile(clip.path);
    project.put(VastelProjectResourceManager::ARRAY_ID, VastelProjectResourceManager::OBJECT_ID, index);
    auto *media = new MediaClip;
    media->resourceId = resource;
    project.put(MediaClip::ARRAY_ID, 1, media);
    TimelineFragment element;
    element.content.setKind(200);
    element.content.targets = {FixOrGroupKey(4, 1)};
    MediaParameters block = element.content.parameters.get<MediaParameters>();
    block.mediaClipId = 1;
    block.rangeStart = 0;
    block.rangeEnd = 10000;
    element.content.parameters.set(block);
    element.frameArrayId = 1;
    element.start = 0;
    element.end = 10000;
    QTemporaryDir out;
    FrameArrayRegistry registry;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Archive::EditTransaction edit(project.db);
            Archive::editObject<FrameArray>(1, project.db)->renewUuid(-1);
            edit.commit();
        }
        state.ResumeTiming();
        MediaClipRenderer renderer(out.path() + "/", project.db, registry);
        benchmark::DoNotOptimize(renderer.render(element, nullptr));
    }
}
BENCHMARK(CuebuildMediaRender)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
