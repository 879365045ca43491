/*
 * Checks that commands which would overfill a project are refused before they change it. The tests
 * build a small project, fill an array or a controller to a chosen margin and push a command on
 * the undo stack, which runs it or turns it down. A refusal must leave one captured warning with
 * the exact text, and many cases also compare a project dump taken before the push with one taken
 * after. The tests then make room, by undo or by removing filler objects, and push again, so that
 * the refusal is shown to come from the limit alone. CapacityLimits holds the shared helpers, and
 * OutputLimits adds what the universe and power supply commands need.
 */
#include "orbisk/commands/discovered_fixtures_command.h"
#include "orbisk/commands/fixture_commands.h"
#include "orbisk/commands/fixture_library_command.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/fixture_placement_commands.h"
#include "orbisk/commands/universe_commands.h"

#include "lx_gui/operations/capacity_warning.h"

#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/editor/patch_usage_calculator.h"
#include "lx_engine/programming/target_keys.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/pixel_matrix.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/tarnix_app/warning_box.h"

#include "commands_test_support.h"
#include "library_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;
using OperationsTestSupport::ProjectDump;

namespace CapacityLimitsCommandsTest {

// A person filling controller 0 (a DMX and an Art-Net universe, 512
// patched channels) and the project's arrays up to their limits.
class CapacityLimits : public CommandsProject
{
protected:
    // Builds the command without running it. The empty record container means that the new
    // fixtures displace no existing patch; a test that needs a displacement builds the command
    // itself and passes patchOf() of the other fixture there.
    std::unique_ptr<CreateAndPatchFixturesCommand> draw(ObjectId model, quint64 count, ObjectId universe,
                                                        quint32 address)
    {
        return std::make_unique<CreateAndPatchFixturesCommand>(keyOf(model), count, universe, address,
                                                               PatchRecordContainer(), nullptr, nullptr);
    }
    void setChannelLimitOff()
    {
        // Draws still succeed at a capacity of 0, so 0 does not mean that there is no room. With
        // it set, a refusal in the test comes from the arrays and not from the channel count.
        committed([&] { Archive::editObject<Controller>(0, db)->setChannelCapacity(0); });
    }
    // The DMX universe's key, as discovery names its output.
    static UniverseKey dmxOne()
    {
        UniverseKey dmx;
        dmx.kind = UniverseKey::Dmx;
        dmx.number = 1;
        return dmx;
    }
    bool push(std::unique_ptr<LumekUndoCommand> command) { return CommandTestSupport::push(stack, std::move(command)); }

    // Fills the array with bare objects until the room is left.
    template <class T> void leaveRoom(Archive::ArrayId array, quint64 room)
    {
        // The room asked for must not exceed the places still free, because the subtraction is
        // unsigned and would wrap to a huge count. With 10 places free and a room of 2 it adds 8
        // objects; with a room of 0 it fills the array.
        const quint64 adds = Archive::arrayCapacity(array, db) - Archive::arrayObjectCount(array, db) - room;
        committed([&] {
            // The array id is kept beside the object id, since one test may fill several arrays
            // before it clears them.
            for (quint64 i = 0; i < adds; ++i)
                filling.emplace_back(array, addObject(array, new T));
        });
    }
    // Removes all the filler in one committed edit, so the places are free again by the time the
    // next command runs. The list is emptied afterwards, or a second call would look up objects
    // that are already gone.
    void clearFilling()
    {
        committed([&] {
            for (const auto &added : filling)
                Archive::removeObject(added.first, Archive::getObject(added.first, added.second, db), db);
        });
        filling.clear();
    }
    // Expects exactly one warning since the last check and then drops it, so that each refusal is
    // matched with its own message. A warning left unchecked makes the next call fail on the
    // count. The ASSERT leaves this helper but not the calling test, and the warnings then stay in
    // the list.
    void expectRefusal(const char *text, const char *informative)
    {
        ASSERT_EQ(capture.warnings.size(), 1u);
        EXPECT_EQ(capture.warnings[0].text, QString::fromUtf8(text));
        EXPECT_EQ(capture.warnings[0].informativeText, QString::fromUtf8(informative));
        capture.warnings.clear();
    }
    // Cells of the channel count, patched whole as library models are.
    ObjectId addWholeModel(quint16 number, int cells, int channels)
    {
        FixtureModel whole = OperationsTestSupport::projectTestModel(FixtureModelKey(9, number, 0), false, cells,
                                                                     PatchPointData::UNSET_GROUP);
        // The channels are set per cell, so 2 cells of 4 channels make a fixture of 8. Each
        // element must already have a first patch point.
        for (FixtureModelElement &element : whole.elements)
            element.patchPoints[0].channelCount = quint16(channels);
        ObjectId model = Archive::INVALID_OBJECT;
        // The model goes in as a clone, because the local one ends with this function. Array 34 is
        // the one that the library model case fills through leaveRoom<FixtureModel>. The index is
        // built after the commit, when the new model is in the project.
        committed([&] { model = addObject(34, whole.clone()); });
        buildIndex();
        return model;
    }
    // Returns a copy, so a list taken before an edit can be compared with one taken after it. A
    // missing group and a group without members both give an empty list; a test that must tell
    // them apart looks the group up itself.
    std::vector<quint64> membersOf(ObjectId group) const
    {
        const auto found = Archive::getObject<Group>(group, db);
        return found ? std::vector<quint64>(found->members.begin(), found->members.end()) : std::vector<quint64>();
    }

