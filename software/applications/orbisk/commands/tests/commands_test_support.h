/*
 * Builds a real project for command tests and compares the project and the patch cache after a
 * push, an undo and a redo. Set-up fills the cache once from the standard project; from then on
 * commits on the universe array reach it through a transponder, so the helpers that patch fixtures
 * make no cache call of their own. The commands find the selection through a static pointer, so
 * code that replaces the selection must move that pointer too. The tear-down takes back these
 * process-wide hooks, because they outlive a single test.
 */
#pragma once

// The project commands over the real project database: the widget
// application, the process-wide patch cache fed by every commit of the
// universe array as the engine feeds it, and a selection the commands reach
// through their engine source.

#include "orbisk/commands/lumek_undo_command.h"

#include "lx_gui/operations/default_groups.h"
#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/operations/universe_operations.h"
#include "lx_gui/tests/command_round_trip.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"

#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"

#include <QPointF>

#include <algorithm>
#include <functional>
#include <memory>

namespace CommandsTestSupport {

// A move of two placed objects, and where each of them lands.
struct TwoPlacesCase
{
    // The command is built when make is called, not when the case is listed, and the caller owns
    // it.
    const char *what;
    std::function<std::unique_ptr<ArchiveCommand>()> make;
    QPointF first, second;
};

inline QApplication &application()
{
    return OperationsTestSupport::widgetApplication();
}

// Handed out by reference so that set-up and tear-down can assign through the call. The pointer
// owns nothing and is null outside a running test.
inline SelectionManager *&testSelection()
{
    static SelectionManager *selection = nullptr;
    return selection;
}

class CommandsProject : public OperationsTestSupport::CommandDatabase
{
protected:
    // The order matters: the database and its standard project come first, since the cache is
    // filled from them and the transponder is attached to db.
    void SetUp() override
    {
        application();
        CommandDatabase::SetUp();
        buildStandardProject();
        // The sizes 2000 and 4000 appear again in fixtureSet and instanceSet and must agree with
        // them.
        selection.reset(new SelectionManager({{Fixture::ARRAY_ID, 2000}, {FixtureInstance::ARRAY_ID, 4000}}));
        testSelection() = selection.get();
        // An application engine made earlier in this process keeps its own
        // source; it is given back at the tear-down.
        previousSelectionSource =
            LumekUndoCommand::setSelectionSource([](LumekAppEngine *) { return testSelection(); });
        // A full read of the project gives the cache its starting state; the transponder attached
        // next reports only later commits.
        PatchCache::instance().rebuild();
        universeCommits.reset(new Archive::ArrayTransponder(Universe::ARRAY_ID, db));
        // The changed records go in before the flush, and the flush runs even for a signal that
        // carries no changes.
        universeCommits->callback = [](const Archive::ArrayChangeSignal &signal) {
            if (signal.changes)
                PatchCache::instance().onUniversesChanged(*signal.changes);
            PatchCache::instance().flushChanges();
        };
    }
    void TearDown() override
    {
        // The transponder goes first, so nothing the base class does while closing the database
        // can reach the cache through the callback.
        universeCommits.reset();
        CommandDatabase::TearDown();
        PatchCache::instance().clear();
        // The source is given back before the selection dies, so no caller can be led to a
        // destroyed manager.
        LumekUndoCommand::setSelectionSource(previousSelectionSource);
        testSelection() = nullptr;
        selection.reset();
    }

    // A model of the elements' channel counts on patch point 0, with the
    // usage index built again.
    Archive::ObjectId addChannelModel(quint16 number, std::initializer_list<int> channels, qint32 modelClass = 0)
    {
        // The key is made from number, so two models in one test need different numbers. The list
        // sets the element count as well: {6, 6, 6} gives three elements of six channels, 18 in
        // all.
        FixtureModel model = OperationsTestSupport::projectTestModel(FixtureModelKey(9, number, 0), false,
                                                                     int(channels.size()));
        model.spec.modelClass = modelClass;
        int i = 0;
        // The counter stays in range because the model was made with as many elements as the list
        // has entries.
        for (const int count : channels)
            model.elements[i++].patchPoints[0].channelCount = quint16(count);
        Archive::ObjectId id = 0;
        committed([&] { id = addObject(34, model.clone()); });
        buildIndex();
        return id;
    }

    // The model must exist, as the pointer is followed without a check.
    FixtureModelKey keyOf(Archive::ObjectId model) const
    {
        return Archive::getObject<FixtureModel>(model, db)->spec.key;
    }

