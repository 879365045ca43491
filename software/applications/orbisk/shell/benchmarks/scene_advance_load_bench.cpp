// Loading the scene advance editor on a space holding every scene a project
// can have (the scene array's capacity, 150) with a custom list: its
// candidates sorted by number and id, its picker laid out, each card's name
// through the editor's name cache. The reference, timed beside it in each
// iteration, is std::sort of the same (number, id) pairs and their names read
// from a std::map. "x_ref" is the time over the reference's.

#include "bench_environment.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/helpers/configure_integrations/transforms/advance_transform_widgets.h"
#include "orbisk/widgets/util/helper/object_id_subset_widget.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/display_names.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/database.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <tuple>
#include <vector>

namespace {

char g_advanceBenchName[] = "orbisk_shell_bench";
char *g_advanceBenchArgv[] = {g_advanceBenchName, nullptr};

double advanceBenchSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The space filled with scenes up to the array's capacity, numbered against
// their id order with some numbers given twice, as a project renumbered by
// hand holds them.
std::vector<Archive::ObjectId> advanceBenchScenes(LumekAppEngine *engine, uint32_t db, Archive::ObjectId space)
{
    std::vector<Archive::ObjectId> ids;
    const int room = int(Archive::arrayCapacity(Scene::ARRAY_ID, db)) - int(Archive::arrayObjectCount(Scene::ARRAY_ID, db));
    for (int i = 0; i < room; ++i) {
        auto command = std::make_unique<CreateSceneCommand>(
            Scene::Static, SpaceLocation{quint32(space), QPointF(10 * (i % 40), 10 * (i / 40))}, false, engine);
        CreateSceneCommand *made = command.get();
        if (!engine->undoManager()->push(std::move(command)))
            break;
        ids.push_back(Archive::ObjectId(made->sceneId()));
    }
    Archive::EditTransaction edit(db);
    for (size_t i = 0; i < ids.size(); ++i) {
        auto scene = Archive::editObject<Scene>(ids[i], db);
        scene->id.setNumber(quint32((i * 89) % 140 + 1));
        scene->setName(QStringLiteral("Scene %1").arg(i));
    }
    edit.commit();
    QCoreApplication::processEvents();
    return ids;
}

double advanceBenchReference(const std::vector<std::tuple<quint32, Archive::ObjectId>> &numbered,
                             const std::map<Archive::ObjectId, QString> &names)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::tuple<quint32, Archive::ObjectId>> sorted = numbered;
    std::sort(sorted.begin(), sorted.end());
    size_t length = 0;
    for (const auto &entry : sorted)
        length += size_t(names.at(std::get<1>(entry)).size());
    benchmark::DoNotOptimize(length);
    return advanceBenchSince(start);
}

void advanceBenchRun(benchmark::State &state, LumekAppEngine *engine)
{
    const uint32_t db = Archive::currentDatabaseId();
    auto create = std::make_unique<CreateSpaceCommand>(
        0, QPointF(100, 100), QPolygonF({{0, 0}, {1200, 0}, {1200, 600}, {0, 600}, {0, 0}}), engine);
    CreateSpaceCommand *made = create.get();
    if (!engine->undoManager()->push(std::move(create))) {
        state.SkipWithError("no space");
        return;
    }
    const auto space = Archive::ObjectId(made->spaceId());
    const std::vector<Archive::ObjectId> scenes = advanceBenchScenes(engine, db, space);
    const bitvector &inSpace = UsageTracker::scenesInSpace(space, db);
    if (scenes.empty() || inSpace.count() < scenes.size()) {
        state.SkipWithError("the scenes are not in the space");
        return;
    }

    std::vector<std::tuple<quint32, Archive::ObjectId>> numbered;
    std::map<Archive::ObjectId, QString> names;
    for (auto bit = inSpace.find_first(); bit != bitvector::npos; bit = inSpace.find_next(bit)) {
        const auto scene = Archive::getObject<Scene>(Archive::ObjectId(bit), db);
        numbered.emplace_back(scene->id.number(), Archive::ObjectId(bit));
        names.emplace(Archive::ObjectId(bit), DisplayNames::sceneName(qint32(bit)));
    }

    IntegrationBindingEditor editor(engine);
    IntegrationPropertyKey source;
    source.propertyId = IntegrationProperties::Emergency;
    source.arrayId = 19;
    IntegrationPropertyKey target;
    target.propertyId = IntegrationProperties::ActiveScene;
    target.arrayId = 45;
    target.objectId = quint32(space);
    editor.setSource(source);
    editor.setSink(target);
    auto definition = std::make_unique<SceneAdvanceTransformDefinition>();
    definition->setContent(SceneAdvanceTransformDefinition::Custom);
    // Every other scene chosen, last first: the custom list a user reordered.
    for (auto it = scenes.rbegin(); it != scenes.rend(); it += 2)
        definition->ids.append(quint32(*it));
    editor.setTransform(std::move(definition));
    editor.beginTransformEdit();

    SceneAdvanceTransformWidget widget;
    widget.resize(640, 900);
    widget.show();
    QCoreApplication::processEvents();

    double work = 0, reference = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        widget.loadTransform(&editor);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const double seconds = advanceBenchSince(start);
        state.SetIterationTime(seconds);
        work += seconds;
        reference += advanceBenchReference(numbered, names);
        const int cards = widget.subsetWidget()->subsetCards().size() + widget.subsetWidget()->otherCards().size();
        // The chosen cards, then every other candidate.
        if (cards < int(widget.spaceScenes().size()))
            state.SkipWithError("the picker does not hold every candidate");
        // The last load's cards go outside the timing, as the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["candidates"] = double(widget.spaceScenes().size());
    state.counters["reference_us"] = reference * 1e6 / double(state.iterations());
    state.counters["x_ref"] = reference > 0 ? work / reference : 0;
    widget.hide();
}

void BM_SceneAdvanceEditorLoadAtCapacity(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_advanceBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    QCoreApplication::processEvents();
    advanceBenchRun(state, app.engine());
    // The engine thread must be down before the next repetition's program.
    app.engine()->undoManager()->projectStack()->clear();
    app.setProjectModified(false);
    if (!app.closeProject())
        state.SkipWithError("the project did not close");
}
BENCHMARK(BM_SceneAdvanceEditorLoadAtCapacity)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

} // namespace