    // An edit that failed inside a command fails the test here, even if the test body did not
    // look. This is what separates a proper refusal, which comes before any edit, from a command
    // that breaks off half way. Every error is reported, as ADD_FAILURE does not stop the loop.
    void TearDown() override
    {
        for (const auto &error : hooks.archiveErrors)
            ADD_FAILURE() << "edit failed: " << error.label.toStdString() << " code " << error.code;
        EXPECT_TRUE(hooks.otherErrors.empty());
        CommandsProject::TearDown();
    }

    // Collects the warnings raised since the last expectRefusal. Tests read it directly to show
    // that an accepted command raised none.
    OperationsTestSupport::WarningCapture capture;
    CommandTestSupport::EditHookRecorder hooks;
    // Array and object id of each filler object, from leaveRoom until clearFilling.
    std::vector<std::pair<Archive::ArrayId, ObjectId>> filling;
};

} // namespace CapacityLimitsCommandsTest

using namespace CapacityLimitsCommandsTest;

// Brings the controller to exactly 512 channels over two universes, then tries one more channel, a
// move and a refill after undo.
TEST_F(CapacityLimits, ThePatchLimitCountsEveryUniverseOfTheControllerAndEveryCell)
{
    // Three cells of 16-bit red, green and blue: 18 channels a fixture.
    const ObjectId cells = addChannelModel(50, {6, 6, 6});
    const ObjectId eight = addChannelModel(51, {8});
    const ObjectId one = addChannelModel(52, {1});

    // 28 x 18 = 504 on the DMX universe.
    ASSERT_TRUE(push(draw(cells, 28, universes[0], 0)));
    EXPECT_EQ(PatchCache::instance().usedChannels(universes[0]), 504u);
    EXPECT_TRUE(capture.warnings.empty());

    // The Art-Net universe belongs to the same controller: 504 + 18 > 512.
    const ProjectDump before = projectDump();
    // The second universe is still empty, so the address itself is free and only the total of the
    // controller, 522, can stand in the way.
    EXPECT_FALSE(push(draw(cells, 1, universes[1], 0)));
    expectRefusal("There is insufficient capacity to add this patch.",
                  "Adding this patch will exceed the maximum of 512 patched channels.");
    EXPECT_EQ(projectDump(), before);
    // A refused command does not stay on the stack, which is why the undo steps further down can
    // skip over the refusals.
    EXPECT_EQ(stack.count(), 1);

    // 504 + 8 = 512 exactly; one channel more is refused.
    ASSERT_TRUE(push(draw(eight, 1, universes[1], 0)));
    EXPECT_FALSE(push(draw(one, 1, universes[1], 8)));
    expectRefusal("There is insufficient capacity to add this patch.",
                  "Adding this patch will exceed the maximum of 512 patched channels.");

    // Moving a patch on a full controller keeps the total: allowed.
    std::vector<ObjectId> eights;
    for (auto cursor = Archive::objects<Fixture>(db); cursor.next();) {
        if (cursor.current()->fixtureModelId() == eight)
            eights.push_back(cursor.current()->objectId());
    }
    ASSERT_EQ(eights.size(), 1u);
    PatchRecordContainer elsewhere;
    committed([&] { elsewhere.patchFixture(eights[0], 0, universes[1], 100); });
    // The second argument holds the old patch that the move replaces. Its 8 channels must leave
    // the count as the new 8 come in: 512 - 8 + 8 = 512. Counting the new records alone would give
    // 520 and refuse the move.
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(elsewhere, patchOf(eights[0]), nullptr, nullptr)));
    EXPECT_EQ(addressesOf(eights[0]), std::vector<quint16>{100});
    EXPECT_TRUE(capture.warnings.empty());

    // Undo past the refusals: the 8-channel fixture goes, and 8 single
    // channels fill the room it left.
    stack.undo();
    // The first undo takes back the move and the second the drawing of the 8-channel fixture. That
    // leaves 504 channels, so 8 fixtures of one channel reach 512 and a ninth is refused.
    stack.undo();
    EXPECT_FALSE(fixture(eights[0]));
    EXPECT_EQ(PatchCache::instance().usedChannels(universes[1]), 0u);
    ASSERT_TRUE(push(draw(one, 8, universes[1], 0)));
    EXPECT_FALSE(push(draw(one, 1, universes[1], 8)));
    expectRefusal("There is insufficient capacity to add this patch.",
                  "Adding this patch will exceed the maximum of 512 patched channels.");
    EXPECT_EQ(stack.count(), 2);
    expectCacheCurrent();
}

