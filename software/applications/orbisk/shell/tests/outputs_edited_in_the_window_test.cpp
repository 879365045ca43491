// Universes and KiNET supplies as the person setting up a building's
// outputs meets them in the running program: new and deleted outputs on the
// patch page's chooser and view, supplies numbered and addressed through the
// supply list, the patch that goes with a deleted output or with DMX 2 when
// DMX 1 is mirrored on it, each step undone and redone, and the project
// saved and opened again; found supplies' own names, and their types in the
// supply library while their project is open.

#include "engine_edit_steps.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/commands/fixture_commands.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/models/lumek_kinet_power_supply_model.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/property_models/configure_outputs_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/patch_usage_widget.h"
#include "orbisk/widgets/patch_widget.h"

#include "lx_gui/kinet/kinet_power_supply_library.h"

#include "lx_engine/appengine/usage_patch_tally.h"
#include "lx_engine/programming/patch_cache.h"

#include "lx_objects/fixture.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <QUndoGroup>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace outputs_edited {

using Archive::ObjectId;

// Each test starts with a new project and works through the real engine and window. The helpers
// read the same facts from different places: universes() and supplies() from the stored objects,
// patchOf() from the patch cache, chooserTexts() from the page. Comparing them shows whether a
// command, its undo or a reopen left one of them behind. db and page belong to the open project
// and are renewed by reopen().
class OutputsEdited : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        // Lets the window catch up with the new project before its patch page is looked up.
        QCoreApplication::processEvents();
        // The cast gives null if the tab holds another kind of widget, which the assertion below
        // catches.
        page = qobject_cast<PatchWidget *>(
            engine()->gui()->contextWidget()->selectionContext()->page(SelectionContextWidget::PatchTab));
        ASSERT_NE(page, nullptr);
        // A wash of one four-channel cell, the project's own.
        const FixtureModel wash = ShellTest::fourChannelWash(FixtureModelKey(42, 310, 1));
        // The model has to be in the project before a wash is created, as the commands name it by
        // key alone. With four channels each, washes patched in one go sit four addresses apart.
        ShellTest::addProjectFixtureModel(wash, db);
        washKey = wash.spec.key;
    }
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    QStringList chooserTexts() const
    {
        QStringList texts;
        for (int row = 0; row < page->universeChooser()->count(); ++row)
            texts << page->universeChooser()->itemText(row);
        return texts;
    }
    // The project's universes: id to key, as stored.
    std::map<ObjectId, std::tuple<quint16, quint32, quint16>> universes() const
    {
        std::map<ObjectId, std::tuple<quint16, quint32, quint16>> out;
        for (auto it = Archive::objects<Universe>(db); it.next();)
            out[it.current()->objectId()] = {it.current()->key().kind, it.current()->key().number,
                                             it.current()->key().port};
        return out;
    }
    // The supplies: id to (user number, address).
    std::map<ObjectId, std::pair<quint32, quint32>> supplies() const
    {
        std::map<ObjectId, std::pair<quint32, quint32>> out;
        for (auto it = Archive::objects<KinetPowerSupply>(db); it.next();)
            out[it.current()->objectId()] = {it.current()->userId.number(), it.current()->address};
        return out;
    }
    // Patched washes on the universe: first channel to fixture.
    std::map<int, quint32> patchOf(ObjectId universe) const
    {
        std::map<int, quint32> out;
        for (const auto &record : LumekAppEngine::patchCache()->records().patchesOfUniverse(universe))
            out[record.address] = record.fixtureId;
        return out;
    }
    // Creates the washes and patches them one after another: two from address 10 take 10 to 13 and
    // 14 to 17. Returns the new fixtures' ids in that order.
    std::vector<quint32> patchWashes(quint32 count, ObjectId universe, quint32 address)
    {
        auto command = std::make_unique<CreateAndPatchFixturesCommand>(
            washKey, count, quint32(universe), address, PatchRecordContainer(), engine(), nullptr);
        // push() takes the ownership, so a plain pointer is kept to ask for the created ids
        // afterwards; it relies on the undo stack holding on to the command.
        CreateAndPatchFixturesCommand *made = command.get();
        EXPECT_TRUE(push(std::move(command)));
        return made->createdFixtures();
    }
    // Where the patch cache and the project disagree: the records, the
    // channels each universe counts, each element's patch count and the
    // elements the controller outputs, against what the committed
    // universes hold; empty when they agree.
    std::string cacheDisagreement() const
    {
        const PatchCache &cache = *LumekAppEngine::patchCache();
        PatchRecordContainer held;
        // Sized by the cache's own element count, as it is compared whole with the cache's bits at
        // the end.
        bitvector output(PatchCache::ElementCount);
        std::map<quint32, quint32> perElement;
        for (auto it = Archive::objects<Universe>(db); it.next();) {
            const Universe &universe = *it.current();
            held.addUniversePatch(universe.objectId(), universe.patchRecords());
            for (const PatchRecord &record : universe.patchRecords()) {
                // Counts records, not elements, so an element patched in two places has a count of
                // 2.
                ++perElement[record.first];
                // The output bits are for controller 0, so other controllers' universes add to the
                // records and counts but not to these.
                if (universe.controllerId() == 0)
                    output.setBit(record.first, true);
            }
        }
        using Row = std::tuple<quint32, quint32, quint32, qint32, quint16, quint16, quint16>;
        // The order of records is no part of the contract, hence a sorted set; duplicates are,
        // hence a multiset. A record cached twice but stored once shows up as a difference.
        const auto rows = [](const PatchRecordContainer &table) {
            std::multiset<Row> out;
            for (const PatchRecordContainer::Entry &e : table)
                out.insert({e.fixtureId, e.elementId, e.universeId, e.patchPoint, e.address, e.channelCount,
                            e.countedChannels});
            return out;
        };
        std::string wrong;
        if (rows(cache.records()) != rows(held))
            wrong += "records: " + std::to_string(cache.records().size()) + " cached, " +
                     std::to_string(held.size()) + " held; ";
        // Goes over all stored universes, including those without a patch, for which the cache has
        // to say 0.
        for (auto it = Archive::objects<Universe>(db); it.next();) {
            const ObjectId id = it.current()->objectId();
            quint32 used = 0;
            for (const PatchRecordContainer::Entry &e : held.patchesOfUniverse(id))
                used += e.countedChannels;
            if (cache.usedChannels(id) != used)
                wrong += "universe " + std::to_string(id) + " uses " + std::to_string(cache.usedChannels(id)) +
                         " for " + std::to_string(used) + "; ";
        }
        // Asks about unpatched elements too, so a count left over from a removed patch is noticed.
        for (quint32 element = 0; element < 200; ++element) {
            // Looks before indexing, because operator[] would add an empty entry for each
            // unpatched element.
            const quint32 want = perElement.count(element) ? perElement[element] : 0;
            if (cache.elementPatchCount(element) != want)
                wrong += "element " + std::to_string(element) + " counted " +
                         std::to_string(cache.elementPatchCount(element)) + "; ";
        }
        if (cache.lockedControllerElements(0).bits() != output)
            wrong += "the controller's output elements; ";
        return wrong;
    }

    // Saves the project under the name in the temporary folder, closes it and opens it again. The
    // database id and the page are fetched anew since the old ones belonged to the closed project.
    // Callers must likewise fetch again the models they hold; object ids are stored with the
    // project and stay usable.
    void reopen(const QString &name)
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(AppTestSupport::saveCloseAndReopen(app, folder.filePath(name)));
        QCoreApplication::processEvents();
        db = Archive::currentDatabaseId();
        page = qobject_cast<PatchWidget *>(
            engine()->gui()->contextWidget()->selectionContext()->page(SelectionContextWidget::PatchTab));
        ASSERT_NE(page, nullptr);
    }

    // The universe on the patch page while the simulation plays.
    SimulationController *showWhilePlaying(ObjectId universe)
    {
        engine()->selectionManager()->selectUniverse(universe, SelectionManager::Replace);
        QCoreApplication::processEvents();
        SimulationController *simulation = engine()->simulationController();
        simulation->actions().action(SimulatorActions::Play)->trigger();
        QCoreApplication::processEvents();
        return simulation;
    }

    // The window with its patch page up, kept for a look.
    void shot(const char *name)
    {
        LumekGui *gui = engine()->gui();
        gui->contextWidget()->selectionContext()->tabWidget()->setCurrentIndex(
            SelectionContextWidget::PatchTab);
        gui->resize(1400, 800);
        gui->show();
        QCoreApplication::processEvents();
        // The folder macro must be a string literal, as it is joined to the slash at compile time.
        EXPECT_TRUE(gui->grab().save(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/") + QLatin1String(name)));
    }

    // The open project's database. It can change when the project is opened again, so it is read
    // at each use and not copied.
    uint32_t db = 0;
    // Owned by the window, not by the test.
    PatchWidget *page = nullptr;
    FixtureModelKey washKey;
    // Removed from disk together with the fixture, saved projects included.
    QTemporaryDir folder;
};

} // namespace outputs_edited

