#pragma once

#include "orbisk/appengine/array_changes.h"

#include "lx_objects/tag_set.h"

#include "scheduling/event/event_instance.h"

#include <QObject>

#include <optional>
#include <vector>

// The opening periods of the project's opening-times tag set, placed in one
// reference week (Monday 0001-01-01 to Sunday 0001-01-07) for the week views.
class OpeningTimesModel : public QObject
{
    Q_OBJECT
public:
    explicit OpeningTimesModel(QObject *parent = nullptr);

    const std::vector<Scheduling::EventInstance> &items() const { return m_items; }
    std::optional<Scheduling::EventInstance> findItem(Archive::ObjectId eventId) const;
    const Archive::ObjectPtr<OpeningTimesTagSet> &tagSet() const { return m_tagSet; }

    void reload();
    void clear();
    void onTagSetsChanged(const ArrayChanges<TagSet> &changes);

    // The period's place in the reference week.
    static Scheduling::EventInstance instanceOf(const OpenPeriod &period);

signals:
    void itemsChanged();

private:
    void rebuild();

    std::vector<Scheduling::EventInstance> m_items;
    Archive::ObjectPtr<OpeningTimesTagSet> m_tagSet;
};