// Counts cells, not fixtures, against the element array, both for fixtures drawn into the patch
// and for those dropped on the plan.
TEST_F(CapacityLimits, AMultiCellFixtureNeedsRoomForEveryCell)
{
    setChannelLimitOff();
    // Five elements left: one three-cell fixture fits, two do not.
    leaveRoom<FixtureElement>(FixtureElement::ARRAY_ID, 5);
    const ProjectDump before = projectDump();
    struct Case
    {
        const char *what;
        // A function rather than a finished command, because push takes ownership and the command
        // has to be built at the moment it is used.
        std::function<std::unique_ptr<LumekUndoCommand>()> make;
    };
    const Case refused[] = {
        {"drawn into the patch", [&] { return draw(models[0], 2, universes[0], 0); }},
        {"dropped on the plan",
         [&] {
             return std::make_unique<CreateFixtureCommand>(keyOf(models[0]), spaces[0],
                                                           std::vector<QPoint>{QPoint(1, 1), QPoint(2, 2)}, nullptr);
         }},
    };
    // Two fixtures of three cells need 6 elements where 5 are left. Neither way of creating them
    // may add the one fixture that would fit, and the equal dumps show that.
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(push(c.make()));
        expectRefusal("There is insufficient capacity to create the fixture element(s).",
                      "You can only create 5 more fixture element(s) in this project.");
        EXPECT_EQ(projectDump(), before);
    }
    // One fixture takes 3 of the 5 elements and leaves 2, which is too few for another of the same
    // model.
    ASSERT_TRUE(push(draw(models[0], 1, universes[0], 0)));
    EXPECT_EQ(remainingCapacity(FixtureElement::ARRAY_ID), 2u);
    EXPECT_FALSE(push(std::make_unique<CreateFixtureCommand>(keyOf(models[0]), spaces[0],
                                                             std::vector<QPoint>{QPoint(1, 1)}, nullptr)));
    expectRefusal("There is insufficient capacity to create the fixture element(s).",
                  "You can only create 2 more fixture element(s) in this project.");
    // The single-cell legacy model still fits twice, and then nothing does.
    ASSERT_TRUE(push(std::make_unique<CreateFixtureCommand>(keyOf(models[2]), spaces[0],
                                                            std::vector<QPoint>{QPoint(1, 1), QPoint(3, 3)}, nullptr)));
    // With no element left the message changes its wording from a number to "cannot create any
    // more".
    EXPECT_FALSE(push(draw(models[2], 1, universes[0], 100)));
    expectRefusal("There is insufficient capacity to create the fixture element(s).",
                  "You cannot create any more fixture element(s) in this project.");
    // Undo frees the cells again.
    stack.undo();
    // The undo returned the 2 elements of the dropped pair, so 2 single-cell fixtures fit once
    // more.
    EXPECT_TRUE(push(draw(models[2], 2, universes[0], 100)));
    EXPECT_TRUE(capture.warnings.empty());
}

