/*
 * Undoes and redoes edits of a space and its fixtures while build workers render and commit frame
 * arrays to the same archive, and checks that no edit fails. Set-up builds the space, its sampler
 * and a timeline with two elements first and starts the workers last; teardown stops them first.
 * Each edit comes from a factory, is pushed once and is then cycled up to 100 times. Edits stay
 * applied, so later ones work on the project that earlier ones left.
 */
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/fixture_placement_commands.h"
#include "orbisk/commands/fixture_sampler_commands.h"
#include "orbisk/commands/space_commands.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/target_keys.h"
#include "lx_engine/programming/timeline_elements.h"
#include "lx_engine/tests/build_worker_support.h"

#include "lx_objects/fixture_sampler.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"

#include "tarnix_core/tarnix_app/tests/command_test_support.h"

#include "commands_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace CommandsTestSupport;
using Archive::ObjectId;

namespace SpaceEditsBesideBuildsTest {

// Set on the timeline elements and passed to the workers; the two uses must agree.
constexpr qint32 pixelContentKind = 200;

// A space with a fixture sampler and two fixtures, the first patched, and
// timeline elements over them whose frame arrays the build workers render and
// commit.
class SpaceEditsBesideBuilds : public CommandsProject
{
protected:
    void SetUp() override
    {
        CommandsProject::SetUp();
        committed([&] {
            // The sampler and the pixel matrix share one id in separate arrays, and the space
            // refers to it through pixelMatrixId.
            addObject(FixtureSampler::ARRAY_ID, new FixtureSampler, sampler);
            addObject(PixelMatrix::ARRAY_ID, new PixelMatrix, sampler);
            Archive::editObject<Space>(spaces[0], db)->pixelMatrixId = sampler;
        });
        buildIndex();
        fixtureId = addFixture(models[0], 1, 1);
        instances = {addInstance(fixtureId, spaces[0], QPointF(10, 10)),
                     addInstance(addFixture(models[0], 2), spaces[0], QPointF(60, 50))};
        FixtureSamplers::forgetDefault(sampler);
        committed([&] {
            FixtureSamplers::Collector ignored;
            FixtureSamplers::updatePixelMatrix(sampler, ignored, db);
        });
        committed([&] {
            auto *timeline = new Timeline;
            timeline->setLength(60000);
            timeline->allocateRowId();
            timelineId = addObject(Timeline::ARRAY_ID, timeline);
        });
        // One element over the space, one over the sampler's pixel matrix
        // and every fixture.
        const std::set<FixOrGroupKey> targets[] = {{FixOrGroupKey(22, quint16(spaces[0]))},
                                                   {FixOrGroupKey(4, quint16(sampler)), VastelOperations::groupKey(1)}};
        committed([&] {
            const auto timeline = Archive::editObject<Timeline>(timelineId, db);
            qint32 start = 1000;
            for (const std::set<FixOrGroupKey> &target : targets) {
                TimelineEl pixels;
                pixels.setKind(pixelContentKind);
                pixels.targets = target;
                TimelineChangeSet changes;
                // The returned ids are kept in the order of the targets. The elements run from
                // 1000 to 2000 and from 3000 to 4000, so they do not overlap and fit the
                // timeline's length of 60000.
                elements.push_back(VastelOperations::addTimelineElement(
                    *timeline, pixels, start, start + 1000, 0, 0, -1, VastelOperations::addFrameArrayFor(pixels), changes));
                start += 2000;
            }
        });
        buildIndex();
        for (const quint32 element : elements) {
            frameArrayIds.push_back(Archive::getObject<Timeline>(timelineId, db)->elementFrameArray(element));
            // A failure here leaves set-up before the workers start. gtest then skips the test
            // body but still runs TearDown, where resetting the empty pointer does nothing.
            ASSERT_GE(frameArrayIds.back(), 0);
        }

        // Started last, so no worker runs while the project is still being assembled.
        workers = std::make_unique<BuildWorkerSupport::BuildWorkers>(pixelContentKind, workingFolder.path());
    }
    void TearDown() override
    {
        // The workers go before the base class takes down the project they work on.
        workers.reset();
        CommandsProject::TearDown();
    }

