/*
 * Runs timeline, space, scene and output-capacity operations against a test project and checks
 * both the objects and the usage index that follows them. Each test changes data through committed
 * or pushes a command on the undo stack, then reads the result back from db. Project dumps taken
 * before and after a step show whether a refusal or an undo left something behind. RecordedEdit
 * turns a plain operation into an undo step, so space creation and deletion go through the same
 * round-trip check as real commands. Capacity checks are read from captured warnings, or from the
 * real box by way of boxOf.
 */
#include "orbisk/commands/operations/output_capacity.h"
#include "orbisk/commands/timeline_length_command.h"

#include "lx_gui/operations/space_operations.h"
#include "lx_gui/operations/timeline_length_operations.h"
#include "lx_gui/tests/timeline_view_support.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/timeline_elements.h"

#include "lx_objects/fixture_sampler.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/timeline_view_state.h"
#include "lx_objects/view_states.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/tarnix_app/warning_box.h"

#include "scene_test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;
using OperationsTestSupport::RoundTrip;

namespace {

constexpr ObjectId noId = Archive::INVALID_OBJECT;

// An edit through the project operations, recorded on its first run and
// replayed after, as the project commands do.
class RecordedEdit : public LumekUndoCommand
{
public:
    // Lambdas passed in capture test locals by reference, so the first run must happen while those
    // locals are alive.
    explicit RecordedEdit(std::function<void()> edit) : LumekUndoCommand(QStringLiteral("Edit"), nullptr), m_edit(std::move(edit)) {}

protected:
    // Undo and redo make the same call. What m_undo holds decides whether the edit runs or a
    // recorded change is replayed, so each replay must leave the opposite change there for the
    // next call.
    void doRedo() override { recordOrReplay(m_undo, m_edit); }
    void doUndo() override { recordOrReplay(m_undo, m_edit); }

private:
    std::function<void()> m_edit;
    Archive::EditUndoData m_undo;
};

// Adds helpers to the scene project. Those that write wrap themselves in committed, so a test can
// call them outside a transaction and read the result at once.
class TimelineSpaceCommands : public SceneProject
{
protected:
    TimelineTransformData viewOf(ObjectId timeline) const { return OperationsTestSupport::timelineViewOf(timeline, db); }
    void setView(ObjectId timeline, qint32 start, qint32 end)
    {
        committed([&] { OperationsTestSupport::storeTimelineView(timeline, start, end, db); });
    }
    qint32 lengthOf(ObjectId timeline) const
    {
        return Archive::getObject<Timeline>(timeline, db)->properties().getLength();
    }
    // Takes each number from the current universe count, so numbers rise as universes are added:
    // with 2 in the project the next are 102, 103 and so on. This keeps them clear of the low
    // numbers that keys() hands out. The count has to be read inside the loop, or the keys of one
    // call would be equal.
    void addUniverses(quint16 kind, int count)
    {
        committed([&] {
            for (int i = 0; i < count; ++i) {
                UniverseKey key;
                key.kind = kind;
                key.number = quint32(100 + Archive::arrayObjectCount(Universe::ARRAY_ID, db));
                addObject(Universe::ARRAY_ID, new Universe(0, key));
            }
        });
    }
    // Builds keys numbered from 1 without adding universes, since the capacity checks take a list
    // of what is about to be created.
    static QList<UniverseKey> keys(quint16 kind, int count)
    {
        QList<UniverseKey> list;
        for (int i = 0; i < count; ++i) {
            UniverseKey key;
            key.kind = kind;
            key.number = quint32(i + 1);
            list.append(key);
        }
        return list;
    }
    // The box the production sink shows, answered with OK and saved.
    AppTestSupport::SeenDialog boxOf(const std::function<void()> &check, const QString &shotName)
    {
        // The sink outlives this call, so the previous one is kept and put back after the check.
        // Otherwise later warnings would open boxes that nobody answers.
        const WarningTextSink previous = setWarningSink(showWarningBox);
        AppTestSupport::ModalScript script;
        // Queued before check runs, because the modal box holds up check until its OK button is
        // clicked.
        script.then([&](QWidget *box) {
            // Text and picture are taken before the click, while the box is still open.
            script.seen.push_back(AppTestSupport::describeModal(box));
            box->grab().save(QDir::tempPath() + QLatin1Char('/') + shotName);
            AppTestSupport::clickButton(box, QStringLiteral("OK"));
        });
        check();
        setWarningSink(previous);
        // Fails when no box came up, because the queued step then never ran.
        EXPECT_TRUE(script.finished());
        // QFileInfo gives size 0 for a missing file, so this one test covers a failed save and an
        // empty picture.
        EXPECT_GT(QFileInfo(QDir::tempPath() + QLatin1Char('/') + shotName).size(), 0);
        // Without a box the caller gets an empty description, whose texts then fail its
        // comparisons instead of an index running past the end.
        return script.seen.empty() ? AppTestSupport::SeenDialog() : script.seen[0];
    }
};

} // namespace