// A default group is made for a model's first fixture, so a full group array matters only where
// that group does not exist yet. Drawing, placing, discovery and a change of type each have to
// make this check.
TEST_F(CapacityLimits, AFullGroupArrayRefusesOnlyFixturesOfModelsWithoutAGroup)
{
    const ObjectId first = addFixture(models[0], 1);
    // Three cells, as many as models[0] has, so that the change of type at the end turns on the
    // missing group and not on a different number of cells.
    const ObjectId sameElements = addChannelModel(60, {1, 1, 1});
    leaveRoom<Group>(Group::ARRAY_ID, 0);
    const ProjectDump before = projectDump();
    const char *text = "There is insufficient capacity to create these groups.\n"
                       "Adding these fixtures requires new default groups to be created.";
    // The group message keeps the number form at zero, unlike the ones for fixtures and elements.
    const char *informative = "You can only create 0 more group(s) in this project.";

    EXPECT_FALSE(push(draw(models[1], 1, universes[0], 0)));
    expectRefusal(text, informative);
    EXPECT_FALSE(push(std::make_unique<CreateFixtureCommand>(keyOf(models[1]), spaces[0],
                                                             std::vector<QPoint>{QPoint(1, 1)}, nullptr)));
    expectRefusal(text, informative);
    // A discovered device of a model that the project holds without a group.
    auto discovered = std::make_unique<CommitDiscoveredFixturesCommand>(nullptr, dmxOne(), PatchRecordContainer());
    discovered->addDiscoveredFixture(0, 0, keyOf(models[1]));
    EXPECT_FALSE(push(std::move(discovered)));
    expectRefusal(text, informative);
    EXPECT_EQ(projectDump(), before);

    // A model with its group takes more fixtures.
    ASSERT_TRUE(push(draw(models[0], 2, universes[0], 0)));
    // The fixture added at the start and the 2 drawn now share the one group, which is why no new
    // place was needed.
    EXPECT_EQ(membersOf(defaultGroupOf(models[0])->objectId()).size(), 3u);
    EXPECT_TRUE(capture.warnings.empty());

    // Changing the type of a fixture to a model without a group needs room
    // for one.
    EXPECT_FALSE(push(std::make_unique<ChangeFixtureTypeCommand>(first, keyOf(sameElements), nullptr)));
    expectRefusal(text, informative);
    EXPECT_EQ(fixture(first)->fixtureModelId(), models[0]);
}

// An object removed by an edit frees its place only once the edit is
// saved, so an edit that removes and creates cannot count on the room it
// frees: at a full array it is refused with the capacity message rather
// than failing half way.
TEST_F(CapacityLimits, RoomFreedByTheSameEditDoesNotCount)
{
    const ObjectId sameElements = addChannelModel(60, {1, 1, 1});
    const ObjectId onlyOne = addFixture(models[0], 1);
    const ObjectId patched = addFixture(models[1], 2, 0);
    const ObjectId placed = addFixture(models[2], 3);
    const ObjectId instance = addInstance(placed, spaces[0]);
    const ObjectId unused = addChannelModel(61, {1});
    // Held until the test ends although no later line names it. The key 42, 90 asked for below
    // belongs to a model that the test does not add to the project itself.
    RepositoryFixtureLibrary library;
    struct Case
    {
        const char *what;
        // Runs before the command is made and leaves just too little room in the array that the
        // case is about.
        std::function<void()> fill;
        std::function<std::unique_ptr<LumekUndoCommand>()> make;
        const char *text;
        const char *informative;
    };
    // In each case the places freed would be enough if they counted. The last one shows it in
    // numbers: the new fixture needs 3 elements and 2 are left, while the single cell of the old
    // fixture would make it 3. The edit must still be refused.
    const Case cases[] = {
        {"the only fixture of a model changes type",
         [&] { leaveRoom<Group>(Group::ARRAY_ID, 0); },
         [&] { return std::make_unique<ChangeFixtureTypeCommand>(onlyOne, keyOf(sameElements), nullptr); },
         "There is insufficient capacity to create these groups.\n"
         "Adding these fixtures requires new default groups to be created.",
         "You can only create 0 more group(s) in this project."},
        {"a drawn fixture displaces the only patch of another",
         [&] { leaveRoom<Fixture>(Fixture::ARRAY_ID, 0); },
         [&] {
             return std::make_unique<CreateAndPatchFixturesCommand>(keyOf(models[1]), 1, universes[0], 0,
                                                                    patchOf(patched), nullptr, nullptr);
         },
         "There is insufficient capacity to create the fixture(s).",
         "You cannot create any more fixture(s) in this project."},
        {"a discovered fixture displaces the only patch of another",
         [&] { leaveRoom<Fixture>(Fixture::ARRAY_ID, 0); },
         [&] {
             auto commit = std::make_unique<CommitDiscoveredFixturesCommand>(nullptr, dmxOne(), patchOf(patched));
             commit->addDiscoveredFixture(0, 0, keyOf(models[1]));
             return commit;
         },
         "There is insufficient capacity to create the fixture(s).",
         "You cannot create any more fixture(s) in this project."},
        {"a library model takes the place of an unused one",
         [&] { leaveRoom<FixtureModel>(34, 0); },
         [&] {
             return std::make_unique<AddAndRemoveFixtureModelsCommand>(
                 QList<FixtureModelKey>{FixtureModelKey(42, 90, 0)}, QList<FixtureModelKey>{keyOf(unused)}, nullptr);
         },
         "There is insufficient capacity to create the fixture personalities..",
         "You cannot create any more fixture personality(s) in this project."},
        {"the last instance of a fixture moves to a new fixture",
         [&] { leaveRoom<Fixture>(Fixture::ARRAY_ID, 0); },
         [&] { return std::make_unique<ReassignFixtureInstanceCommand>(instance, keyOf(models[0]), nullptr); },
         "There is insufficient capacity to create the fixture(s).",
         "You cannot create any more fixture(s) in this project."},
        {"the last instance of a fixture moves to a new fixture of more cells",
         [&] { leaveRoom<FixtureElement>(FixtureElement::ARRAY_ID, 2); },
         [&] { return std::make_unique<ReassignFixtureInstanceCommand>(instance, keyOf(models[0]), nullptr); },
         "There is insufficient capacity to create the fixture element(s).",
         "You can only create 2 more fixture element(s) in this project."},
    };
    // The cases share the same objects, so each must leave the project as it found it. The final
    // undo does that, and it has to bring objects back under their old ids, since two cases use
    // the same instance.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.fill();
        const ProjectDump before = projectDump();
        EXPECT_FALSE(push(c.make()));
        expectRefusal(c.text, c.informative);
        EXPECT_EQ(projectDump(), before);
        // No archive error may have been recorded, which shows that the check ran ahead of the
        // edit and that nothing had to be rolled back.
        EXPECT_TRUE(hooks.archiveErrors.empty());
        // With room for what it makes, the same edit runs and undoes.
        clearFilling();
        // The command is built a second time, because the refused one was handed over to push.
        ASSERT_TRUE(push(c.make()));
        stack.undo();
        EXPECT_TRUE(hooks.archiveErrors.empty());
    }
}

