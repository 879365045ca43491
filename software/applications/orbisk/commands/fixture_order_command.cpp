/*
 * Stores a table of order numbers by exchanging it with the numbers in the fixtures, so redo and
 * undo are the same operation. The exchange also gathers the affected builds in m_pending, which
 * afterEdit() queues and empties.
 */
#include "orbisk/commands/fixture_order_command.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/editor/space_ref.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture.h"

#include "tarnix_core/archive/typed_access.h"

namespace {
constexpr quint32 SpaceBits = 30;
}

SetFixtureOrderCommand::SetFixtureOrderCommand(std::map<quint32, qint32> orders) : m_orders(std::move(orders)) {}

SetFixtureOrderCommand::~SetFixtureOrderCommand() = default;

bool SetFixtureOrderCommand::canExecute()
{
    // One existing fixture with a different number is enough; ids without a fixture do not count
    // as a change.
    for (const auto &[id, order] : m_orders) {
        const auto fixture = Archive::getObject<Fixture>(id, 0);
        if (fixture && qint32(fixture->fixtureLastWord()) != order)
            return true;
    }
    return false;
}

void SetFixtureOrderCommand::swapOrders()
{
    bitvector spaces(SpaceBits);
    // With 3 stored and 7 in the table, a run leaves 7 stored and 3 in the table, and the next run
    // reverses that. An entry whose fixture is missing keeps its number.
    for (auto &[id, order] : m_orders) {
        const auto fixture = Archive::editObject<Fixture>(id, 0);
        if (!fixture)
            continue;
        const qint32 stored = qint32(fixture->fixtureLastWord());
        fixture->setFixtureLastWord(quint32(order));
        order = stored;
        const Archive::ObjectId space = UsageTracker::spaceOfFixture(id);
        if (space < SpaceBits)
            spaces.setBit(space, false);
    }
    VastelOperations::collectSpaceRebuild(spacesWithAncestors(spaces), m_pending);
}

void SetFixtureOrderCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetFixtureOrderCommand::doRedo()
{
    swapOrders();
}

void SetFixtureOrderCommand::doUndo()
{
    swapOrders();
}

void SetFixtureOrderCommand::afterEdit()
{
    if (!m_pending.empty())
        TimelineBuilder::enqueuePending(m_pending);
    m_pending.clear();
}