// Follows one timeline from creation to deletion, then uses its dead id as the source of a copy.
TEST_F(TimelineSpaceCommands, TimelinesComeAndGoWithTheirCuelists)
{
    ObjectId timeline = noId;
    committed([&] { timeline = LumekOperations::createTimeline()->objectId(); });
    // The cuelist is found under the timeline's own object id, so one id serves for both lookups
    // here and after the deletion.
    EXPECT_TRUE(Archive::getObject<Cuelist>(timeline, db));
    // Kept now because the timeline can no longer be asked once it is deleted; the last usage
    // check needs the number.
    const quint32 number = Archive::getObject<Timeline>(timeline, db)->userId().number();
    EXPECT_NE(number, 0u);

    const FixOrGroupKey group(3, 1);
    committed([&] {
        auto edited = Archive::editObject<Timeline>(timeline, db);
        edited->setLength(5000);
        TimelineEl content;
        content.setKind(11);
        content.targets = {group};
        TimelineChangeSet changes;
        VastelOperations::addTimelineElement(*edited, content, 0, 1000, 0, 0, -1, -1, changes);
    });
    // Proves that the index had an entry for the group. Without this, the empty result after the
    // deletion would prove nothing.
    EXPECT_FALSE(UsageTracker::elementsByTarget(group, db).empty());
    committed([&] { LumekOperations::deleteTimeline(timeline); });
    EXPECT_FALSE(Archive::getObject<Timeline>(timeline, db));
    EXPECT_FALSE(Archive::getObject<Cuelist>(timeline, db));
    EXPECT_TRUE(UsageTracker::elementsByTarget(group, db).empty()) << "the group's entry went";
    EXPECT_TRUE(UsageTracker::isUserNumberFree(Timeline::ARRAY_ID, number, noId, db));

    const OperationsTestSupport::ProjectDump before = projectDump();
    // Starts at 0 so that the -1 expected below can come only from copyTimeline.
    qint32 copy = 0;
    committed([&] {
        VastelOperations::PendingRebuild pending;
        copy = LumekOperations::copyTimeline(timeline, pending);
        EXPECT_TRUE(pending.empty());
    });
    EXPECT_EQ(copy, -1) << "a missing source";
    EXPECT_EQ(projectDump(), before);
}

