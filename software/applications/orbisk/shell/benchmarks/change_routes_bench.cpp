// What the engine adds to an edit of the open project: one commit of N
// modified fixture instances with the engine's handlers receiving it, against
// the same commit on a database that nobody watches; and pushing trivial
// commands through the undo manager against pushing them onto a bare stack
// (and onto a stack whose group carries undo and redo actions).
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/archive_command.h"

#include "bench_environment.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QAction>
#include <QUndoGroup>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Measures two routes of a change, each at several depths. For commits, the same edit runs on a
// separate database and on the open project's, and the difference is what the project's listeners
// cost. For commands, 10000 empty ones go onto a bare stack, a stack in a group with actions, and
// the undo manager. The benchmarks report plain times and no ratio, so their results are meant to
// be read side by side.
constexpr int RouteInstances = 4000;

char g_routeName[] = "orbisk_shell_bench";
char *g_routeArgv[] = {g_routeName, nullptr};

// Adds all instances in one transaction and returns their ids in the order of creation, which
// commitInstances relies on to take the first n.
std::vector<Archive::ObjectId> addInstances(uint32_t db)
{
    std::vector<Archive::ObjectId> ids;
    Archive::EditTransaction edit(db);
    for (int i = 0; i < RouteInstances; ++i)
        ids.push_back(Archive::addNewObject<FixtureInstance>(db)->objectId());
    edit.commit();
    return ids;
}

// Takes a writable copy of the first n instances and commits them at once.
double commitInstances(uint32_t db, const std::vector<Archive::ObjectId> &ids, int n)
{
    const auto start = std::chrono::steady_clock::now();
    // Opening the transaction, taking the copies and committing are all timed. No field is
    // changed, so the cost is that of the route and not of new values. An n above the number of
    // ids is cut down to it.
    Archive::EditTransaction edit(db);
    for (int i = 0; i < n && i < int(ids.size()); ++i)
        Archive::editObject<FixtureInstance>(ids[size_t(i)], db);
    edit.commit();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_InstanceCommitUnwatched(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    // The full program runs here too, although its project is not used: both commit benchmarks
    // then have the same surroundings and differ in the database they write to.
    ShellBenchApp app(argc, g_routeArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    LxObjects::registrationCount();
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    const std::vector<Archive::ObjectId> ids = addInstances(db);
    for (auto _ : state)
        state.SetIterationTime(commitInstances(db, ids, int(state.range(0))));
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_InstanceCommitUnwatched)->Arg(1)->Arg(100)->Arg(4000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_InstanceCommitThroughTheHandler(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_routeArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    // Opening a project is what puts the engine's handlers on its database; without one there is
    // nothing to measure.
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    // The instances go into the project's own database. That edit is watched as well, but it ends
    // before the first timed commit.
    const uint32_t db = uint32_t(app.project()->dbId());
    const std::vector<Archive::ObjectId> ids = addInstances(db);
    for (auto _ : state)
        state.SetIterationTime(commitInstances(db, ids, int(state.range(0))));
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_InstanceCommitThroughTheHandler)->Arg(1)->Arg(100)->Arg(4000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Does nothing in either direction, so what is timed is the handling of a command and not its
// work.
class TrivialCommand : public ArchiveCommand
{
protected:
    void doRedo() override {}
    void doUndo() override {}
};

constexpr int PushedCommands = 10000;

// Returns the seconds for all 10000 pushes, so a result of 1 ms means 100 ns a push. Allocating
// the commands is included, equally for the three benchmarks that use it.
template <class Push> double pushAll(Push &&push)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < PushedCommands; ++i)
        push(std::make_unique<TrivialCommand>());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BareStackPush(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_routeArgv);
    LxObjects::registrationCount();
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    for (auto _ : state) {
        // A new stack for each iteration, so none starts with the commands of the last. Its
        // destruction, with 10000 commands to delete, falls outside the manual time.
        QUndoStack stack;
        state.SetIterationTime(pushAll([&](std::unique_ptr<TrivialCommand> command) {
            // QUndoStack takes ownership of what is pushed, hence the release. A command that may
            // not execute stays in its unique_ptr and is deleted there.
            if (command->canExecute())
                stack.push(command.release());
        }));
    }
    // Reset before the database is deleted, so that the current one is never a database that is
    // gone.
    Archive::setCurrentDatabase(Archive::NoId);
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_BareStackPush)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bare stack again, inside a group whose undo and redo actions follow
// it, as the manager's do: what Qt itself spends per push on the actions.
void BM_GroupStackPush(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_routeArgv);
    LxObjects::registrationCount();
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    for (auto _ : state) {
        QUndoGroup group;
        QUndoStack stack;
        // The stack has to be the group's active one, or the actions would not follow it and the
        // pushes would cost the same as on a bare stack.
        group.addStack(&stack);
        group.setActiveStack(&stack);
        // Made without a parent, so these pointers own the actions. They are destroyed before the
        // stack and the group that they follow.
        const std::unique_ptr<QAction> undo(group.createUndoAction(nullptr));
        const std::unique_ptr<QAction> redo(group.createRedoAction(nullptr));
        state.SetIterationTime(pushAll([&](std::unique_ptr<TrivialCommand> command) {
            if (command->canExecute())
                stack.push(command.release());
        }));
    }
    Archive::setCurrentDatabase(Archive::NoId);
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_GroupStackPush)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UndoManagerPush(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_routeArgv);
    LxObjects::registrationCount();
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    for (auto _ : state) {
        // A new manager for each iteration, as with the stacks above; constructing it is not
        // timed. Set against BM_GroupStackPush, the result shows what the manager adds beyond Qt's
        // own actions.
        LumekUndoManager manager;
        state.SetIterationTime(
            pushAll([&](std::unique_ptr<TrivialCommand> command) { manager.push(std::move(command)); }));
    }
    Archive::setCurrentDatabase(Archive::NoId);
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_UndoManagerPush)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