// Follows the default group of a model through deletion, undo and redo. Its id, its members and
// its place within group 1 must all survive.
TEST_F(CapacityLimits, DeletingTheFixturesOfAModelTakesItsGroupAndUndoPutsItBackInPlace)
{
    // Groups of two models in group 1, in the order they were made.
    auto drawA = draw(models[1], 2, universes[0], 0);
    // The stack owns the command after the push. The bare pointer is kept to ask for the created
    // fixtures later, and it is good for as long as the command stays on the stack.
    auto *a = drawA.get();
    ASSERT_TRUE(push(std::move(drawA)));
    auto drawB = draw(models[0], 1, universes[0], 20);
    auto *b = drawB.get();
    ASSERT_TRUE(push(std::move(drawB)));
    const ObjectId groupA = defaultGroupOf(models[1])->objectId();
    const ObjectId groupB = defaultGroupOf(models[0])->objectId();
    // The members of group 1 are keys of other groups here, not fixture ids, hence the conversion
    // with groupKey before comparing.
    const std::vector<quint64> allFixtures = membersOf(1);
    ASSERT_EQ(allFixtures.size(), 2u);
    EXPECT_EQ(allFixtures[0], VastelOperations::groupKey(groupA).value);
    EXPECT_EQ(allFixtures[1], VastelOperations::groupKey(groupB).value);
    const std::vector<quint64> membersA = membersOf(groupA);
    const ProjectDump drawn = projectDump();

    // Both fixtures of the model go in one command, so its group is left without members and is
    // removed with them.
    bitvector both = fixtureSet({a->createdFixtures()[0], a->createdFixtures()[1]});
    ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(both, nullptr)));
    EXPECT_FALSE(Archive::getObject<Group>(groupA, db));
    // The lookup from model to group has to forget the group too, or a later fixture of this model
    // would be sent to a group that is gone.
    EXPECT_EQ(UsageTracker::groupForKey(keyOf(models[1]).word(), db), Archive::INVALID_OBJECT);
    EXPECT_EQ(membersOf(1), std::vector<quint64>{VastelOperations::groupKey(groupB).value});

    // A third model's fixture may take the freed place; undoing it and the
    // deletion brings model A's group back under its own id and place.
    ASSERT_TRUE(push(draw(models[2], 1, universes[0], 40)));
    // The first undo removes the third model's fixture and so vacates any place it took; the
    // second can then restore the deleted group under its old id.
    stack.undo();
    stack.undo();
    CommandDatabase::expectSameProject(projectDump(), drawn);
    EXPECT_EQ(membersOf(groupA), membersA);
    EXPECT_EQ(UsageTracker::groupForKey(keyOf(models[1]).word(), db), groupA);

    // Undo both draws and redo them: the same groups in the same order.
    stack.undo();
    stack.undo();
    EXPECT_TRUE(membersOf(1).empty());
    stack.redo();
    stack.redo();
    CommandDatabase::expectSameProject(projectDump(), drawn);
    // The first draw made fixtures 1 and 2, so this one is number 3. Redo must give it the same
    // object id and the same number again.
    EXPECT_EQ(fixture(b->createdFixtures()[0])->userObjectId().number(), 3u);
    expectCacheCurrent();
}