using namespace outputs_edited;

// Adds three universes, patches one, deletes two and goes back and forth through undo and redo,
// checking the chooser, the selection, the shown universe and the channel count at each stop. It
// ends with a reopen, to see that keys in use are still refused.
TEST_F(OutputsEdited, NewAndDeletedUniversesOnThePatchPage)
{
    const QStringList before = chooserTexts();
    const auto stored = universes();
    // Key numbers count from 0 while the labels count from 1, so number 3 is shown as DMX 4 and
    // number 4 as DMX 5.
    auto add = std::make_unique<AddUniverseCommand>(
        engine(),
        QList<UniverseKey>{{UniverseKey::Dmx, 3}, {UniverseKey::Dmx, 4}, {UniverseKey::ArtNet, 17}});
    AddUniverseCommand *added = add.get();
    ASSERT_TRUE(push(std::move(add)));
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("New Universe"));
    const std::vector<ObjectId> ids = added->createdUniverses();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(chooserTexts().size(), before.size() + 3);
    // The first new one is selected alone and shown.
    EXPECT_EQ(engine()->patchModel()->universeId(), ids[0]);
    EXPECT_EQ(page->universeChooser()->currentText(), QStringLiteral("DMX 4"));
    EXPECT_TRUE(page->discoverAction()->isVisible());

    undo();
    EXPECT_EQ(chooserTexts(), before);
    EXPECT_EQ(universes(), stored);
    // The selection has to let go of the removed ids as well; otherwise the page could go on
    // pointing at universes that no longer exist.
    for (const ObjectId id : ids)
        EXPECT_FALSE(engine()->selectionManager()->isSelected(Universe::ARRAY_ID, id));
    EXPECT_EQ(engine()->patchModel()->universeId(), Archive::INVALID_OBJECT);
    redo();
    // Commands further up the stack refer to universes by id, so a redo that handed out new ids
    // would leave them pointing at nothing.
    EXPECT_EQ(added->createdUniverses(), ids) << "the same ids again";
    EXPECT_EQ(chooserTexts().size(), before.size() + 3);

    // Two washes on DMX 4, shown there; deleting DMX 3 and 4 takes them off.
    engine()->selectionManager()->selectUniverse(ids[1], SelectionManager::Replace);
    QCoreApplication::processEvents();
    const std::vector<quint32> washes = patchWashes(2, ids[1], 10);
    ASSERT_EQ(washes.size(), 2u);
    // Two washes of four channels from address 10: the second starts at 14, and together they use
    // 8 channels.
    const std::map<int, quint32> patched{{10, washes[0]}, {14, washes[1]}};
    ASSERT_EQ(patchOf(ids[1]), patched);
    // ids[1] has key number 4, hence this label.
    EXPECT_EQ(page->universeChooser()->currentText(), QStringLiteral("DMX 5"));
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 8 channels"));
    // The bits are indexed by object id, so the size has to be above the highest id chosen; 64 is
    // enough for the few objects of a new project.
    bitvector gone(64);
    gone.setBit(ids[0], true);
    gone.setBit(ids[1], true);
    ASSERT_TRUE(push(std::make_unique<DeleteUniversesCommand>(engine(), gone)));
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Delete Universe"));
    EXPECT_TRUE(patchOf(ids[1]).empty());
    // Three were added and two are gone; the Art-Net one stays.
    EXPECT_EQ(chooserTexts().size(), before.size() + 1);
    EXPECT_EQ(engine()->patchModel()->universeId(), Archive::INVALID_OBJECT) << "the shown one went";
    for (quint32 fixture : washes)
        EXPECT_TRUE(Archive::getObject<Fixture>(fixture, db)) << "the fixtures stay, unpatched";
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 0 channels"));
    undo();
    EXPECT_EQ(patchOf(ids[1]), patched);
    EXPECT_EQ(chooserTexts().size(), before.size() + 3);
    // Undoing the deletion has to restore the total on the page too, not just the records.
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 8 channels"));
    redo();
    EXPECT_TRUE(patchOf(ids[1]).empty());
    // Leaves the project with all three universes and the patch, which is the state to be saved.
    undo();

    // Saved and opened again: the keys stay taken, a new one is not.
    const auto kept = universes();
    reopen(QStringLiteral("universes.kmproj"));
    EXPECT_EQ(universes(), kept);
    EXPECT_EQ(patchOf(ids[1]), patched);
    // The one key asked for is taken, so there is nothing to add and the push is refused.
    EXPECT_FALSE(
        push(std::make_unique<AddUniverseCommand>(engine(), QList<UniverseKey>{{UniverseKey::Dmx, 4}})));
    // With a taken key and a new one together the command goes through and creates just the new
    // one.
    auto more = std::make_unique<AddUniverseCommand>(
        engine(), QList<UniverseKey>{{UniverseKey::ArtNet, 17}, {UniverseKey::Dmx, 9}});
    AddUniverseCommand *moreMade = more.get();
    ASSERT_TRUE(push(std::move(more)));
    ASSERT_EQ(moreMade->createdUniverses().size(), 1u) << "Art-Net 17 is the project's already";
    // universes() returns a fresh map; were the id not in it, operator[] would give number 0 and
    // the comparison with 9 would fail.
    EXPECT_EQ(std::get<1>(universes()[moreMade->createdUniverses()[0]]), 9u);
}