// Covers refused lengths, a change to several timelines at once, its undo and redo, and the lower
// bound set by an element.
TEST_F(TimelineSpaceCommands, LengthChangesPullTheViewAndSkipWhatCannotChange)
{
    const ObjectId empty = addTimeline(60000);
    // Three refusals with separate reasons: 999 is just under the 1000 accepted further down,
    // 60000 is the present length, and 130 is not the id of a timeline here.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetTimelineLengthCommand>(empty, 999)));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetTimelineLengthCommand>(empty, 60000)));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetTimelineLengthCommand>(130, 5000)));

    const ObjectId a = addTimeline(60000);
    const ObjectId b = addTimeline(30000);
    const ObjectId c = addTimeline(60000);
    // With the new length of 30000, the view of a (40000 to 55000) lies past the end. It keeps its
    // width of 15000 and moves to 15000 to 30000. The view of c ends at 20000, still inside, and
    // stays.
    setView(a, 40000, 55000);
    setView(c, 5000, 20000);
    bitvector three(150);
    for (const ObjectId id : {a, b, c})
        three.setBit(id, false);
    auto command = std::make_unique<SetTimelineLengthCommand>(three, 30000);
    EXPECT_EQ(command->text(), QStringLiteral("Set Timeline Length"));
    // Read before the command is moved into the stack. Only a and c get an entry, so undo has
    // nothing to restore for b.
    EXPECT_EQ(command->lengths().size(), 2u) << "b has the length already";
    const OperationsTestSupport::ProjectDump before = projectDump();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(command)));
    EXPECT_EQ(lengthOf(a), 30000);
    EXPECT_EQ(lengthOf(c), 30000);
    EXPECT_EQ(viewOf(a).first, 15000);
    EXPECT_EQ(viewOf(a).second, 30000);
    EXPECT_EQ(viewOf(c).second, 20000);
    const OperationsTestSupport::ProjectDump after = projectDump();
    stack.undo();
    EXPECT_EQ(lengthOf(a), 60000);
    EXPECT_EQ(lengthOf(c), 60000);
    // The lengthening undo leaves the pulled view where it is: only the
    // user-interface state stays changed.
    EXPECT_EQ(CommandDatabase::changedArrays(before.arrays, projectDump().arrays), std::vector<quint32>{ViewStates::ARRAY_ID});
    EXPECT_EQ(viewOf(a).first, 15000);
    stack.redo();
    CommandDatabase::expectSameProject(projectDump(), after);

    // Each change its own step; an element sets the shortest length.
    const int steps = stack.count();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetTimelineLengthCommand>(empty, 1000)));
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetTimelineLengthCommand>(empty, 2000)));
    EXPECT_EQ(stack.count(), steps + 2);
    committed([&] {
        auto edited = Archive::editObject<Timeline>(b, db);
        TimelineEl content;
        content.setKind(11);
        content.targets = {FixOrGroupKey(1, 0)};
        TimelineChangeSet changes;
        VastelOperations::addTimelineElement(*edited, content, 0, 12000, 0, 0, -1, -1, changes);
    });
    // The element starts at 0 and reaches 12000. A length of 11990 would cut it off, while exactly
    // 12000 is allowed, so the end of the element may touch the end of the timeline.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetTimelineLengthCommand>(b, 11990)));
    EXPECT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetTimelineLengthCommand>(b, 12000)));
}

// Counts upward through two limits: 20 eDMX outputs and 64 universes in total.
TEST_F(TimelineSpaceCommands, OutputsFitTheEthernetAndUniverseLimits)
{
    // The project has one Art-Net universe: 17 more make 18 eDMX outputs.
    addUniverses(UniverseKey::Sacn, 17);
    // The check reserves nothing: after passing 2 keys, the next message still offers 2 more
    // outputs.
    EXPECT_TRUE(LumekOperations::confirmOutputCapacity(keys(UniverseKey::Sacn, 2)));
    // KiNET shares the limit with Art-Net and sACN: 18 + 3 = 21 is over 20, and the message offers
    // 20 - 18 = 2.
    EXPECT_FALSE(LumekOperations::confirmOutputCapacity(keys(UniverseKey::Kinet, 3)));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, QStringLiteral("There is insufficient capacity to create these outputs."));
    EXPECT_EQ(capture.warnings[0].informativeText,
              QStringLiteral("You can only create 2 more eDMX output(s) in this project."));
    // With 19 universes in the project, 40 more make 59, so the limit of 64 tested further down is
    // not reached either.
    EXPECT_TRUE(LumekOperations::confirmOutputCapacity(UniverseKey::Dmx, 40)) << "DMX never counts as eDMX";
    EXPECT_TRUE(LumekOperations::confirmOutputCapacity(UniverseKey::Dali, 44));

    // Brings the eDMX outputs to 18 + 2 = 20. At the full count the message changes from a
    // remainder to the maximum.
    addUniverses(UniverseKey::ArtNet, 2);
    EXPECT_FALSE(LumekOperations::confirmEdmxCapacity(1));
    ASSERT_EQ(capture.warnings.size(), 2u);
    EXPECT_EQ(capture.warnings[1].informativeText,
              QStringLiteral("You have already added the maximum allowed number (20) of eDMX outputs in this project."));
    // Asking for nothing passes even when the project is full.
    EXPECT_TRUE(LumekOperations::confirmEdmxCapacity(0));

    // 21 universes: the whole list of DMX keys counts against 64.
    EXPECT_TRUE(LumekOperations::confirmOutputCapacity(keys(UniverseKey::Dmx, 43)));
    EXPECT_FALSE(LumekOperations::confirmOutputCapacity(keys(UniverseKey::Dmx, 44)));
    ASSERT_EQ(capture.warnings.size(), 3u);
    EXPECT_EQ(capture.warnings[2].text, QStringLiteral("There is insufficient capacity to create the universes(s)."));
    for (const quint16 kind : {quint16(UniverseKey::Pathport), quint16(UniverseKey::Dvi)})
        EXPECT_FALSE(LumekOperations::confirmOutputCapacity(kind, 1));
    EXPECT_EQ(capture.warnings.size(), 3u) << "kinds 2 and 32 are refused silently";
}

