#include "lx_objects/display_names.h"
#include "lx_objects/integrations/caching_name_lookup.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <benchmark/benchmark.h>

namespace {

// One named scene in a current database.
struct OneScene
{
    OneScene()
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction edit(db);
        auto *scene = new Scene;
        scene->id = UserObjectId(1, QStringLiteral("Evening"));
        scene->type = Scene::Static;
        Archive::ObjectPtr<Archive::ObjectBase> handle(scene, 0, 0);
        Archive::addObject(Scene::ARRAY_ID, id, handle, db);
        edit.commit();
    }
    ~OneScene() { Archive::deleteDatabase(db); }

    uint32_t db = 0;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
};

OneScene &scene()
{
    static OneScene shared;
    return shared;
}

// The reference: the display name computed on every request.
void BM_SceneNameDirect(benchmark::State &state)
{
    const qint32 id = qint32(scene().id);
    for (auto _ : state)
        benchmark::DoNotOptimize(DisplayNames::sceneName(id));
}
BENCHMARK(BM_SceneNameDirect);

void BM_SceneNameCached(benchmark::State &state)
{
    const uint32_t id = scene().id;
    SceneNameLookup lookup;
    lookup.name(id, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup.name(id, 0));
}
BENCHMARK(BM_SceneNameCached);

} // namespace