// Uses the real message box in place of the captured warnings, to check the text, button, title
// and icon that a user gets.
TEST_F(CapacityLimits, TheApplicationShowsTheGroupAndCellLimitsAsBoxes)
{
    leaveRoom<Group>(Group::ARRAY_ID, 0);
    leaveRoom<FixtureElement>(FixtureElement::ARRAY_ID, 2);
    // The previous sink is put back after the two pushes. The checks in between are EXPECTs, which
    // do not leave the test, so that line is reached even when one of them fails.
    const WarningTextSink previous = setWarningSink(showWarningBox);
    AppTestSupport::ModalScript script;
    int shots = 0;
    std::vector<QString> files;
    // Runs while the box is open and the push is still waiting for it. The picture has to be taken
    // before OK is clicked, since the click closes the box and lets the push return.
    const auto answer = [&](QWidget *box) {
        script.seen.push_back(AppTestSupport::describeModal(box));
        auto *messageBox = qobject_cast<QMessageBox *>(box);
        EXPECT_TRUE(messageBox && messageBox->icon() == QMessageBox::NoIcon);
        files.push_back(QDir::tempPath() + QStringLiteral("/orbisk_commands_capacity_box_%1.png").arg(++shots));
        box->grab().save(files.back());
        AppTestSupport::clickButton(box, QStringLiteral("OK"));
    };
    // The answers are queued before the pushes, because a modal box blocks until something closes
    // it. There are two of them, one for each refusal.
    script.then(answer);
    script.then(answer);
    EXPECT_FALSE(push(draw(models[2], 1, universes[0], 0)));
    // Three cells are needed and 2 elements are left. The group array is full as well, yet the
    // text expected for this box is the one about elements.
    EXPECT_FALSE(push(std::make_unique<CreateFixtureCommand>(keyOf(models[0]), spaces[0],
                                                             std::vector<QPoint>{QPoint(1, 1)}, nullptr)));
    setWarningSink(previous);
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].text, "There is insufficient capacity to create these groups.\n"
                                   "Adding these fixtures requires new default groups to be created.");
    EXPECT_EQ(script.seen[0].informative, "You can only create 0 more group(s) in this project.");
    EXPECT_EQ(script.seen[1].text, "There is insufficient capacity to create the fixture element(s).");
    EXPECT_EQ(script.seen[1].informative, "You can only create 2 more fixture element(s) in this project.");
    for (size_t i = 0; i < script.seen.size(); ++i) {
        EXPECT_EQ(script.seen[i].buttons, QStringList({"OK"}));
        EXPECT_TRUE(script.seen[i].title.isEmpty()) << script.seen[i].title.toStdString();
        EXPECT_GT(QFileInfo(files[i]).size(), 0);
    }
    EXPECT_EQ(stack.count(), 0);
}