TEST_F(TimelineSpaceCommands, TheApplicationShowsTheOutputAndMatrixLimitsAsBoxes)
{
    addUniverses(UniverseKey::Sacn, 17);
    const AppTestSupport::SeenDialog outputs =
        boxOf([] { EXPECT_FALSE(LumekOperations::confirmEdmxCapacity(3)); }, QStringLiteral("orbisk_commands_edmx_box.png"));
    EXPECT_EQ(outputs.text, "There is insufficient capacity to create these outputs.");
    EXPECT_EQ(outputs.informative, "You can only create 2 more eDMX output(s) in this project.");
    EXPECT_EQ(outputs.buttons, QStringList({"OK"}));

    // Leaves no room in the pixel matrix array, hence the 0 in the message below.
    fill<PixelMatrix>(PixelMatrix::ARRAY_ID);
    const AppTestSupport::SeenDialog matrices =
        boxOf([] { EXPECT_FALSE(confirmPixelMatrixCapacity(2)); }, QStringLiteral("orbisk_commands_pixel_matrix_box.png"));
    EXPECT_EQ(matrices.text, "There is insufficient capacity to create these pixel matrices.");
    EXPECT_EQ(matrices.informative, "You can only create 0 more pixel matrices in this project.");
    EXPECT_EQ(matrices.buttons, QStringList({"OK"}));
}

// Creates and deletes a space as undo steps and checks that its pixel matrix and fixture sampler
// go and return with it.
TEST_F(TimelineSpaceCommands, SpacesAndTheirPartsComeBackThroughTheRecordedEdit)
{
    addIntegrationLibrary();
    ObjectId made = noId;
    const QVector<QPointF> outline = QPolygonF(QRectF(0, 0, 30, 30));
    // The edit sets made on its first run only. The lookups after the round trip therefore also
    // need the replay to bring the space back under the same id.
    RoundTrip created = checkedRoundTrip(std::make_unique<RecordedEdit>(
        [&] { made = VastelOperations::createSpace(QPointF(10, 10), outline, spaces[0]); }));
    CommandDatabase::expectExactRoundTrip(created);
    // One id finds both the pixel matrix and its fixture sampler. It is saved here because the
    // space that holds it is deleted later.
    const ObjectId matrixId = Archive::getObject<Space>(made, db)->pixelMatrixId;
    EXPECT_TRUE(Archive::getObject<FixtureSampler>(matrixId, db));
    EXPECT_NE(created.redone.usage, created.before.usage) << "the library and the usage index changed";

    // A timeline target and a placed scene, then the deletion.
    committed([&] {
        auto timeline = LumekOperations::createTimeline();
        timeline->setLength(5000);
        TimelineEl content;
        content.setKind(11);
        // The first target carries the id of the new space, so the deletion meets a timeline
        // element that refers to it and undo has to restore that reference too.
        content.targets = {FixOrGroupKey(22, quint16(made)), FixOrGroupKey(1, 0)};
        TimelineChangeSet changes;
        VastelOperations::addTimelineElement(*timeline, content, 0, 1000, 0, 0, -1, -1, changes);
    });
    // The commit above changed the project outside the stack. The creation step recorded an
    // earlier state and must not be undone on top of it.
    stack.clear();
    VastelOperations::PendingRebuild pending;
    const RoundTrip deleted =
        checkedRoundTrip(std::make_unique<RecordedEdit>([&] { VastelOperations::deleteSpace(made, pending); }));
    CommandDatabase::expectExactRoundTrip(deleted);
    EXPECT_FALSE(Archive::getObject<Space>(made, db));
    EXPECT_FALSE(Archive::getObject<FixtureSampler>(matrixId, db));
    // The round trip ends with the deletion applied, so one more undo is needed before the parts
    // can be looked up.
    stack.undo();
    EXPECT_TRUE(Archive::getObject<Space>(made, db));
    EXPECT_TRUE(Archive::getObject<PixelMatrix>(matrixId, db));
    EXPECT_TRUE(Archive::getObject<FixtureSampler>(matrixId, db));
}