    // A fixture of the model with the user number, in its default group,
    // patched from the address on the universe (none for -1).
    Archive::ObjectId addFixture(Archive::ObjectId model, quint32 number, qint32 address = -1,
                                 Archive::ObjectId universe = Archive::INVALID_OBJECT)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            VastelOperations::PendingRebuild pending;
            const auto made = VastelOperations::newFixture(model);
            id = made->objectId();
            VastelOperations::setFixtureNumber(*made, number, true);
            VastelOperations::addFixtureToDefaultGroup(*made, pending);
            // This leaves only the lambda: the fixture is still committed, in its group but
            // without a patch, and its id is returned.
            if (address < 0)
                return;
            PatchRecordContainer records;
            // Falls back to patch point 0 when the model offers no id here.
            const qint32 patchPoint = made->patchGroupIds(0).value(0, 0);
            records.patchFixture(id, patchPoint, universe == Archive::INVALID_OBJECT ? universes[0] : universe,
                                 quint32(address));
            VastelOperations::restorePatchesWithUsers(records, nullptr, pending);
        });
        return id;
    }
    Archive::ObjectId addInstance(Archive::ObjectId fixture, Archive::ObjectId space, QPointF position = QPointF())
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        VastelOperations::FixtureInstanceTemplate instanceTemplate;
        instanceTemplate.spaceId = qint32(space);
        committed([&] { id = VastelOperations::createFixtureInstance(fixture, position, instanceTemplate); });
        return id;
    }

    PatchRecordContainer patchOf(Archive::ObjectId fixture) const
    {
        // Read from the cache and not from the database, so a test that checks a patch here also
        // checks that the commit reached the cache.
        return PatchCache::instance().records().subsetOfFixture(fixture);
    }
    std::vector<quint16> addressesOf(Archive::ObjectId fixture) const
    {
        std::vector<quint16> addresses;
        for (const PatchRecordContainer::Entry &entry : PatchCache::instance().records().recordsOfFixture(fixture))
            addresses.push_back(entry.address);
        // Sorted so that a comparison does not depend on the order of the cache's records;
        // repeated addresses are kept.
        std::sort(addresses.begin(), addresses.end());
        return addresses;
    }
    Archive::ConstObjectPtr<Fixture> fixture(Archive::ObjectId id) const { return Archive::getObject<Fixture>(id, db); }
    Archive::ConstObjectPtr<Group> defaultGroupOf(Archive::ObjectId model) const
    {
        // Goes from the model to its key, from the key's word to a group id in the usage index,
        // and from there to the group. The index must be current, which addChannelModel sees to.
        return Archive::getObject<Group>(UsageTracker::groupForKey(keyOf(model).word(), db), db);
    }
    bitvector fixtureSet(std::initializer_list<Archive::ObjectId> ids) const
    {
        bitvector bits(2000);
        for (const Archive::ObjectId id : ids)
            bits.setBit(id, false);
        return bits;
    }
    bitvector instanceSet(std::initializer_list<Archive::ObjectId> ids) const
    {
        bitvector bits(4000);
        for (const Archive::ObjectId id : ids)
            bits.setBit(id, false);
        return bits;
    }

    // The cache as the commits left it equals one filled from scratch.
    static void expectCacheCurrent()
    {
        // A second, local cache is filled from the database, so a change the callbacks missed
        // shows up as a difference. Locked elements are compared for controllers 0 to 2.
        PatchCache fresh;
        fresh.rebuild();
        EXPECT_TRUE(PatchCache::instance().records() == fresh.records());
        for (quint32 controller = 0; controller < 3; ++controller)
            EXPECT_EQ(PatchCache::instance().lockedControllerElements(controller).bits(),
                      fresh.lockedControllerElements(controller).bits());
    }

    // The round trip, with the cache checked after every step.
    template <class Command> OperationsTestSupport::RoundTrip checkedRoundTrip(std::unique_ptr<Command> command)
    {
        OperationsTestSupport::RoundTrip trip;
        trip.before = projectDump();
        trip.pushed = CommandTestSupport::push(stack, std::move(command));
        trip.redone = projectDump();
        expectCacheCurrent();
        // A refused command ends here with undone and redoneAgain left unfilled; before and redone
        // still show whether the refusal changed anything.
        if (!trip.pushed)
            return trip;
        stack.undo();
        trip.undone = projectDump();
        expectCacheCurrent();
        // The command is left applied and on the stack, so a test can read its effect at once and
        // call undo itself.
        stack.redo();
        trip.redoneAgain = projectDump();
        expectCacheCurrent();
        return trip;
    }

    std::unique_ptr<SelectionManager> selection;
    std::unique_ptr<Archive::ArrayTransponder> universeCommits;
    LumekUndoCommand::SelectionSource previousSelectionSource = nullptr;
};

// The project's controller under edit, with its universes selectable too.
class ControllerProject : public CommandsProject
{
protected:
    void SetUp() override
    {
        CommandsProject::SetUp();
        // This destroys the manager the base class made, so the static pointer must follow at
        // once. The source needs no second registration because it reads that pointer on each
        // call. The universe capacity comes from db, which exists only after the base set-up.
        selection.reset(new SelectionManager({{Fixture::ARRAY_ID, 2000},
                                              {FixtureInstance::ARRAY_ID, 4000},
                                              {Universe::ARRAY_ID, Archive::arrayCapacity(Universe::ARRAY_ID, db)}}));
        testSelection() = selection.get();
    }
    Archive::ConstObjectPtr<Controller> controller() const { return Archive::getObject<Controller>(0, db); }
    void setControllerKind(quint8 kind)
    {
        // Changed by a direct commit and not through the stack, so no undo in a test takes the
        // kind back.
        committed([&] { Archive::editObject<Controller>(0, db)->setKind(kind); });
        buildIndex();
    }
    bitvector universeSet(std::initializer_list<Archive::ObjectId> ids) const
    {
        bitvector bits(Archive::arrayCapacity(Universe::ARRAY_ID, db));
        for (const Archive::ObjectId id : ids)
            bits.setBit(id, false);
        return bits;
    }
};

} // namespace CommandsTestSupport
