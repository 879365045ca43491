/*
 * Checks the commands that create, patch, unpatch and move fixtures, mostly by comparing project
 * dumps and channel addresses before and after a push, an undo and a redo. A patch is a set of
 * records, each claiming a run of channels in one universe, with addresses from 0 to 511. A
 * command may push out records that are in its way; a fixture that loses its patch by this is
 * deleted unless it is placed in a space. Refused commands must leave both the project and the
 * undo stack as they were. Warnings collect in the inherited capture, except in the last test,
 * which shows the real box.
 */
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/operations/patch_operations.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "orbisk/fixture_library/fixture_definition_reader.h"

#include "lx_objects/controller.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/tarnix_app/warning_box.h"

#include "commands_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::RoundTrip;

namespace {

class PatchCommands : public CommandsProject
{
protected:
    void SetUp() override
    {
        CommandsProject::SetUp();
        // The usual model here: four elements of one channel, so each fixture brings four records
        // at consecutive addresses.
        fourChannels = models[1];
    }

    // INVALID_OBJECT stands for the default, the four-channel model or the first universe; to
    // choose another universe alone, pass it for the model. The callback notes the size of the
    // record set at each call, so the length of reported tells how often it ran.
    std::unique_ptr<CreateAndPatchFixturesCommand> draw(quint64 count, quint32 address,
                                                        const PatchRecordContainer &displaced = {},
                                                        ObjectId model = Archive::INVALID_OBJECT,
                                                        ObjectId universe = Archive::INVALID_OBJECT)
    {
        return std::make_unique<CreateAndPatchFixturesCommand>(
            keyOf(model == Archive::INVALID_OBJECT ? fourChannels : model), count,
            universe == Archive::INVALID_OBJECT ? universes[0] : universe, address, displaced,
            nullptr, [this](const PatchRecordContainer &records) { reported.push_back(records.size()); });
    }

    // Written straight to the controller and not through the undo stack, so stack.undo() does not
    // bring the old limit back. A limit of 0 means none.
    void setChannelLimit(quint32 limit)
    {
        committed([&] { Archive::editObject<Controller>(0, db)->setChannelCapacity(limit); });
    }

    ObjectId fourChannels = Archive::INVALID_OBJECT;
    std::vector<size_t> reported;
};

} // namespace

TEST_F(PatchCommands, DrawnFixturesLieBackToBackNumberedGroupedAndSelected)
{
    // Takes number 1 without a patch. Being of another model, it also stays out of the default
    // group checked below.
    const ObjectId existing = addFixture(models[0], 1);
    std::unique_ptr<CreateAndPatchFixturesCommand> command = draw(3, 10);
    CreateAndPatchFixturesCommand *drawn = command.get();
    EXPECT_EQ(drawn->text(), QStringLiteral("Patch Fixtures"));
    const OperationsTestSupport::ProjectDump before = projectDump();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(command)));
    expectCacheCurrent();
    const OperationsTestSupport::ProjectDump after = projectDump();

    const std::vector<quint32> made = drawn->createdFixtures();
    ASSERT_EQ(made.size(), 3u);
    std::vector<quint32> numbers;
    for (const quint32 id : made)
        numbers.push_back(fixture(id)->userObjectId().number());
    EXPECT_EQ(numbers, (std::vector<quint32>{2, 3, 4})) << "the next free numbers after fixture 1";
    // Each fixture starts where the one before it ends: 10 + 4 = 14, then 14 + 4 = 18.
    EXPECT_EQ(addressesOf(made[0]), (std::vector<quint16>{10, 11, 12, 13}));
    EXPECT_EQ(addressesOf(made[1]), (std::vector<quint16>{14, 15, 16, 17}));
    EXPECT_EQ(addressesOf(made[2]), (std::vector<quint16>{18, 19, 20, 21}));
    const auto group = defaultGroupOf(fourChannels);
    ASSERT_TRUE(group);
    std::vector<quint64> members;
    for (const quint32 id : made)
        members.push_back(fixture(id)->fixOrGroupKey().value);
    // Compared as sequences, so the group must hold the fixtures in the order they were drawn, not
    // merely contain them.
    EXPECT_EQ(std::vector<quint64>(group->members.begin(), group->members.end()), members);
    EXPECT_EQ(selection->selection(Fixture::ARRAY_ID), fixtureSet({made[0], made[1], made[2]}));
    // Three fixtures of four records give one call with 12.
    EXPECT_EQ(reported, std::vector<size_t>{12}) << "the callback heard the new records once";
    EXPECT_TRUE(fixture(existing));

    // Undo gives the project back and deselects; redo the same fixtures,
    // numbers and group places.
    stack.undo();
    expectCacheCurrent();
    CommandDatabase::expectSameProject(projectDump(), before);
    EXPECT_TRUE(selection->selection(Fixture::ARRAY_ID).none());
    stack.redo();
    expectCacheCurrent();
    CommandDatabase::expectSameProject(projectDump(), after);
    // Still one entry: redo restores the records without calling back again.
    EXPECT_EQ(reported.size(), 1u);

    // Undo takes the fixtures and the group they made away, and deselects.
    stack.undo();
    EXPECT_FALSE(defaultGroupOf(fourChannels));
    EXPECT_TRUE(selection->selection(Fixture::ARRAY_ID).none());
    EXPECT_FALSE(fixture(made[0]));
}