// Checks Off scenes first, then which static scenes a space shares with its parents, and last the
// removal of a fixture from chosen looks.
TEST_F(TimelineSpaceCommands, OffScenesAndTheStaticScenesOfASpaceChain)
{
    const ObjectId off = offScene();
    EXPECT_EQ(scene(off)->type, Scene::Off);
    EXPECT_EQ(scene(off)->id.number(), 0u);
    EXPECT_EQ(staticSceneOf(off)->id.number(), 0u);
    EXPECT_EQ(scene(off)->location.position, QPointF());

    const ObjectId child = addSpace(3, spaces[0]);
    buildIndex();
    const ObjectId parentScene = staticScene(100, spaces[0]);
    const ObjectId childScene = staticScene(100, child);
    const ObjectId otherScene = staticScene(100, spaces[1]);
    const ObjectId childOff = offScene(child);
    // Bits in the result are content ids, the ids of the static scenes, not of the placed scenes.
    // The child's chain takes in the child and its parent spaces[0], but not spaces[1].
    const bitvector chain = LumekOperations::staticScenesInSpaceChain(child);
    EXPECT_TRUE(chain.testBit(scene(parentScene)->contentId));
    EXPECT_TRUE(chain.testBit(scene(childScene)->contentId));
    EXPECT_FALSE(chain.testBit(scene(otherScene)->contentId));
    EXPECT_FALSE(chain.testBit(scene(childOff)->contentId)) << "Off scenes do not count";
    EXPECT_FALSE(LumekOperations::staticScenesInSpaceChain(29).any());

    // Here the bits are scene ids, unlike the content ids returned for the chain.
    bitvector both(150);
    both.setBit(childScene, false);
    both.setBit(otherScene, false);
    bitvector expectedSpaces(30);
    expectedSpaces.setBit(child, false);
    expectedSpaces.setBit(spaces[1], false);
    EXPECT_EQ(LumekOperations::spacesOfScenes(both), expectedSpaces);

    // A fixture leaving the child keeps its place in the parent's looks.
    const ObjectId fixtureId = addFixture(models[0], 1);
    const auto elements = fixture(fixtureId)->elementIds();
    committed([&] {
        // Both looks get the same content, one level on the first element and one DALI entry on
        // the second, so a difference afterwards can come only from the set passed to the removal.
        for (const ObjectId sceneId : {parentScene, childScene}) {
            auto target = Archive::editObject<StaticScene>(scene(sceneId)->contentId, db);
            Lkel level(0, 100);
            level.setFixelId(quint16(elements[0]));
            target->look.appendElement(level);
            DaliEl entry;
            target->look.setDaliElement(elements[1], entry);
        }
    });
    bitvector leaving(150);
    // Names the child's static scene alone. The parent's look is not in the set and must keep its
    // level and DALI entry.
    leaving.setBit(scene(childScene)->contentId, false);
    committed([&] { LumekOperations::removeFixtureFromStaticScenes(fixtureId, leaving); });
    EXPECT_TRUE(staticSceneOf(childScene)->look.elements().isEmpty());
    EXPECT_TRUE(staticSceneOf(childScene)->look.daliElements().empty());
    EXPECT_EQ(staticSceneOf(parentScene)->look.elements().size(), 1);
    EXPECT_EQ(staticSceneOf(parentScene)->look.daliElements().size(), 1u);
}