// A fixture of 2 cells with 4 channels each takes 8, so 64 of them fill the 512 channels exactly.
// Any extra count for the second universe would show up as a refusal.
TEST_F(CapacityLimits, AFixtureMirroredOnASecondUniverseCountsOnce)
{
    const ObjectId model = addWholeModel(70, 2, 4);

    auto drawn = draw(model, 64, universes[0], 0);
    auto *made = drawn.get();
    ASSERT_TRUE(push(std::move(drawn)));
    ASSERT_EQ(made->createdFixtures().size(), 64u);
    EXPECT_EQ(PatchUsageCalculator(0).total, 512);

    // The same fixture on the Art-Net universe as well: still 512 channels.
    const ObjectId mirrored = made->createdFixtures()[5];
    PatchRecordContainer second;
    committed([&] { second.patchFixture(mirrored, PatchPointData::UNSET_GROUP, universes[1], 40); });
    // One record for each of the two cells, although patchFixture was called once.
    ASSERT_EQ(second.size(), 2u);
    // The second container is empty, so the fixture keeps its DMX patch and gains the Art-Net one.
    // Adding up the universes would give 520 and refuse this.
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(second, PatchRecordContainer(), nullptr, nullptr)));
    EXPECT_TRUE(capture.warnings.empty());
    EXPECT_EQ(PatchUsageCalculator(0).total, 512);
    // The sixth fixture starts at 5 x 8 = 40 and its second cell at 44. The new patch also starts
    // at 40, so each address appears twice, once for each universe.
    EXPECT_EQ(addressesOf(mirrored), (std::vector<quint16>{40, 40, 44, 44}));

    // A fixture of its own on that universe is one too many.
    const ObjectId one = addChannelModel(71, {1});
    EXPECT_FALSE(push(draw(one, 1, universes[1], 100)));
    expectRefusal("There is insufficient capacity to add this patch.",
                  "Adding this patch will exceed the maximum of 512 patched channels.");
}

TEST_F(CapacityLimits, APixelMatrixFixtureOncePatchedCountsByItsPatchAlone)
{
    // A pixel controller: every cell of its matrix takes three channels
    // until the cell's fixture is patched.
    const ObjectId model = addWholeModel(72, 2, 4);
    const ObjectId first = addFixture(model, 1);
    const ObjectId second = addFixture(model, 2);
    committed([&] {
        const ObjectId matrix = addObject(PixelMatrix::ARRAY_ID, new PixelMatrix);
        const auto pixels = Archive::editObject<PixelMatrix>(matrix, db);
        // Both fixtures go into the matrix without being patched, so at first the controller
        // counts them by their pixels alone.
        for (const ObjectId id : {first, second}) {
            PixmatFixtureInfo placement;
            placement.fixtureId = id;
            placement.elementId = 0xFFFFFFFF;
            pixels->addPlacement(placement, db);
        }
        const auto controller = Archive::editObject<Controller>(0, db);
        controller->setKind(2);
        controller->block<ControllerBlocks::K2>()->pixelMatrixId = matrix;
    });
    // Two fixtures of two cells make 4 pixels, and 4 x 3 = 12 channels.
    EXPECT_EQ(PatchUsageCalculator(0).total, 12);

    // Patching the first: its 8 channels take the place of its 6 pixels.
    PatchRecordContainer patch;
    committed([&] { patch.patchFixture(first, PatchPointData::UNSET_GROUP, universes[0], 0); });
    // The patch brings the total to 12 - 6 + 8 = 14, so a limit of 14 just admits it and 13 just
    // refuses it. Adding the 8 channels without taking off the 6 pixels would give 20 and fail at
    // both limits.
    for (const quint32 limit : {14u, 13u}) {
        SCOPED_TRACE(limit);
        committed([&] { Archive::editObject<Controller>(0, db)->setChannelCapacity(limit); });
        const bool fits = limit == 14;
        EXPECT_EQ(push(std::make_unique<PatchFixturesCommand>(patch, PatchRecordContainer(), nullptr, nullptr)), fits);
        if (fits) {
            EXPECT_EQ(PatchUsageCalculator(0).total, 14);
            // Takes the patch off again, so that the second round also starts from 12 channels.
            stack.undo();
        } else {
            expectRefusal("There is insufficient capacity to add this patch.",
                          "Adding this patch will exceed the maximum of 13 patched channels.");
        }
    }
    EXPECT_TRUE(capture.warnings.empty());
}