TEST_F(PatchCommands, ModelsReadFromDefinitionFilesLieBackToBackByTheirChannels)
{
    // The functions these two files name, as the library would hold them.
    std::vector<Function> functions;
    FunctionNameIndex index;
    for (const char *name : {"Intensity", "Cyan", "Magenta", "Yellow", "Pan", "Tilt", "Gobo"}) {
        // The size before the append is the position the function is about to take, so the index
        // has to be filled first.
        index.insert(QString::fromLatin1(name), quint16(functions.size()));
        functions.emplace_back(QString::fromLatin1(name), 0x08);
    }
    ReaderServices services;
    services.functions = &functions;
    services.functionIndex = &index;
    // Both lookups find nothing, so these files have to be readable without a known manufacturer
    // or an existing model.
    services.manufacturer = [](quint16) -> const FixtureLibraryTypes::Manufacturer * { return nullptr; };
    services.model = [](const FixtureModelKey &) -> const FixtureModel * { return nullptr; };
    const auto readModel = [&](const char *name) {
        QFile file(QString::fromUtf8(TIRNEL_FIXTURE_DEFINITIONS_DIR "/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const auto read = readFixtureDefinition(file, services);
        // The second half of the result is the error text; empty means that the file was read.
        EXPECT_EQ(read.second, QString()) << name;
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] { id = addObject(34, read.first.clone()); });
        buildIndex();
        return id;
    };
    // The lists hold the first address of each record, not each channel: a ten-channel element
    // shows up as one number, four cells as four.
    struct Case
    {
        const char *file;
        std::vector<quint16> first;
        std::vector<quint16> second;
    };
    // One 10-channel element; four 3-channel cells.
    const Case cases[] = {
        {"rgbw_spot.txt", {100}, {110}},
        {"pixel_bar.txt", {100, 103, 106, 109}, {112, 115, 118, 121}},
    };
    for (const Case &c : cases) {
        const ObjectId model = readModel(c.file);
        std::unique_ptr<CreateAndPatchFixturesCommand> command = draw(2, 100, {}, model);
        CreateAndPatchFixturesCommand *drawn = command.get();
        const RoundTrip trip = checkedRoundTrip(std::move(command));
        CommandDatabase::expectExactRoundTrip(trip);
        expectCacheCurrent();
        const std::vector<quint32> made = drawn->createdFixtures();
        ASSERT_EQ(made.size(), 2u) << c.file;
        // The second fixture starts after the full width of the first: 100 + 10 = 110 for the
        // spot, 100 + 4 * 3 = 112 for the bar.
        EXPECT_EQ(addressesOf(made[0]), c.first) << c.file;
        EXPECT_EQ(addressesOf(made[1]), c.second) << c.file;
        // Frees the channels from 100 on, where the next case draws again.
        stack.undo();
    }

    // A model without channels on its patch point makes fixtures and no patch.
    const ObjectId silent = addChannelModel(43, {0});
    // Two fixtures of the usual model would run past the end from 510. Without channels the width
    // is zero, so the check on the universe's end has nothing to refuse.
    std::unique_ptr<CreateAndPatchFixturesCommand> command = draw(2, 510, {}, silent);
    CreateAndPatchFixturesCommand *drawn = command.get();
    const RoundTrip trip = checkedRoundTrip(std::move(command));
    CommandDatabase::expectExactRoundTrip(trip);
    ASSERT_EQ(drawn->createdFixtures().size(), 2u);
    for (const quint32 id : drawn->createdFixtures())
        EXPECT_TRUE(addressesOf(id).empty());
    EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(PatchCommands, DisplacedFixturesThatLoseTheirPatchGoUnlessPlaced)
{
    // The two fixtures lie on 10 to 13 and 14 to 17, exactly the eight channels that the two new
    // ones take.
    const ObjectId loose = addFixture(fourChannels, 1, 10);
    const ObjectId placed = addFixture(fourChannels, 2, 14);
    // This is the one difference that matters between the two: a placed fixture survives the loss
    // of its patch.
    addInstance(placed, spaces[0]);
    selection->select(Fixture::ARRAY_ID, fixtureSet({loose, placed}), SelectionManager::Replace);
    PatchRecordContainer displaced = patchOf(loose);
    for (const PatchRecordContainer::Entry &entry : patchOf(placed))
        displaced.appendRecord(entry);
    // Asks beforehand who would be orphaned if these records went; the command must then delete
    // that same fixture and no other.
    EXPECT_EQ(LumekOperations::orphanedFixtures(displaced), fixtureSet({loose}));

    const RoundTrip trip = checkedRoundTrip(draw(2, 10, displaced));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_FALSE(fixture(loose)) << "unpatched and not placed";
    ASSERT_TRUE(fixture(placed));
    EXPECT_TRUE(addressesOf(placed).empty());
    stack.undo();
    ASSERT_TRUE(fixture(loose));
    EXPECT_EQ(addressesOf(loose), (std::vector<quint16>{10, 11, 12, 13}));
    // Undo brings back the fixture with its number as well as its addresses.
    EXPECT_EQ(fixture(loose)->userObjectId().number(), 1u);
}

TEST_F(PatchCommands, RefusalsChangeNothing)
{
    struct Case
    {
        const char *what;
        quint64 count;
        quint32 address;
        bool unknownModel;
        size_t warnings;
    };
    // From 505, two fixtures need channels up to 512, one past the last. 2001 fixtures would
    // overrun the universe too, but that refusal is silent, so the expected warning shows that the
    // array's capacity is checked before it.
    const Case cases[] = {
        {"an unknown model", 1, 0, true, 0},
        {"fixtures past the universe's end", 2, 505, false, 0},
        {"more fixtures than the array holds", 2001, 0, false, 1},
    };
    for (const Case &c : cases) {
        capture.warnings.clear();
        const OperationsTestSupport::ProjectDump before = projectDump();
        // Built directly because draw() takes the id of an existing model and can't pass an
        // unknown key.
        auto command = std::make_unique<CreateAndPatchFixturesCommand>(
            c.unknownModel ? FixtureModelKey(9, 40, 0) : keyOf(fourChannels), c.count, universes[0], c.address,
            PatchRecordContainer(), nullptr, nullptr);
        EXPECT_FALSE(CommandTestSupport::push(stack, std::move(command))) << c.what;
        EXPECT_EQ(capture.warnings.size(), c.warnings) << c.what;
        EXPECT_EQ(projectDump(), before) << c.what;
    }
    // A draw that ends on the last channel passes.
    EXPECT_TRUE(CommandTestSupport::push(stack, draw(2, 504)));
    // The last fixture ends on 511, since 504 + 2 * 4 = 512. The count of one also shows that the
    // three refused commands left nothing on the stack.
    EXPECT_EQ(stack.count(), 1);

    // A repatch whose records would run past the last channel.
    capture.warnings.clear();
    const ObjectId patched = addFixture(fourChannels, 40, 0);
    const ObjectId unpatched = addFixture(fourChannels, 41);
    PatchRecordContainer pastTheEnd;
    committed([&] { pastTheEnd.patchFixture(patched, 0, universes[1], 510); });
    // The container itself accepts records on 510 to 513, so the range has to be checked by the
    // command that receives them.
    ASSERT_EQ(pastTheEnd.size(), 4u);
    const OperationsTestSupport::ProjectDump before = projectDump();
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<PatchFixturesCommand>(pastTheEnd, patchOf(patched), nullptr, nullptr)));
    EXPECT_EQ(projectDump(), before);
    EXPECT_EQ(stack.count(), 1);
    // A move reuses the source's records, here on channels 0 to 3, so nothing can run past the
    // end.
    EXPECT_TRUE(CommandTestSupport::push(stack, std::make_unique<MovePatchToFixtureCommand>(patched, unpatched, nullptr)))
        << "the same addresses fit";
    EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(PatchCommands, TheControllersChannelLimitRefusesAPatch)
{
    // Two elements of 255 channels give records at 0 and 255 and fill 510 channels, two short of
    // the limit.
    const ObjectId wide = addChannelModel(41, {255, 255});
    const ObjectId full = addFixture(wide, 1, 0);
    EXPECT_EQ(addressesOf(full), (std::vector<quint16>{0, 255}));
    // The limit counts the controller's universes together, so these 510 also weigh on a draw in
    // the other universe.
    EXPECT_EQ(PatchCache::instance().usedChannels(universes[0]), 510u);

    // 510 + 4 > 512, on the controller's other universe: on the first the
    // new fixture would displace what it covers.
    EXPECT_FALSE(CommandTestSupport::push(stack, draw(1, 100, {}, Archive::INVALID_OBJECT, universes[1])));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, QStringLiteral("There is insufficient capacity to add this patch."));
    EXPECT_EQ(capture.warnings[0].informativeText,
              QStringLiteral("Adding this patch will exceed the maximum of 512 patched channels."));
    // 510 + 2 = 512 passes.
    const ObjectId twoChannels = addChannelModel(42, {2});
    EXPECT_TRUE(CommandTestSupport::push(stack, draw(1, 510, {}, twoChannels)));
    // No limit, no refusal.
    stack.undo();
    // Set after the undo, which leaves the wide fixture's 510 channels as they were for the
    // unlimited draw.
    setChannelLimit(0);
    EXPECT_TRUE(CommandTestSupport::push(stack, draw(1, 100)));
    setChannelLimit(700);
    EXPECT_TRUE(CommandTestSupport::push(stack, draw(1, 200)));
    // Still the one warning from the first refusal; the later draws raised none.
    EXPECT_EQ(capture.warnings.size(), 1u);
}

