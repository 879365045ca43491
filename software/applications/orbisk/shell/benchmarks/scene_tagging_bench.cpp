// The scene tagging page against what it is built on, in the same run, on a
// project of 150 scenes in 30 spaces and 200 tags: one hover change (every
// scene row reported changed) with a paint of the scene list and the tags
// view against the same paint with nothing hovered (ratio should stay under
// 2); and the index's refresh of one scene of 40 tags after 5 of them
// changed against copying that scene's 200-bit set and counting it (under
// 20).

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/scene_tagging/display_data_cache.h"
#include "orbisk/helpers/scene_tagging/scene_tag_index.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_helper.h"
#include "orbisk/widgets/tags_view.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include "bench_environment.h"

#include <QApplication>
#include <QImage>
#include <QListView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

char g_taggingBenchName[] = "scene_tagging_bench";
char *g_taggingBenchArgv[] = {g_taggingBenchName, nullptr};

double taggingSeconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct TaggedVenue
{
    std::vector<Archive::ObjectId> scenes;
    std::vector<Archive::ObjectId> tags;
};

Archive::ObjectId addTaggingObject(Archive::ArrayId array, Archive::ObjectBase *object, uint32_t db)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(array, id, handle, db);
    return id;
}

// 29 rooms beside the project space (30 spaces), static scenes spread over
// them until the scene ids the page tracks are used up (150 with the project
// space's Off scene); ten tag sets whose tags fill the tag ids up to 200;
// every scene carries every seventh tag from an offset of its own. Stored
// directly: the commands would stop at the profile's capacity question.
TaggedVenue buildTaggedVenue(uint32_t db)
{
    TaggedVenue venue;
    Archive::EditTransaction edit(db);
    std::vector<Archive::ObjectId> spaces{0};
    for (quint32 i = 0; i < 29; ++i) {
        auto *room = new Space;
        room->location.spaceId = 0;
        room->id = UserObjectId(200 + i, QStringLiteral("Room %1").arg(i));
        spaces.push_back(addTaggingObject(Space::ARRAY_ID, room, db));
        UsageTracker::addSpace(*Archive::getLatestObject<Space>(spaces.back(), db), db);
    }
    for (quint32 set = 0; set < 10 && venue.tags.size() < SceneTagging::TagBits; ++set) {
        auto *tagSet = new CustomTagSet;
        tagSet->id = UserObjectId(500 + set, QStringLiteral("Set %1").arg(set));
        const Archive::ObjectId setId = addTaggingObject(TagSet::ARRAY_ID, tagSet, db);
        UsageTracker::addTagSet(*tagSet, db);
        for (quint32 n = 0; n < 20; ++n) {
            auto *tag = new Tag;
            tag->id = UserObjectId(600 + set * 20 + n, QStringLiteral("Tag %1.%2").arg(set).arg(n));
            const Archive::ObjectId tagId = addTaggingObject(Tag::ARRAY_ID, tag, db);
            Archive::editObject<TagSet>(setId, db)->insertTag(qint32(tagId), -1);
            UsageTracker::addTag(*tag, setId, db);
            if (tagId < SceneTagging::TagBits)
                venue.tags.push_back(tagId);
        }
    }
    for (quint32 n = 0;; ++n) {
        auto *scene = new Scene;
        scene->type = Scene::Static;
        scene->location.spaceId = quint32(spaces[n % spaces.size()]);
        scene->id = UserObjectId(1 + n, QStringLiteral("Scene %1").arg(n));
        for (size_t t = n % 7; t < venue.tags.size(); t += 7)
            scene->setTag(qint32(venue.tags[t]), true);
        const Archive::ObjectId id = addTaggingObject(Scene::ARRAY_ID, scene, db);
        UsageTracker::addScene(*Archive::getLatestObject<Scene>(id, db), db);
        venue.scenes.push_back(id);
        if (id + 1 >= SceneTagging::SceneBits)
            break;
    }
    edit.commit();
    QCoreApplication::processEvents();
    return venue;
}

