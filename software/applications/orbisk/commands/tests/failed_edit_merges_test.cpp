// An edit whose first run fails never happened: it must not fold into the
// step before it, whatever that step's class does when it merges.

#include "orbisk/commands/controller_commands.h"
#include "orbisk/commands/fixture_geometry_commands.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"

#include "scene_test_support.h"

#include "lx_engine/appengine/fixture_samplers.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/tarnix_app/renumber_objects_command.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;

namespace {

using MakeCommand = std::function<std::unique_ptr<ArchiveCommand>()>;

// Runs pairs of commands of which the second fails on its first run, and checks that the undo
// stack then holds just the first one, with its own undo and redo intact.
class FailedEditMerges : public SceneProject
{
protected:
    // Pushes the first command, then the second while the thread already has
    // an edit open, so that its first run fails before it changes anything.
    void expectFailedSecondLeftOut(const MakeCommand &makeFirst, const MakeCommand &makeSecond)
    {
        // The samplers as a loaded project has them, so that undo can match them.
        committed([&] { FixtureSamplers::updateAll(db); });
        // Taken after the sampler commit, so that commit does not show up as a difference when the
        // undone project is compared with this dump.
        const ProjectDump before = projectDump();
        ASSERT_TRUE(CommandTestSupport::push(stack, makeFirst()));
        const int count = stack.count();
        const ProjectDump after = projectDump();
        ASSERT_NE(after, before) << "the first command changed nothing";

        auto second = makeSecond();
        // QUndoStack offers a merge only to commands whose ids match. With different ids the
        // checks below would hold without the merge ever being tried.
        ASSERT_EQ(second->id(), stack.command(count - 1)->id()) << "not a pair that may merge";
        int resignalled = 0;
        // The count cannot tell a merged command from a dropped one, as both leave it unchanged. A
        // merge still emits indexChanged, so this counter is what gives it away.
        const QMetaObject::Connection watch =
            QObject::connect(&stack, &QUndoStack::indexChanged, [&resignalled] { ++resignalled; });
        {
            CommandTestSupport::EditHookRecorder hooks;
            // Held open so that the second command's own edit fails. It is declared after the
            // recorder and destroyed before it, and both are gone before the undo below.
            Archive::EditTransaction held(0);
            ASSERT_TRUE(second->canExecute());
            // The stack takes ownership and runs the command at once. It may delete it during the
            // push, so the command must not be touched from here on.
            stack.push(second.release());
            ASSERT_EQ(hooks.archiveErrors.size(), 1u);
            EXPECT_EQ(hooks.archiveErrors[0].code, 13);
        }
        // Undo and redo move the index too, so the watch must end before them. The lambda also
        // refers to a local counter that does not outlive this function.
        QObject::disconnect(watch);
        EXPECT_EQ(resignalled, 0) << "the failed edit was merged as if it had been made";
        EXPECT_EQ(stack.count(), count);
        {
            SCOPED_TRACE("after the failed edit");
            CommandDatabase::expectSameProject(projectDump(), after);
        }
        stack.undo();
        {
            SCOPED_TRACE("undone");
            CommandDatabase::expectSameProject(projectDump(), before);
        }
        // A wrong merge shows here as well: for the offset row, steps of 20 and 30 folded together
        // would redo a turn of 50 where the first push made 20.
        stack.redo();
        {
            SCOPED_TRACE("redone");
            CommandDatabase::expectSameProject(projectDump(), after);
        }
    }