TEST_F(PatchCommands, PatchUnpatchAndMoveKeepTheirOrphansForUndo)
{
    const ObjectId a = addFixture(fourChannels, 1, 0);
    const ObjectId b = addFixture(fourChannels, 2, 20);
    // b is placed and a is not, which decides below who survives being unpatched.
    addInstance(b, spaces[0]);
    const ObjectId target = addFixture(fourChannels, 3);

    // Moving a's patch along gives a its new addresses; nobody is orphaned.
    PatchRecordContainer moved;
    committed([&] { moved.patchFixture(a, 0, universes[1], 40); });
    // The second argument names a's own old records as displaced. Since a gets new ones in the
    // same command, it still has a patch at the end and is not deleted.
    auto repatch = std::make_unique<PatchFixturesCommand>(
        moved, patchOf(a), nullptr, [this](const PatchRecordContainer &records) { reported.push_back(records.size()); });
    EXPECT_EQ(repatch->text(), QStringLiteral("Patch Fixtures"));
    const RoundTrip patch = checkedRoundTrip(std::move(repatch));
    CommandDatabase::expectExactRoundTrip(patch);
    EXPECT_EQ(addressesOf(a), (std::vector<quint16>{40, 41, 42, 43}));
    // One call with four records, although the round trip also went through a redo.
    EXPECT_EQ(reported, std::vector<size_t>{4});

    // Unpatching deletes the unplaced fixture and keeps the placed one.
    PatchRecordContainer both = patchOf(a);
    for (const PatchRecordContainer::Entry &entry : patchOf(b))
        both.appendRecord(entry);
    auto unpatchBoth = std::make_unique<UnpatchFixturesCommand>(both, nullptr);
    EXPECT_EQ(unpatchBoth->text(), QStringLiteral("Unpatch Fixtures"));
    const RoundTrip unpatch = checkedRoundTrip(std::move(unpatchBoth));
    CommandDatabase::expectExactRoundTrip(unpatch);
    EXPECT_FALSE(fixture(a));
    ASSERT_TRUE(fixture(b));
    EXPECT_TRUE(addressesOf(b).empty());
    // Brings back a as well as b's records; the move below needs b patched.
    stack.undo();
    EXPECT_EQ(addressesOf(a), (std::vector<quint16>{40, 41, 42, 43}));

    // The target takes b's place; b goes.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<MovePatchToFixtureCommand>(target, b, nullptr)))
        << "a source without patch";
    // The source comes first and the target second. The other way round, as just tried, the source
    // has no records to give and the push is refused.
    auto move = std::make_unique<MovePatchToFixtureCommand>(b, target, nullptr);
    EXPECT_EQ(move->text(), QStringLiteral("Patch Fixture"));
    const RoundTrip handOver = checkedRoundTrip(std::move(move));
    CommandDatabase::expectExactRoundTrip(handOver);
    // Unlike unpatching, a move removes its source even though b is placed.
    EXPECT_FALSE(fixture(b));
    EXPECT_EQ(addressesOf(target), (std::vector<quint16>{20, 21, 22, 23}));

    // Empty record sets are refused without a word.
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<PatchFixturesCommand>(PatchRecordContainer(), patchOf(target), nullptr, nullptr)));
    EXPECT_FALSE(
        CommandTestSupport::push(stack, std::make_unique<UnpatchFixturesCommand>(PatchRecordContainer(), nullptr)));
    EXPECT_TRUE(capture.warnings.empty());
}

