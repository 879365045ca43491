#pragma once

#include "touch_engine/appengine/project_data.h"
#include "touch_engine/models/object_property_lookup.h"

#include <QColor>
#include <QString>

#include <map>
#include <memory>
#include <utility>

namespace Touch {

struct EventDisplayData
{
    QString name;
    QColor colour;
    bool repeats = false;
};

struct EventTarget
{
    qint32 kind = 0;
    quint32 objectId = 0xFFFFFFFF;
    // The space of a scene, the tag set of a tag.
    quint32 parentId = 0xFFFFFFFF;
};

// What each scheduled event targets; names and colours are asked of the
// lookup at the time of the question, so renames show without a reload.
class EventDisplayDataCache
{
public:
    enum Kind { SceneTarget = 1, TagTarget = 2 };

    explicit EventDisplayDataCache(std::shared_ptr<ObjectPropertyLookup> propertyLookup);

    void addEntry(const EventDisplayEntry &entry);
    void clear() { m_entries.clear(); }
    size_t size() const { return m_entries.size(); }

    EventDisplayData displayData(EventId event) const;
    EventTarget target(EventId event) const;
    // The target's name and its parent's.
    std::pair<QString, QString> names(EventId event) const;

private:
    struct Entry
    {
        qint32 kind = 0;
        quint32 objectId = 0xFFFFFFFF;
        bool repeats = false;
    };
    quint32 parentOf(const Entry &entry) const;

    std::map<EventId, Entry> m_entries;
    std::shared_ptr<ObjectPropertyLookup> m_lookup;
};

} // namespace Touch