    // In the space without a pixel matrix, whose samplers no edit renews.
    ObjectId placedInstance()
    {
        // The rows share one project and nothing removes their fixtures, so each call takes a
        // fresh number: 40 for the first row, 41 for the next.
        const ObjectId fixture = addFixture(models[0], nextNumber++);
        return addInstance(fixture, spaces[1], QPointF(20, 20));
    }
    // The size is the length of the set in bits, not a number of ids: the callers pass 4000 for
    // fixture instances and 30 for spaces.
    static bitvector bitsOf(size_t size, ObjectId id)
    {
        bitvector bits(size);
        bits.setBit(id, false);
        return bits;
    }
    quint32 nextNumber = 40;
};

TEST_F(FailedEditMerges, NoMergingClassTakesInANewerEditThatFailedItsFirstRun)
{
    using std::chrono::milliseconds;
    struct Row
    {
        const char *what;
        // A function and not a ready pair, so a row's objects are created when the loop reaches it
        // and not while the table is being built.
        std::function<std::pair<MakeCommand, MakeCommand>()> pair;
    };
    const Row rows[] = {
        {"fixtures turned by a step, which adds the newer step",
         [&] {
             // The factories below capture the set by value, because they are called after this
             // lambda has returned and its locals are gone.
             const bitvector set = bitsOf(4000, placedInstance());
             return std::make_pair<MakeCommand, MakeCommand>(
                 [set] { return std::make_unique<OffsetFixtureInstanceAngleCommand>(set, 20); },
                 [set] { return std::make_unique<OffsetFixtureInstanceAngleCommand>(set, 30); });
         }},
        {"fixtures given an angle",
         [&] {
             const bitvector set = bitsOf(4000, placedInstance());
             return std::make_pair<MakeCommand, MakeCommand>(
                 [set] { return std::make_unique<SetFixtureInstanceAngleCommand>(set, 90); },
                 [set] { return std::make_unique<SetFixtureInstanceAngleCommand>(set, 120); });
         }},
        {"fixtures moved",
         [&] {
             // Two different classes meet in this row, so they have to report the same id. The
             // instance starts at (20, 20), which makes 30 a real change for the first command.
             const bitvector set = bitsOf(4000, placedInstance());
             return std::make_pair<MakeCommand, MakeCommand>(
                 [set] { return std::make_unique<SetFixtureInstancePositionCommand>(set, 30.0, std::nullopt); },
                 [set] { return std::make_unique<OffsetFixtureInstancePositionCommand>(set, QPointF(5, 5)); });
         }},
        {"fixtures resized",
         [&] {
             const bitvector set = bitsOf(4000, placedInstance());
             return std::make_pair<MakeCommand, MakeCommand>(
                 [set] { return std::make_unique<SetFixtureInstanceSizeCommand>(set, 50, std::nullopt); },
                 [set] { return std::make_unique<SetFixtureInstanceSizeCommand>(set, 70, std::nullopt); });
         }},
        {"a property of fixtures, mergeable",
         [&] {
             const std::vector<ObjectId> ids{addFixture(models[0], nextNumber++)};
             // Returns a factory for one value, so both commands are alike in everything but the
             // value. The ids are copied in, as the factory outlives this scope.
             const auto make = [ids](quint32 value) {
                 return [ids, value] {
                     return std::make_unique<SetPropertyCommand<Fixture, quint32, quint32>>(
                         QString(), ids, value, &Fixture::setFixtureLastWord,
                         [](const Fixture &fixture) { return fixture.fixtureLastWord(); }, true);
                 };
             };
             return std::make_pair<MakeCommand, MakeCommand>(make(7), make(9));
         }},
        {"a fixture renumbered, which takes the newer number",
         [&] {
             // Both commands name the same fixture, first with 50 and then with 60. Had the failed
             // one merged, a redo would write 60 instead of 50.
             const ObjectId fixture = addFixture(models[0], nextNumber++);
             // Any number of the fixture will do; the order number is the plainest.
             const auto make = [fixture](quint32 number) {
                 return [fixture, number] {
                     return std::make_unique<RenumberObjectsCommand<Fixture>>(
                         QString(), std::vector<std::pair<ObjectId, quint32>>{{fixture, number}},
                         [](const Fixture &f) { return f.fixtureLastWord(); },
                         [](Fixture &f, quint32 n) { f.setFixtureLastWord(n); });
                 };
             };
             return std::make_pair<MakeCommand, MakeCommand>(make(50), make(60));
         }},
        {"spaces given a type",
         [&] {
             const bitvector set = bitsOf(30, spaces[1]);
             return std::make_pair<MakeCommand, MakeCommand>(
                 [set] { return std::make_unique<SetSpaceTypeCommand>(set, Space::Independent); },
                 [set] { return std::make_unique<SetSpaceTypeCommand>(set, Space::IndependentExceptOff); });
         }},
        {"scenes given a fade",
         [&] {
             const bitvector set = sceneSet({staticScene()});
             return std::make_pair<MakeCommand, MakeCommand>(
                 [set] { return std::make_unique<SetSceneFadeTimeCommand>(set, milliseconds(4000)); },
                 [set] { return std::make_unique<SetSceneFadeTimeCommand>(set, milliseconds(7000)); });
         }},
        {"scenes moved",
         [&] {
             const bitvector set = sceneSet({staticScene()});
             return std::make_pair<MakeCommand, MakeCommand>(
                 [set] { return std::make_unique<SetScenePositionCommand>(set, 40.0, std::nullopt); },
                 [set] { return std::make_unique<SetScenePositionCommand>(set, 60.0, std::nullopt); });
         }},
        {"the controller's VLAN tag, which merges with any newer tag",
         [&] {
             // A kind of controller that keeps a tag, with one set already.
             committed([&] {
                 const auto controller = Archive::editObject<Controller>(0, db);
                 controller->setKind(7);
                 // The tag starts at 1, so setting 5 changes the project and the undo has a
                 // definite value to return to.
                 controller->setVlanTag(0, 1);
             });
             buildIndex();
             return std::make_pair<MakeCommand, MakeCommand>(
                 [] { return std::make_unique<SetControllerVlanTagCommand>(5); },
                 [] { return std::make_unique<SetControllerVlanTagCommand>(9); });
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Deletes the previous row's command without undoing it. It also puts the clean mark at
        // index 0; QUndoStack never merges into a clean step, and after the first push the index
        // is 1, so a merge stays possible.
        stack.clear();
        const auto pair = row.pair();
        // A failed ASSERT leaves only the helper, so the remaining rows still run, and the trace
        // above names the row that failed.
        expectFailedSecondLeftOut(pair.first, pair.second);
    }
}

} // namespace
