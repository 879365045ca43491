// Committing a scene edit that recorded 500 object edits (the edits, the
// end of the recording and the one undo step pushed), against making the
// same 500 edits in one plain edit transaction of the same project.

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include "bench_environment.h"

#include <QAction>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// Builds one project of 500 fixture instances with a timeline scene, then moves every instance in
// each iteration, once inside a scene edit and once in a plain transaction. sceneBenchRun does the
// setup, the iteration loop and the teardown, and each benchmark passes in a lambda that returns
// the seconds to report. Both lambdas go through editInstances, so their difference is the cost of
// recording the edits and of committing them as an undo step.
constexpr int SceneEdits = 500;

// Writable and static because the application takes a char ** whose strings have to outlive it;
// the list ends with a null pointer as argv does.
char g_sceneName[] = "orbisk_shell_bench";
char *g_sceneArgv[] = {g_sceneName, nullptr};

struct SceneBenchProject
{
    uint32_t db = 0;
    Archive::ObjectId scene = 0;
    std::vector<Archive::ObjectId> instances;
};

SceneBenchProject sceneBenchProject(LumekApp &app)
{
    SceneBenchProject made;
    made.db = uint32_t(app.project()->dbId());
    Archive::EditTransaction edit(made.db);
    for (int i = 0; i < SceneEdits; ++i)
        made.instances.push_back(Archive::addNewObject<FixtureInstance>(made.db)->objectId());
    auto timeline = Archive::addNewObject<Timeline>(made.db);
    timeline->setLength(60000);
    auto scene = Archive::addNewObject<Scene>(made.db);
    scene->type = Scene::TimelineScene;
    // A Scene refers to its content by id only, so the timeline has to exist before the scene can
    // point at it.
    scene->contentId = timeline->objectId();
    made.scene = scene->objectId();
    edit.commit();
    return made;
}

// Returns the seconds for opening the transaction, 500 edits and the commit. The return value is
// computed before edit is destroyed, so the destructor is not timed.
double editInstances(const SceneBenchProject &project, int round)
{
    const auto start = std::chrono::steady_clock::now();
    Archive::EditTransaction edit(project.db);
    for (Archive::ObjectId id : project.instances)
        Archive::editObject<FixtureInstance>(id, project.db)->setX(round);
    edit.commit();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The library may call a benchmark several times while it looks for an iteration count, and each
// call builds its own application and project here.
template <class Round> void sceneBenchRun(benchmark::State &state, Round &&round)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_sceneArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    QCoreApplication::processEvents();
    const SceneBenchProject project = sceneBenchProject(app);
    int count = 0;
    // The round number starts at 1 and grows by one, so every round writes an X that differs from
    // the one before and no edit repeats the stored value.
    for (auto _ : state)
        state.SetIterationTime(round(*app.engine(), project, ++count));
    app.engine()->undoManager()->projectStack()->clear();
    app.setProjectModified(false);
    app.closeProject();
}

void BM_SceneEditCommit500(benchmark::State &state)
{
    sceneBenchRun(state, [](LumekAppEngine &engine, const SceneBenchProject &project, int round) {
        SceneEditor *editor = engine.sceneEditor();
        // Opening the scene falls outside both timed spans, so it is not part of the result.
        editor->editScene(project.scene);
        const double edits = editInstances(project, round);
        const auto start = std::chrono::steady_clock::now();
        // A disabled QAction ignores trigger(), which would leave a very short time that looks
        // valid. The count below catches that, as well as a commit that pushes several steps.
        editor->commitAction()->trigger();
        const double commit = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (engine.undoManager()->projectStack()->count() != 1)
            std::abort();
        // Emptied after the time is taken, so the next round can again expect exactly one step.
        engine.undoManager()->projectStack()->clear();
        return edits + commit;
    });
}
BENCHMARK(BM_SceneEditCommit500)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reference: the same edits in one plain transaction, nothing recorded.
void BM_PlainTransaction500Reference(benchmark::State &state)
{
    sceneBenchRun(state, [](LumekAppEngine &, const SceneBenchProject &project, int round) {
        return editInstances(project, round);
    });
}
BENCHMARK(BM_PlainTransaction500Reference)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
