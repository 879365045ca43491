/*
 * Keeps a map from space id to colour and rank. reload fills it from the archive, and applyChanges
 * then updates it from sets of added, modified and removed spaces, emitting a signal just for the
 * part that changed. Colours are stored as read and resolved on lookup, while ranks are recomputed
 * as a whole by a depth-first walk from the project space.
 */
#include "orbisk/appengine/space_meta_data.h"

#include "orbisk/appengine/array_changes.h"
#include "orbisk/appengine/engine_log.h"

#include "lumek_style/lumek_style.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace {

void note(const char *operation)
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("SpaceMetaData::") + QLatin1String(operation));
}

} // namespace

SpaceMetaData::SpaceMetaData(uint32_t dbId) : m_dbId(dbId) {}

// An id of 0 means the current database, so it counts only while one is open.
bool SpaceMetaData::hasDatabase() const
{
    return m_dbId != 0 || Archive::currentDatabaseId() != Archive::NoId;
}

void SpaceMetaData::setColour(const Space &space)
{
    m_entries[space.objectId()].colour = QColor::fromRgba(space.colour);
}

// Adds and overwrites entries but erases none; clear() empties the map. Both signals follow both
// updates, so a slot sees matching colours and ranks.
void SpaceMetaData::reload()
{
    note("reload");
    if (hasDatabase()) {
        for (auto spaces = Archive::objects<Space>(m_dbId); spaces.next();)
            setColour(*spaces.current());
    }
    updateOrder();
    emit coloursChanged();
    emit orderChanged();
}

void SpaceMetaData::clear()
{
    note("clear");
    m_entries.clear();
}

void SpaceMetaData::applyChanges(const ArrayChanges<Space> &changes)
{
    bool colours = false;
    bool order = false;
    if (!changes.added.empty() || !changes.removed.empty()) {
        colours = true;
        order = true;
    }
    for (const auto &space : changes.added)
        setColour(*space);
    for (const auto &change : changes.modified) {
        const Space &newer = *change.first;
        const Space &older = *change.second;
        if (newer.colour != older.colour) {
            setColour(newer);
            colours = true;
        }
        // The rank depends on the parent and on the number among siblings, so other changes leave
        // the order alone.
        if (newer.location.spaceId != older.location.spaceId || newer.id.number() != older.id.number())
            order = true;
    }
    for (const auto &space : changes.removed)
        m_entries.erase(space->objectId());
    // Sent before the ranks are renewed: a space just added still has rank -1 here, so ranks are
    // best read on orderChanged.
    if (colours)
        emit coloursChanged();
    if (order) {
        updateOrder();
        emit orderChanged();
    }
}

void SpaceMetaData::applySpaceChanges(const Archive::ArrayChangeSignal &signal)
{
    const ArrayChanges<Space> changes(signal);
    applyChanges(changes);
}

QColor SpaceMetaData::colour(Archive::ObjectId spaceId) const
{
    const auto found = m_entries.find(spaceId);
    if (found == m_entries.end())
        return QColor();
    // Resolved on each call, so a changed palette takes effect without a reload.
    return LumekStyle::resolveColour(found->second.colour);
}

int SpaceMetaData::order(Archive::ObjectId spaceId) const
{
    const auto found = m_entries.find(spaceId);
    return found == m_entries.end() ? -1 : found->second.order;
}

void SpaceMetaData::updateOrder()
{
    // Cleared first, so that a space the walk no longer reaches does not keep its old rank.
    for (auto &entry : m_entries)
        entry.second.order = -1;
    if (!hasDatabase())
        return;
    // A damaged project may lead a parent chain back to the project space:
    // each space is visited once, and spaces never reached keep -1.
    std::set<Archive::ObjectId> visited{0};
    std::vector<Archive::ObjectId> pending{0};
    int counter = 0;
    // If the project space holds A (number 1) and B (number 2), and A holds C, the ranks are
    // project 0, A 1, C 2, B 3.
    while (!pending.empty()) {
        const Archive::ObjectId space = pending.back();
        pending.pop_back();
        // Creates the entry if there is none yet, with an invalid colour.
        m_entries[space].order = counter++;
        const bitvector children = UsageTracker::childSpaces(space, 0, m_dbId);
        std::vector<std::pair<quint32, Archive::ObjectId>> sorted;
        for (auto id = children.find_first(); id != bitvector::npos; id = children.find_next(id)) {
            const auto child = Archive::getObject<Space>(Archive::ObjectId(id), m_dbId);
            if (child && visited.insert(Archive::ObjectId(id)).second)
                sorted.emplace_back(child->id.number(), Archive::ObjectId(id));
        }
        // Sorted by number; equal numbers fall back to the id, which keeps the order stable
        // between runs.
        std::sort(sorted.begin(), sorted.end());
        // The first child is walked before its siblings: the stack takes
        // them in reverse.
        for (auto child = sorted.rbegin(); child != sorted.rend(); ++child)
            pending.push_back(child->second);
    }
    const size_t unreached = size_t(std::count_if(m_entries.begin(), m_entries.end(),
                                                  [](const auto &entry) { return entry.second.order < 0; }));
    if (unreached)
        Tarnix::debugPrintf("SpaceMetaData: %zu spaces are not below the project space\n", unreached);
}