// No command leaves two records on one channel: what a new patch covers is
// displaced as a drop in the patch does, even when the caller named none of
// it, and undo gives it back.
TEST_F(PatchCommands, ANewPatchDisplacesWhatItCoversAndUndoGivesItBack)
{
    const ObjectId eightChannels = addChannelModel(43, {8});
    // Counts claims per universe and channel and stops at the first channel counted twice. Records
    // on 0 to 3 and on 0 to 7 would already meet at channel 0. It reads the patch cache, so it
    // judges what the cache holds at that moment.
    const auto claimedTwice = [&] {
        std::map<std::pair<quint32, quint32>, int> claims;
        for (const PatchRecordContainer::Entry &record : PatchCache::instance().records()) {
            for (quint32 channel = record.address; channel < quint32(record.address) + record.channelCount; ++channel) {
                if (++claims[{record.universeId, channel}] > 1)
                    return true;
            }
        }
        return false;
    };
    struct Case
    {
        const char *what;
        // Each case supplies a function and not a finished command, because the command can be
        // built only after the loop has made its fixtures: patchOf(first) has to see their
        // records.
        std::function<std::unique_ptr<LumekUndoCommand>(ObjectId first, ObjectId wide, quint32 at)> command;
    };
    // Each case has its own stretch of the universe; the first fixture,
    // unplaced, goes with its patch in each.
    const Case cases[] = {
        {"the first fixture's patch handed to the wide one",
         [&](ObjectId first, ObjectId wide, quint32) {
             // The wide fixture needs eight channels where the first had four, so it also covers
             // the neighbour's four.
             return std::make_unique<MovePatchToFixtureCommand>(first, wide, nullptr);
         }},
        {"the wide one patched over the first's place, the first named as displaced",
         [&](ObjectId first, ObjectId wide, quint32 at) {
             PatchRecordContainer planned;
             committed([&] { planned.patchFixture(wide, 0, universes[0], at); });
             return std::make_unique<PatchFixturesCommand>(planned, patchOf(first), nullptr, nullptr);
         }},
        {"two new fixtures drawn from the first's place, nothing named as displaced",
         [&](ObjectId, ObjectId, quint32 at) { return draw(2, at); }},
    };
    quint32 at = 0;
    quint32 number = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // With at = 20, the first lies on 20 to 23 and the neighbour on 24 to 27, while the wide
        // one starts without a patch.
        const ObjectId first = addFixture(fourChannels, number++, qint32(at));
        const ObjectId neighbour = addFixture(fourChannels, number++, qint32(at + 4));
        // Placed on the plan, the neighbour stays when it loses its patch.
        addInstance(neighbour, spaces[0]);
        const ObjectId wide = addFixture(eightChannels, number++);
        // Kept for comparing after the undo, since the neighbour's records are gone in between.
        const PatchRecordContainer neighbourPatch = patchOf(neighbour);
        ASSERT_FALSE(neighbourPatch.empty());
        ASSERT_FALSE(claimedTwice());

        const RoundTrip trip = checkedRoundTrip(c.command(first, wide, at));
        // Without this, a refused command would fail the checks below for a misleading reason.
        ASSERT_TRUE(trip.pushed);
        CommandDatabase::expectExactRoundTrip(trip);
        EXPECT_FALSE(claimedTwice()) << "after the command and its redo";
        EXPECT_TRUE(patchOf(neighbour).empty()) << "displaced";
        EXPECT_TRUE(fixture(neighbour)) << "placed, so kept";
        EXPECT_FALSE(fixture(first));
        stack.undo();
        EXPECT_FALSE(claimedTwice()) << "after undo";
        EXPECT_TRUE(patchOf(neighbour) == neighbourPatch) << "given back";
        EXPECT_EQ(addressesOf(first), (std::vector<quint16>{quint16(at), quint16(at + 1), quint16(at + 2), quint16(at + 3)}));
        CommandDatabase::expectSameProject(projectDump(), trip.before);
        // The fixtures of this case stay in the project, so the history is dropped and the next
        // case moves on by 20 channels, well past the eight used here.
        stack.clear();
        at += 20;
    }
    // A target whose patch points would cover one another is refused.
    const ObjectId twoPoints = addFixture(fourChannels, 4, 100);
    PatchRecordContainer overlapping;
    committed([&] {
        // Four channels from 200 and four from 202 share 202 and 203. The clash is within the new
        // records, so there is no older patch to displace and the command has to refuse.
        overlapping.patchFixture(twoPoints, 0, universes[0], 200);
        overlapping.patchFixture(twoPoints, 0, universes[0], 202);
    });
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<PatchFixturesCommand>(overlapping, patchOf(twoPoints),
                                                                                      nullptr, nullptr)));
    // The old records were named as displaced, yet a refusal must leave them in place.
    EXPECT_EQ(addressesOf(twoPoints), (std::vector<quint16>{100, 101, 102, 103}));
}

