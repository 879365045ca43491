// A full refresh of the scene page's model with 150 static scenes selected,
// against reading the same 150 scenes and their static scenes. "x_ref" is
// the time over the reference's of the same run.

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/property_models/scene_property_model.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/scene.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Fills a bare database with 150 static scenes, without a project or the shell's application, and
// times ScenePropertyModel::refresh with all of them selected. The reference comes first: the
// fastest of 20 passes that read each scene and its content. The database has to be current and
// filled before the selection and the model are set up, and one refresh is checked before the
// timed loop starts.
constexpr int SceneBenchScenes = 150;
char g_sceneBenchName[] = "orbisk_shell_bench";
char *g_sceneBenchArgv[] = {g_sceneBenchName, nullptr};

void BM_ScenePropertyRefresh(benchmark::State &state)
{
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc, so it has to be a variable that lives as long as
    // app.
    int argc = 1;
    QApplication app(argc, g_sceneBenchArgv);
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    std::vector<Archive::ObjectId> sceneIds;
    {
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        for (int i = 0; i < SceneBenchScenes; ++i) {
            const auto content = Archive::addNewObject<StaticScene>(db);
            // Fade times cycle through 100, 101 and 102, so the selection holds differing values:
            // scene 4 gets 101.
            content->look.setFadeTime(100 + i % 3);
            const auto scene = Archive::addNewObject<Scene>(db);
            scene->type = Scene::Static;
            scene->contentId = content->objectId();
            // The number starts at 1 but the name at 0, so the first scene is number 1 with the
            // name "Scene 0".
            scene->id = UserObjectId(quint32(i + 1), QStringLiteral("Scene %1").arg(i));
            scene->location.position = QPointF(i, 10);
            sceneIds.push_back(scene->objectId());
        }
        edit.commit();
    }
    {
        Archive::EditTransaction index(db);
        UsageTracker::registerUsageTypes(db);
        index.commit();
    }
    // Starts above any real pass, so the first batch always replaces it. Taking the minimum drops
    // passes that were slowed by other load.
    double reference = 1e9;
    for (int batch = 0; batch < 20; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        size_t read = 0;
        for (const Archive::ObjectId id : sceneIds) {
            const auto scene = Archive::getObject<Scene>(id, db);
            if (scene && Archive::getObject<StaticScene>(scene->contentId, db))
                ++read;
        }
        benchmark::DoNotOptimize(read);
        reference = std::min(reference, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    LumekContextManager contexts(nullptr);
    LumekSelectionManager selection(nullptr, &contexts);
    bitvector all(150);
    // Bits stand for object ids, not for positions in sceneIds.
    for (const Archive::ObjectId id : sceneIds)
        all.setBit(id, true);
    selection.selectScenes(all, SelectionManager::Replace);
    GuiFeaturesManager features(db);
    ScenePropertyServices services;
    // The lambda and the pointer refer to locals declared before the model, so they are still
    // alive when the model is destroyed.
    services.selection = [&] { return &selection; };
    services.features = &features;
    ScenePropertyModel model(services);
    model.refresh();
    // SkipWithError does not leave the function: the loop below runs no iterations, and the
    // database is still deleted at the end.
    if (model.shownScenes().count() != sceneIds.size())
        state.SkipWithError("the scenes were not shown");
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        model.refresh();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // The mean refresh over the fastest reference pass: a mean of 3 ms over a pass of 1 ms gives
    // 3.
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_ms"] = reference * 1000;
    Archive::deleteDatabase(db);
    // Cleared so that the current id does not go on naming the deleted database.
    Archive::setCurrentDatabase(Archive::NoId);
}
BENCHMARK(BM_ScenePropertyRefresh)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