// Follows two supplies from creation to deletion. Their numbers, ports and addresses have to
// survive undo and a reopen, and an address is refused for as long as another supply holds it. The
// order of the undo steps matters from the reopen on, as later checks compare with the maps stored
// just before it.
TEST_F(OutputsEdited, SuppliesNumberedAddressedAndDeletedAcrossAReopen)
{
    KinetPowerSupplyLibrary *library = engine()->kinetPowerSupplyLibrary();
    const QModelIndex row = library->indexOfName(QStringLiteral("PDS-60ca 24V DMX/Ethernet"));
    ASSERT_TRUE(row.isValid());
    KinetPowerSupplyType type;
    // Roles 257 to 260 are the first four after Qt::UserRole, which is 256. They are read here as
    // name, port count, protocol version and the chromasic flag.
    type.name = row.data(257).toString();
    type.portCount = row.data(258).toUInt();
    type.protocolVersion = quint8(row.data(259).toInt());
    type.chromasic = row.data(260).toBool();
    ASSERT_EQ(type.portCount, 2u);

    const QStringList before = chooserTexts();
    auto create = [&] {
        EXPECT_TRUE(push(std::make_unique<CreateKinetPowerSuppliesCommand>(engine(), type, 2)));
    };
    create();
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Create KiNET power supply"));
    // Lists the numbers in the order of the supplies' ids, so {1, 2} also says that the supply
    // with the lower id got the lower number.
    auto numbers = [&] {
        std::vector<quint32> out;
        for (const auto &entry : supplies())
            out.push_back(entry.second.first);
        return out;
    };
    EXPECT_EQ(numbers(), (std::vector<quint32>{1, 2}));
    // Takes each earlier entry out once; what remains are the new ports, two supplies with two
    // ports each.
    QStringList ports = chooserTexts();
    for (const QString &text : before)
        ports.removeOne(text);
    EXPECT_EQ(ports.size(), 4) << ports.join(QLatin1Char('|')).toStdString();

    // A port shown on the patch page; undone, the numbers are free again
    // for the next supplies and the page no longer shows the port.
    ObjectId shownPort = Archive::INVALID_OBJECT;
    // Runs to the end without a break, so it settles on the KiNET port with the highest id.
    for (const auto &entry : universes())
        if (std::get<0>(entry.second) == UniverseKey::Kinet)
            shownPort = entry.first;
    engine()->selectionManager()->selectUniverse(shownPort, SelectionManager::Replace);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine()->patchModel()->universeId(), shownPort);
    shot("supply_port_patch_page.png");
    undo();
    EXPECT_TRUE(supplies().empty());
    EXPECT_EQ(chooserTexts(), before);
    EXPECT_FALSE(engine()->selectionManager()->isSelected(Universe::ARRAY_ID, shownPort));
    EXPECT_EQ(engine()->patchModel()->universeId(), Archive::INVALID_OBJECT);
    shot("supplies_undone_patch_page.png");
    // Pushing a new command drops the undone one from the stack, so these are new supplies. Their
    // ids are collected below, after this second creation.
    create();
    EXPECT_EQ(numbers(), (std::vector<quint32>{1, 2}));
    std::vector<ObjectId> ids;
    for (const auto &entry : supplies())
        ids.push_back(entry.first);

    // Addressed in the supply list; a second supply may not take the same address.
    LumekKinetPowerSupplyModel *list = engine()->kinetPowerSupplyModel();
    ASSERT_EQ(list->rowCount(), 2);
    // The row is looked up at each use, so nothing here depends on how the list orders its
    // supplies.
    auto rowOf = [&](ObjectId supply) { return list->indexForKinetPowerSupply(supply).row(); };
    constexpr quint32 lobby = 0x0A270005; // 10.39.0.5
    ASSERT_TRUE(list->setData(list->index(rowOf(ids[0]), 3), lobby, Qt::EditRole));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->data(list->index(rowOf(ids[0]), 3)).toString(), QStringLiteral("10.39.0.5"));
    // The refusal opens a message box that blocks setData() until it is answered, so the script
    // that clicks OK has to be ready before the call. Afterwards exactly one box must have been
    // seen, and the stored address must still be 0.
    auto refusedTwice = [&](const char *when) {
        AppTestSupport::ModalScript script;
        script.click(QStringLiteral("OK"));
        EXPECT_FALSE(list->setData(list->index(rowOf(ids[1]), 3), lobby, Qt::EditRole)) << when;
        ASSERT_TRUE(script.finished()) << when;
        ASSERT_EQ(script.seen.size(), 1u) << when;
        EXPECT_EQ(
            script.seen[0].text,
            QStringLiteral("The address 10.39.0.5 is already used by another power supply in the project."))
            << when;
        EXPECT_EQ(supplies()[ids[1]].second, 0u) << when;
    };
    refusedTwice("before the reopen");

    // Two washes on the first supply's second port.
    const ObjectId port2 = UsageTracker::universeOfKinetPort(ids[0], 1, db);
    ASSERT_NE(port2, Archive::INVALID_OBJECT);
    const std::vector<quint32> washes = patchWashes(2, port2, 0);
    const std::map<int, quint32> patched{{0, washes[0]}, {4, washes[1]}};
    ASSERT_EQ(patchOf(port2), patched);

    const auto storedSupplies = supplies();
    const auto storedUniverses = universes();
    reopen(QStringLiteral("supplies.kmproj"));
    EXPECT_EQ(supplies(), storedSupplies);
    EXPECT_EQ(universes(), storedUniverses);
    EXPECT_EQ(patchOf(port2), patched);
    // The lambdas above captured the variable by reference, so assigning the new model here is
    // enough for them to use it.
    list = engine()->kinetPowerSupplyModel();
    refusedTwice("after the reopen");
    // The numbers go on from the stored ones.
    create();
    EXPECT_EQ(numbers(), (std::vector<quint32>{1, 2, 3, 4}));
    // Takes the two extra supplies away again, so that the comparisons with the stored maps below
    // hold.
    undo();

    // Deleting the first supply, shown and playing, takes its ports, their
    // patch and its address.
    SimulationController *simulation = showWhilePlaying(port2);
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 8 channels"));
    bitvector chosen(64);
    chosen.setBit(ids[0], true);
    ASSERT_TRUE(push(std::make_unique<DeleteKinetPowerSuppliesCommand>(engine(), chosen)));
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Delete KiNET power supplies"));
    EXPECT_EQ(supplies().count(ids[0]), 0u);
    EXPECT_FALSE(Archive::getObject<Universe>(port2, db));
    EXPECT_TRUE(patchOf(port2).empty());
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_EQ(engine()->patchModel()->universeId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 0 channels"));
    // Setting the address is a command of its own on top of the deletion, which is why two undos
    // and two redos follow.
    ASSERT_TRUE(list->setData(list->index(rowOf(ids[1]), 3), lobby, Qt::EditRole)) << "the address is free";
    undo();
    undo();
    EXPECT_EQ(supplies(), storedSupplies);
    EXPECT_EQ(universes(), storedUniverses);
    EXPECT_EQ(patchOf(port2), patched);
    // With the first supply back its address is taken again, and the second supply's own address
    // has been undone to 0.
    refusedTwice("after the deletion was undone");
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 8 channels"));
    redo();
    redo();
    EXPECT_EQ(supplies()[ids[1]].second, lobby);
    // The deleted supply's number waits until the numbering comes round to it.
    ASSERT_TRUE(push(std::make_unique<CreateKinetPowerSuppliesCommand>(engine(), type, 1)));
    // Number 1 is free and 2 is in use, yet the new supply gets 3: the numbering goes on upwards
    // and does not fill the gap.
    EXPECT_EQ(numbers(), (std::vector<quint32>{2, 3}));
    simulation->actions().action(SimulatorActions::Stop)->trigger();
}