    // Lists one uuid per frame array, in the order of frameArrayIds. The ids are fixed at set-up,
    // so comparing two lists shows whether an array was renewed.
    std::vector<QUuid> frameArrayUuids() const
    {
        std::vector<QUuid> uuids;
        for (const qint32 id : frameArrayIds)
            uuids.push_back(Archive::getObject<FrameArray>(ObjectId(id), db)->uuidAt(-1));
        return uuids;
    }
    // Returns true at once when nothing is pending and false after 20 seconds. Events are
    // processed between checks, so work queued to this thread can run while it waits.
    static bool waitForIdleBuilds()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (TimelineBuilder::pendingCount() > 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    const ObjectId sampler = 4;
    ObjectId fixtureId = Archive::INVALID_OBJECT;
    std::vector<ObjectId> instances;
    ObjectId timelineId = Archive::INVALID_OBJECT;
    std::vector<quint32> elements;
    std::vector<qint32> frameArrayIds;
    std::unique_ptr<BuildWorkerSupport::BuildWorkers> workers;
};

// Edits of the space's fixtures and of the space itself, each of which
// renews a frame array of the elements over them on every run.
struct SpaceEditCase
{
    const char *name;
    // A factory rather than a finished command, so that each command is built against the project
    // as the earlier cases left it.
    std::function<std::unique_ptr<ArchiveCommand>()> make;
};

class SpaceEditCases : public SpaceEditsBesideBuilds
{
protected:
    // The lambdas capture the fixture and read its ids when called, so they need a completed SetUp
    // and must not outlive the fixture.
    std::vector<SpaceEditCase> cases()
    {
        return {
            {"move a fixture on the plan",
             [this] {
                 return std::make_unique<SetFixtureInstanceLocationCommand>(instanceSet({instances[0]}),
                                                                            QPointF(20, 0), nullptr);
             }},
            {"add a fixture to the space",
             [this] {
                 VastelOperations::FixtureInstanceTemplate instanceTemplate;
                 instanceTemplate.spaceId = qint32(spaces[0]);
                 return std::make_unique<CreateFixtureInstanceCommand>(fixtureId, instanceTemplate,
                                                                       std::vector<QPoint>{QPoint(30, 70)}, nullptr);
             }},
            {"remove a fixture from the space",
             [this] { return std::make_unique<DeleteFixtureInstanceCommand>(instanceSet({instances[1]}), nullptr); }},
            {"change the sampler's rows", [this] { return std::make_unique<SetFixtureSamplerRowCountCommand>(sampler, 9); }},
            {"unpatch a fixture",
             [this] { return std::make_unique<UnpatchFixturesCommand>(patchOf(fixtureId), nullptr); }},
            {"move the space",
             [this] {
                 return std::make_unique<SetSpacePositionCommand>(
                     SetSpacePositionCommand::PositionMap{{spaces[0], QPointF(7, 7)}});
             }},
        };
    }
};

TEST_F(SpaceEditCases, UndoAndRedoCommitBesideWorkersThatRenewTheFrameArrayOfTheSpace)
{
    for (const SpaceEditCase &c : cases()) {
        SCOPED_TRACE(c.name);
        // Recreated for each case, so an archive error is counted against the edit that met it.
        CommandTestSupport::EditHookRecorder hooks;
        const std::vector<QUuid> before = frameArrayUuids();
        ASSERT_TRUE(CommandTestSupport::push(stack, c.make()));
        // The lists differ as soon as one of the two arrays has a new uuid; an edit need not renew
        // both.
        EXPECT_NE(frameArrayUuids(), before) << "the edit renews a frame array";
        int rounds = 0;
        // Stops at the first archive error. An error in the first pair is reported as 1 round,
        // because the counter rises before the condition is tested; a clean run makes 100 undos
        // and 100 redos.
        for (; rounds < 100 && hooks.archiveErrors.empty(); ++rounds) {
            stack.undo();
            stack.redo();
        }
        EXPECT_TRUE(hooks.archiveErrors.empty()) << "an edit failed after " << rounds << " rounds";
        // Lets this case's builds drain before the next edit, and ends the test if they do not.
        ASSERT_TRUE(waitForIdleBuilds());
    }
}

} // namespace SpaceEditsBesideBuildsTest