TEST_F(PatchCommands, TheApplicationShowsThePatchLimitAsAMessageBox)
{
    const ObjectId wide = addChannelModel(41, {255, 255});
    addFixture(wide, 1, 0);
    // Sends the warning to the real message box in place of the capture, so its title, text and
    // buttons come from the widget on screen.
    const WarningTextSink previous = setWarningSink(showWarningBox);
    AppTestSupport::ModalScript script;
    // Filled in by the callback. If the box never opened, the path would stay empty and the size
    // check below would fail.
    QString shot;
    script.then([&](QWidget *box) {
        script.seen.push_back(AppTestSupport::describeModal(box));
        shot = QDir::tempPath() + QStringLiteral("/orbisk_commands_patch_capacity_box.png");
        box->grab().save(shot);
        AppTestSupport::clickButton(box, QStringLiteral("OK"));
    });
    EXPECT_FALSE(CommandTestSupport::push(stack, draw(1, 100, {}, Archive::INVALID_OBJECT, universes[1])));
    // Put back right after the push, ahead of the ASSERT, which could otherwise leave the test
    // with the real box still installed.
    setWarningSink(previous);
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].text, "There is insufficient capacity to add this patch.");
    EXPECT_EQ(script.seen[0].informative, "Adding this patch will exceed the maximum of 512 patched channels.");
    EXPECT_EQ(script.seen[0].buttons, QStringList({"OK"}));
    EXPECT_GT(QFileInfo(shot).size(), 0);
    // The wide fixture was added outside the stack, so zero means that the refused draw left no
    // undo step.
    EXPECT_EQ(stack.count(), 0);
}