// Supplies are added from descriptions that carry a name and an address, one of a type the library
// lacks and one of a type it has. The unknown type enters the library when the project is opened,
// not when the supply is added, and leaves with the project.
TEST_F(OutputsEdited, FoundSuppliesKeepTheirNamesAndTheirTypesJoinTheLibraryOnceReopened)
{
    KinetPowerSupplyLibrary *library = engine()->kinetPowerSupplyLibrary();
    ASSERT_EQ(library->rowCount(), 26);
    const KinetPowerSupplyType feeder{QStringLiteral("Studio Feeder 9"), 3, 3, true};
    const KinetPowerSupplyType listed{QStringLiteral("PDS-150e"), 1, 1, false};
    constexpr quint32 stage = 0x0A010202, lobby = 0x0A010203; // 10.1.2.2, 10.1.2.3
    // Ordered by address, so the stage's supply comes first and takes number 1.
    ASSERT_TRUE(push(std::make_unique<CreateKinetPowerSuppliesCommand>(
        engine(), std::multiset<VastelOperations::KinetPowerSupplyDescription>{
                      {feeder, QStringLiteral("Lobby & Café\nnorth"), lobby},
                      {listed, QStringLiteral("Сцена 東"), stage}})));
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Add KiNET power supply"));
    LumekKinetPowerSupplyModel *list = engine()->kinetPowerSupplyModel();
    // Keyed by the number in column 0, so the comparison does not depend on row order. The other
    // columns are type, name and address.
    auto shown = [&] {
        std::map<quint32, QStringList> out;
        for (int row = 0; row < list->rowCount(); ++row)
            out[list->index(row, 0).data().toUInt()] = QStringList{
                list->index(row, 1).data().toString(), list->index(row, 2).data().toString(),
                list->index(row, 3).data().toString()};
        return out;
    };
    // The line break in the given name has become a space, while the ampersand and the non-Latin
    // letters are kept as they were.
    const std::map<quint32, QStringList> expected{
        {1, {QStringLiteral("PDS-150e"), QStringLiteral("Сцена 東"), QStringLiteral("10.1.2.2")}},
        {2, {QStringLiteral("Studio Feeder 9"), QStringLiteral("Lobby & Café north"), QStringLiteral("10.1.2.3")}}};
    EXPECT_EQ(shown(), expected);
    // Port labels count from 1. The three-port supply is checked at its first and last port, the
    // other at its single one.
    const QStringList ports{QStringLiteral("KiNET 1: Сцена 東 (port 1)"),
                            QStringLiteral("KiNET 2: Lobby & Café north (port 1)"),
                            QStringLiteral("KiNET 2: Lobby & Café north (port 3)")};
    for (const QString &port : ports)
        EXPECT_TRUE(chooserTexts().contains(port)) << port.toStdString() << " in "
                                                   << chooserTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(library->rowCount(), 26) << "the project's types join when it is opened";

    reopen(QStringLiteral("found.kmproj"));
    // The old list belonged to the closed project. The library is used on without a new lookup.
    list = engine()->kinetPowerSupplyModel();
    EXPECT_EQ(shown(), expected);
    for (const QString &port : ports)
        EXPECT_TRUE(chooserTexts().contains(port)) << port.toStdString();
    // One more, not two: PDS-150e was in the library already and must not be added a second time.
    ASSERT_EQ(library->rowCount(), 27);
    // The lookup ignores case and treats the hyphen like a space, so this spelling finds "Studio
    // Feeder 9". Row 26 puts it after the 26 listed types, which hold rows 0 to 25.
    const QModelIndex row = library->indexOfName(QStringLiteral("studio feeder-9"));
    EXPECT_EQ(row.row(), 26);
    EXPECT_EQ(row.data(KinetPowerSupplyLibrary::PortCountRole).toUInt(), 3u);
    EXPECT_EQ(row.data(KinetPowerSupplyLibrary::ChromasicRole).toBool(), true);
    EXPECT_EQ(library->indexOfName(QStringLiteral("PDS-150e")).row(), 0);

    ShellTest::closeProjectUnsaved();
    EXPECT_EQ(library->rowCount(), 26);
    EXPECT_FALSE(library->indexOfName(QStringLiteral("Studio Feeder 9")).isValid());
    // A new project must not bring the type back. It also gives TearDown() an open project to
    // close.
    ASSERT_TRUE(app.newProject());
    EXPECT_EQ(library->rowCount(), 26);
}