// Both views of the page painted, as one repaint of the page paints them.
void paintViews(QListView *scenes, TagsView *tags, QImage &sceneImage, QImage &tagImage)
{
    sceneImage.fill(Qt::white);
    tagImage.fill(Qt::white);
    scenes->render(&sceneImage);
    tags->render(&tagImage);
}

void BM_SceneTaggingHoverChangeWithRepaint(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_taggingBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const TaggedVenue venue = buildTaggedVenue(uint32_t(app.project()->dbId()));
    {
        SceneTaggingHelper wizard(app.engine(), Scene::ARRAY_ID);
        wizard.resize(1280, 800);
        wizard.show();
        QCoreApplication::processEvents();
        QListView *scenes = wizard.sceneView();
        TagsView *tags = wizard.tagsView();
        if (!scenes || !tags || scenes->model()->rowCount() < 100) {
            state.SkipWithError("the page lists no scenes or tags");
            return;
        }
        QImage sceneImage(scenes->size(), QImage::Format_ARGB32_Premultiplied);
        QImage tagImage(tags->size(), QImage::Format_ARGB32_Premultiplied);
        DisplayDataCache *cache = wizard.engine()->displayCache();
        paintViews(scenes, tags, sceneImage, tagImage);

        // The reference is painted in every iteration too, under the same
        // load as the hover change it is compared with.
        size_t next = 0;
        double total = 0, reference = 0;
        for (auto _ : state) {
            cache->setHoveredTag(Archive::INVALID_OBJECT);
            const auto plain = std::chrono::steady_clock::now();
            paintViews(scenes, tags, sceneImage, tagImage);
            reference += taggingSeconds(plain);
            const Archive::ObjectId tag = venue.tags[next++ % venue.tags.size()];
            const auto start = std::chrono::steady_clock::now();
            cache->setHoveredTag(tag);
            paintViews(scenes, tags, sceneImage, tagImage);
            const double seconds = taggingSeconds(start);
            state.SetIterationTime(seconds);
            total += seconds;
        }
        reference /= double(state.iterations());
        state.counters["paint_ms"] = reference * 1e3;
        state.counters["x_ref"] = total / double(state.iterations()) / reference;
        wizard.hide();
    }
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_SceneTaggingHoverChangeWithRepaint)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SceneTagIndexRefreshOfOneScene(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_taggingBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const uint32_t db = uint32_t(app.project()->dbId());
    const TaggedVenue venue = buildTaggedVenue(db);
    const Archive::ObjectId scene = venue.scenes.front();
    {
        Archive::EditTransaction edit(db);
        auto stored = Archive::editObject<Scene>(scene, db);
        stored->tags = bitvector(SceneTagging::TagBits);
        for (size_t t = 0; t < 40; ++t)
            stored->setTag(qint32(venue.tags[t * 5]), true);
        edit.commit();
    }
    // An index that follows no model: the refresh alone is measured.
    SceneTagging::Data index(nullptr);

    // The reference runs in every iteration too, on the same stored scene.
    bool taken = false;
    double total = 0, reference = 0;
    for (auto _ : state) {
        // Five of the forty tags taken off, or given back.
        taken = !taken;
        {
            Archive::EditTransaction edit(db);
            auto stored = Archive::editObject<Scene>(scene, db);
            for (size_t t = 0; t < 5; ++t)
                stored->setTag(qint32(venue.tags[t * 5]), !taken);
            edit.commit();
        }
        const auto copied = std::chrono::steady_clock::now();
        const bitvector copy = Archive::findObject<Scene>(scene, db)->tags;
        benchmark::DoNotOptimize(copy.count());
        reference += taggingSeconds(copied);
        const auto start = std::chrono::steady_clock::now();
        index.refreshScene(scene);
        const double seconds = taggingSeconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    reference /= double(state.iterations());
    state.counters["copy_us"] = reference * 1e6;
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_SceneTagIndexRefreshOfOneScene)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
