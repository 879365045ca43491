/*
 * Maps an event id to the scene or tag it targets, and answers with names and colours. Only the
 * kind, the target id and the repeats flag are stored; the rest is fetched through the property
 * lookup on each call, so no copy here can go stale. An unknown event gives default values, not an
 * error.
 */
#include "touch_engine/models/event_display_data_cache.h"

#include "tarnix_core/util/debug.h"

namespace Touch {

namespace {

std::shared_ptr<ObjectPropertyLookup> checked(std::shared_ptr<ObjectPropertyLookup> propertyLookup)
{
    // Runs while m_lookup is being initialised, as the methods below dereference it without a
    // check.
    TARNIX_ASSERT(propertyLookup);
    return propertyLookup;
}

} // namespace

EventDisplayDataCache::EventDisplayDataCache(std::shared_ptr<ObjectPropertyLookup> propertyLookup)
    : m_lookup(checked(std::move(propertyLookup)))
{}

void EventDisplayDataCache::addEntry(const EventDisplayEntry &entry)
{
    // An entry is stored only if it has an event id, a target kind and a target id.
    if (entry.eventId == -1 || entry.targetKind == 0 || entry.targetId == -1)
        return;
    m_entries.emplace(entry.eventId, Entry{entry.targetKind, quint32(entry.targetId), entry.repeats});
}

quint32 EventDisplayDataCache::parentOf(const Entry &entry) const
{
    switch (entry.kind) {
    case SceneTarget: return quint32(m_lookup->scenes().spaceIdOf(entry.objectId));
    case TagTarget: return quint32(m_lookup->tags().tagSetIdOf(entry.objectId));
    // Other kinds have no parent, and this value stands for none.
    default: return 0xFFFFFFFF;
    }
}

EventDisplayData EventDisplayDataCache::displayData(EventId event) const
{
    const auto found = m_entries.find(event);
    if (found == m_entries.end())
        return {};
    const Entry &entry = found->second;
    EventDisplayData data;
    data.repeats = entry.repeats;
    // An entry of any other kind still reports its repeats flag, with name and colour left at
    // their defaults.
    if (entry.kind == SceneTarget) {
        data.name = m_lookup->scenes().name(entry.objectId);
        data.colour = m_lookup->spaces().colour(parentOf(entry));
    } else if (entry.kind == TagTarget) {
        data.name = m_lookup->tags().name(entry.objectId);
        data.colour = m_lookup->tagSets().colour(parentOf(entry));
    }
    return data;
}

EventTarget EventDisplayDataCache::target(EventId event) const
{
    const auto found = m_entries.find(event);
    if (found == m_entries.end())
        return {};
    return {found->second.kind, found->second.objectId, parentOf(found->second)};
}

std::pair<QString, QString> EventDisplayDataCache::names(EventId event) const
{
    const auto found = m_entries.find(event);
    if (found == m_entries.end())
        return {};
    const Entry &entry = found->second;
    const quint32 parent = parentOf(entry);
    // The target's name comes first and its parent's second: a scene with its space, a tag with
    // its tag set. EventDetailsModel::taskText() relies on that order.
    if (entry.kind == SceneTarget)
        return {m_lookup->scenes().name(entry.objectId), m_lookup->spaces().name(parent)};
    if (entry.kind == TagTarget)
        return {m_lookup->tags().name(entry.objectId), m_lookup->tagSets().name(parent)};
    return {};
}

} // namespace Touch