// One wash is patched both on a supply's port and on a DMX universe. Deleting the supply may take
// just the records on its port, and undo has to give back exactly those, before and after a
// reopen.
TEST_F(OutputsEdited, AWashMirroredOnADmxPortKeepsThatPatchWhenItsSupplyGoes)
{
    const KinetPowerSupplyType type{QStringLiteral("PDS-60ca 24V DMX/Ethernet"), 2, 2, true};
    auto create = std::make_unique<CreateKinetPowerSuppliesCommand>(engine(), type, 1);
    CreateKinetPowerSuppliesCommand *created = create.get();
    ASSERT_TRUE(push(std::move(create)));
    // The command reports its supplies as a bit set indexed by id; with one created, the first set
    // bit is its id.
    const ObjectId supply = ObjectId(created->supplies().find_first());
    const ObjectId port = UsageTracker::universeOfKinetPort(supply, 0, db);
    ObjectId dmx = Archive::INVALID_OBJECT;
    // Takes the first DMX universe in id order; the second condition keeps later ones from
    // replacing it.
    for (const auto &entry : universes())
        if (std::get<0>(entry.second) == UniverseKey::Dmx && dmx == Archive::INVALID_OBJECT)
            dmx = entry.first;
    ASSERT_NE(port, Archive::INVALID_OBJECT);
    ASSERT_NE(dmx, Archive::INVALID_OBJECT);
    const std::vector<quint32> washes = patchWashes(2, port, 0);
    ASSERT_EQ(washes.size(), 2u);
    PatchRecordContainer mirror;
    mirror.patchFixture(washes[0], 0, quint32(dmx), 20);
    // The second container lists the patch to remove. It is empty here, so the wash keeps its
    // place on the port and gains address 20 on the DMX universe.
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(mirror, PatchRecordContainer(), engine(), nullptr)));
    using Patched = std::map<int, quint32>;
    const Patched onPort{{0, washes[0]}, {4, washes[1]}}, onDmx{{20, washes[0]}};
    ASSERT_EQ(patchOf(port), onPort);
    ASSERT_EQ(patchOf(dmx), onDmx);

    SimulationController *simulation = showWhilePlaying(dmx);
    // The total covers the whole project, not the shown universe: 8 channels on the port and 4 on
    // the DMX universe, although the latter is the one selected.
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 12 channels"));
    bitvector chosen(64);
    chosen.setBit(supply, true);
    // The DMX patch is expected unchanged in both states; the port's patch, the total and the
    // supply itself follow the flag. Without the supply 4 of the 12 channels are left.
    const auto check = [&](bool supplied, const char *when) {
        EXPECT_EQ(patchOf(dmx), onDmx) << when;
        EXPECT_EQ(patchOf(port), supplied ? onPort : Patched()) << when;
        EXPECT_EQ(page->usageWidget()->text(),
                  supplied ? QStringLiteral("Used 12 channels") : QStringLiteral("Used 4 channels"))
            << when;
        EXPECT_EQ(Archive::getObject<KinetPowerSupply>(supply, db).isValid(), supplied) << when;
    };
    ASSERT_TRUE(push(std::make_unique<DeleteKinetPowerSuppliesCommand>(engine(), chosen)));
    check(false, "deleted");
    undo();
    check(true, "undone");
    redo();
    check(false, "redone");
    undo();
    check(true, "undone again");
    simulation->actions().action(SimulatorActions::Stop)->trigger();
    reopen(QStringLiteral("mirrored.kmproj"));
    // Selects the DMX universe again in the reopened project, so the page is in the same state as
    // for the earlier checks.
    engine()->selectionManager()->selectUniverse(dmx, SelectionManager::Replace);
    QCoreApplication::processEvents();
    check(true, "reopened");
    // The same bits serve again, since the supply has kept its id across the reopen.
    ASSERT_TRUE(push(std::make_unique<DeleteKinetPowerSuppliesCommand>(engine(), chosen)));
    check(false, "deleted after the reopen");
}