namespace CapacityLimitsCommandsTest {

// Adds a selection manager and builders for the commands that create universes and power supplies.
class OutputLimits : public CapacityLimits
{
protected:
    void SetUp() override
    {
        CapacityLimits::SetUp();
        selection.reset(new SelectionManager({{Fixture::ARRAY_ID, 2000}, {Universe::ARRAY_ID, 64}}));
        // testSelection() is given a bare pointer while selection keeps the ownership, so the
        // manager has to stay in place as long as commands may use it.
        testSelection() = selection.get();
    }
    // Count keys of the kind from the number on.
    static QList<UniverseKey> keys(quint16 kind, quint32 from, int count)
    {
        QList<UniverseKey> list;
        for (int i = 0; i < count; ++i) {
            UniverseKey key;
            key.kind = kind;
            // Numbers run on without gaps: 43 keys from 100 end at 142.
            key.number = from + quint32(i);
            list.append(key);
        }
        return list;
    }
    std::unique_ptr<AddUniverseCommand> add(const QList<UniverseKey> &list)
    {
        return std::make_unique<AddUniverseCommand>(nullptr, list);
    }
    // Each port takes one network output and one universe, so the count of ports decides how much
    // room a supply needs. One supply of 16 ports adds 16 universes.
    std::unique_ptr<CreateKinetPowerSuppliesCommand> supplies(quint32 count, quint32 ports)
    {
        KinetPowerSupplyType type;
        type.name = QStringLiteral("Supply");
        type.portCount = ports;
        type.protocolVersion = 2;
        return std::make_unique<CreateKinetPowerSuppliesCommand>(nullptr, type, count);
    }
    quint64 universeCount() const { return Archive::arrayObjectCount(Universe::ARRAY_ID, db); }
};

} // namespace CapacityLimitsCommandsTest

// Two limits apply side by side: 20 network outputs, which sACN, Art-Net and supply ports share,
// and 64 universes of any kind. The project starts with one DMX and one Art-Net universe.
TEST_F(OutputLimits, NetworkOutputsAndUniversesFillUpThroughTheCommands)
{
    const char *outputs = "There is insufficient capacity to create these outputs.";
    // One Art-Net universe is there: 19 sACN make 20 network outputs.
    ASSERT_TRUE(push(add(keys(UniverseKey::Sacn, 1, 19))));
    const ProjectDump full = projectDump();
    // The DMX key on its own would fit, but the list is refused as a whole because of the Art-Net
    // key, and the dump shows that neither was added.
    EXPECT_FALSE(push(add(keys(UniverseKey::Dmx, 5, 1) + keys(UniverseKey::ArtNet, 9, 1))));
    expectRefusal(outputs, "You have already added the maximum allowed number (20) of eDMX outputs in this project.");
    EXPECT_FALSE(push(supplies(1, 1)));
    expectRefusal(outputs, "You have already added the maximum allowed number (20) of eDMX outputs in this project.");
    EXPECT_EQ(projectDump(), full);
    // Keys already in the project are dropped before the count; DMX and DALI
    // count against the universes only.
    ASSERT_TRUE(push(add(keys(UniverseKey::Sacn, 1, 19) + keys(UniverseKey::Dmx, 5, 2) +
                         keys(UniverseKey::Dali, 1, 1))));
    // The 2 universes at the start and 19 sACN make 21; the 2 DMX and the DALI one bring it to 24,
    // and the 19 repeated keys add nothing.
    EXPECT_EQ(universeCount(), 24u);

    // Undoing the sACN universes frees their room for a supply of 16 ports,
    // after which 3 more fit and 4 do not.
    stack.undo();
    stack.undo();
    // Back at one network output, the 16 ports make 17. That leaves 3 of the 20, which the next
    // two pushes test from both sides.
    ASSERT_TRUE(push(supplies(1, 16)));
    EXPECT_FALSE(push(add(keys(UniverseKey::ArtNet, 3, 4))));
    expectRefusal(outputs, "You can only create 3 more eDMX output(s) in this project.");
    ASSERT_TRUE(push(add(keys(UniverseKey::ArtNet, 3, 3))));
    EXPECT_EQ(universeCount(), 21u);

    // The universe array holds 64: DMX keys fill it up to the last one.
    EXPECT_FALSE(push(add(keys(UniverseKey::Dmx, 100, 44))));
    expectRefusal("There is insufficient capacity to create the universes(s).",
                  "You can only create 43 more universe(s) in this project.");
    ASSERT_TRUE(push(add(keys(UniverseKey::Dmx, 100, 43))));
    EXPECT_EQ(universeCount(), 64u);
    EXPECT_FALSE(push(add(keys(UniverseKey::Dali, 1, 1))));
    expectRefusal("There is insufficient capacity to create the universes(s).",
                  "You cannot create any more universe(s) in this project.");
    // Undo and redo past the refusals keep the same universes.
    const ProjectDump filled = projectDump();
    // Undoes the 43 DMX universes, since the refused DALI command after them is not on the stack.
    // The redo must then give exactly the project that was dumped.
    stack.undo();
    EXPECT_EQ(universeCount(), 21u);
    stack.redo();
    EXPECT_EQ(projectDump(), filled);
}