// The patch cache through a run of patch edits, each undone and redone and
// the project opened again: it never holds a patch the project no longer
// has, nor misses one it has.
TEST_F(OutputsEdited, ThePatchCacheFollowsEveryEditUndoAndReopen)
{
    // Numbers 0 and 1 are the universes shown as DMX 1 and DMX 2; the new project already has
    // both.
    const ObjectId first = UsageTracker::universeForKey(0, UniverseKey{UniverseKey::Dmx, 0}, db);
    const ObjectId second = UsageTracker::universeForKey(0, UniverseKey{UniverseKey::Dmx, 1}, db);
    ASSERT_NE(second, Archive::INVALID_OBJECT);
    auto add = std::make_unique<AddUniverseCommand>(engine(), QList<UniverseKey>{{UniverseKey::ArtNet, 3}});
    AddUniverseCommand *added = add.get();
    ASSERT_TRUE(push(std::move(add)));
    const ObjectId artNet = added->createdUniverses().at(0);
    const std::vector<quint32> washes = patchWashes(3, first, 0);
    ASSERT_EQ(washes.size(), 3u);
    // Copies the fixture's records as the cache holds them at the moment of the call. Passed as
    // the patch to remove, they have to match what is in force right then.
    const auto recordsOf = [&](quint32 fixture) {
        PatchRecordContainer kept;
        for (const PatchRecordContainer::Entry &e : LumekAppEngine::patchCache()->records().recordsOfFixture(fixture))
            kept.appendRecord(e);
        return kept;
    };
    // A bit set with one id chosen. The size has to be above the id: the callers use 64 for
    // universes and 2000 for fixtures.
    const auto only = [](ObjectId id, size_t size) {
        bitvector bits(size);
        bits.setBit(quint32(id), true);
        return bits;
    };

    // Each step holds a function that builds its command, not the command itself. recordsOf() must
    // read the cache after the steps before it have run; commands built up front would carry the
    // records of an earlier state.
    const struct
    {
        const char *what;
        std::function<std::unique_ptr<ArchiveCommand>()> command;
    } steps[] = {
        {"a wash moved to DMX 2",
         [&] {
             PatchRecordContainer moved;
             moved.patchFixture(washes[1], 0, quint32(second), 100);
             // The new place and the old records go into one command, so the move is undone in a
             // single step.
             return std::make_unique<PatchFixturesCommand>(moved, recordsOf(washes[1]), engine(), nullptr);
         }},
        {"a wash patched on Art-Net as well",
         [&] {
             PatchRecordContainer more;
             more.patchFixture(washes[2], 0, quint32(artNet), 7);
             return std::make_unique<PatchFixturesCommand>(more, PatchRecordContainer(), engine(), nullptr);
         }},
        {"the moved wash patched twice on DMX 2",
         [&] {
             // Nothing is removed this time, so the wash stays at 100 and is patched at 200 as
             // well.
             PatchRecordContainer twice;
             twice.patchFixture(washes[1], 0, quint32(second), 200);
             return std::make_unique<PatchFixturesCommand>(twice, PatchRecordContainer(), engine(), nullptr);
         }},
        {"the Art-Net universe deleted",
         [&] { return std::make_unique<DeleteUniversesCommand>(engine(), only(artNet, 64)); }},
        {"a wash unpatched",
         [&] { return std::make_unique<UnpatchFixturesCommand>(recordsOf(washes[0]), engine()); }},
        {"a patched wash deleted",
         [&] { return std::make_unique<DeleteFixturesCommand>(only(washes[2], 2000), engine()); }},
        {"DMX 2 deleted", [&] { return std::make_unique<DeleteUniversesCommand>(engine(), only(second, 64)); }},
    };
    // The starting state has to agree too, or the first step would be blamed for an older
    // difference.
    ASSERT_EQ(cacheDisagreement(), "");
    for (const auto &step : steps) {
        ASSERT_TRUE(push(step.command())) << step.what;
        EXPECT_EQ(cacheDisagreement(), "") << step.what;
    }
    // Undo runs from the last step to the first, so walking the list backwards names the step that
    // has just been undone.
    for (auto step = std::rbegin(steps); step != std::rend(steps); ++step) {
        undo();
        EXPECT_EQ(cacheDisagreement(), "") << step->what << ", undone";
    }
    for (const auto &step : steps) {
        redo();
        EXPECT_EQ(cacheDisagreement(), "") << step.what << ", redone";
    }
    // Back to before the Art-Net universe went.
    for (int i = 0; i < 4; ++i)
        undo();
    reopen(QStringLiteral("patch_cache.kmproj"));
    EXPECT_EQ(cacheDisagreement(), "") << "opened again";
    // The result of the first and third steps: the same wash twice on DMX 2.
    EXPECT_EQ(patchOf(second), (std::map<int, quint32>{{100, washes[1]}, {200, washes[1]}}));
    ASSERT_TRUE(push(std::make_unique<DeleteUniversesCommand>(engine(), only(artNet, 64))));
    EXPECT_EQ(cacheDisagreement(), "") << "deleted after the reopen";
    undo();
    EXPECT_EQ(cacheDisagreement(), "") << "undone after the reopen";
}

// Mirroring DMX 1 on DMX 2 from the outputs settings while the project
// plays: DMX 2 goes with its patch, which the channel count no longer
// counts; undo brings both back; the project keeps the mirroring.
TEST_F(OutputsEdited, MirroringTakesThePatchOfDmx2AndUndoGivesItBack)
{
    ConfigureOutputsPropertyModel *outputs = engine()->configureOutputsPropertyModel();
    const ObjectId first = UsageTracker::universeForKey(0, UniverseKey{UniverseKey::Dmx, 0}, db);
    const ObjectId second = UsageTracker::universeForKey(0, UniverseKey{UniverseKey::Dmx, 1}, db);
    ASSERT_NE(second, Archive::INVALID_OBJECT);
    const QStringList before = chooserTexts();
    ASSERT_TRUE(before.contains(QStringLiteral("DMX 2")));
    // One wash stays on DMX 1 and two go with DMX 2: 4 and 8 channels, 12 in all.
    const std::vector<quint32> kept = patchWashes(1, first, 0);
    const std::vector<quint32> taken = patchWashes(2, second, 10);
    ASSERT_EQ(kept.size() + taken.size(), 3u);
    const std::map<int, quint32> patched{{10, taken[0]}, {14, taken[1]}};
    ASSERT_EQ(patchOf(second), patched);
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 12 channels"));
    SimulationController *simulation = engine()->simulationController();
    simulation->actions().action(SimulatorActions::Play)->trigger();
    QCoreApplication::processEvents();

    const int steps = engine()->undoManager()->projectStack()->count();
    ASSERT_TRUE(outputs->setValue(ConfigureOutputsPropertyModel::DmxMirrored, true));
    QCoreApplication::processEvents();
    // The setting, the universe and its patch have to change in one command, so that one undo
    // restores all three.
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), steps + 1);
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Set DMX Mirrored"));
    EXPECT_TRUE(outputs->value(ConfigureOutputsPropertyModel::DmxMirrored).toBool());
    EXPECT_FALSE(Archive::getObject<Universe>(second, db));
    EXPECT_FALSE(chooserTexts().contains(QStringLiteral("DMX 2")));
    // Counts the fixture's records in the cache over all universes, so a record still naming the
    // removed universe would be found.
    auto recordsOf = [](quint32 fixture) {
        return LumekAppEngine::patchCache()->records().recordsOfFixture(fixture).size();
    };
    for (const quint32 fixture : taken)
        EXPECT_EQ(recordsOf(fixture), 0u) << "no patch left on the gone universe";
    EXPECT_EQ(recordsOf(kept[0]), 1u);
    // The total kept for controller 0 is checked apart from the text on the page, as the two could
    // go wrong separately.
    EXPECT_EQ(UsageTracker::controllerPatchTotal(0, db), 4);
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 4 channels"));

    undo();
    EXPECT_FALSE(outputs->value(ConfigureOutputsPropertyModel::DmxMirrored).toBool());
    EXPECT_EQ(chooserTexts(), before);
    EXPECT_EQ(patchOf(second), patched);
    EXPECT_EQ(UsageTracker::controllerPatchTotal(0, db), 12);
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 12 channels"));
    redo();
    EXPECT_TRUE(outputs->value(ConfigureOutputsPropertyModel::DmxMirrored).toBool());
    for (const quint32 fixture : taken)
        EXPECT_EQ(recordsOf(fixture), 0u);
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 4 channels"));
    simulation->actions().action(SimulatorActions::Stop)->trigger();
    QCoreApplication::processEvents();

    reopen(QStringLiteral("mirrored.kmproj"));
    // The settings model is fetched again, as the earlier one belonged to the closed project.
    outputs = engine()->configureOutputsPropertyModel();
    EXPECT_TRUE(outputs->value(ConfigureOutputsPropertyModel::DmxMirrored).toBool());
    EXPECT_EQ(UsageTracker::universeForKey(0, UniverseKey{UniverseKey::Dmx, 1}, db), Archive::INVALID_OBJECT);
    for (const quint32 fixture : taken)
        EXPECT_EQ(recordsOf(fixture), 0u);
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 4 channels"));
    // Switched off, DMX 2 comes back empty and can be patched again.
    ASSERT_TRUE(outputs->setValue(ConfigureOutputsPropertyModel::DmxMirrored, false));
    QCoreApplication::processEvents();
    const ObjectId back = UsageTracker::universeForKey(0, UniverseKey{UniverseKey::Dmx, 1}, db);
    ASSERT_NE(back, Archive::INVALID_OBJECT);
    EXPECT_TRUE(patchOf(back).empty());
    EXPECT_EQ(patchWashes(1, back, 10).size(), 1u);
    // 4 channels on DMX 1 and 4 for the wash just patched on the returned universe.
    EXPECT_EQ(page->usageWidget()->text(), QStringLiteral("Used 8 channels"));
}
