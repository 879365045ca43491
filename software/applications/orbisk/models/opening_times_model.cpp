#include "orbisk/models/opening_times_model.h"

#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/date_time.h"

namespace {

Archive::ObjectPtr<OpeningTimesTagSet> asOpeningTimes(const Archive::ObjectPtr<TagSet> &set)
{
    if (!set || set->getType() != TagSet::OpeningTimes)
        return {};
    return Archive::ObjectPtr<OpeningTimesTagSet>(set);
}

} // namespace

OpeningTimesModel::OpeningTimesModel(QObject *parent) : QObject(parent) {}

std::optional<Scheduling::EventInstance> OpeningTimesModel::findItem(Archive::ObjectId eventId) const
{
    for (const Scheduling::EventInstance &item : m_items)
        if (item.eventId == eventId)
            return item;
    return std::nullopt;
}

void OpeningTimesModel::reload()
{
    m_tagSet = {};
    for (Archive::ObjectIterator<TagSet> it(Archive::objects<TagSet>(0)); it.next();) {
        m_tagSet = asOpeningTimes(it.current());
        if (m_tagSet)
            break;
    }
    m_items.clear();
    rebuild();
}

void OpeningTimesModel::clear()
{
    m_items.clear();
    emit itemsChanged();
    m_tagSet = {};
}

void OpeningTimesModel::onTagSetsChanged(const ArrayChanges<TagSet> &changes)
{
    bool relevant = false;
    for (const Archive::ObjectPtr<TagSet> &added : changes.added) {
        if (auto set = asOpeningTimes(added)) {
            m_tagSet = set;
            relevant = true;
            break;
        }
    }
    if (m_tagSet) {
        const Archive::ObjectId held = m_tagSet->objectId();
        for (const Archive::ObjectPtr<TagSet> &removed : changes.removed) {
            if (removed->objectId() == held) {
                m_tagSet = {};
                relevant = true;
                break;
            }
        }
    }
    if (m_tagSet) {
        const Archive::ObjectId held = m_tagSet->objectId();
        for (const auto &change : changes.modified) {
            if (change.second->objectId() != held)
                continue;
            const auto newer = asOpeningTimes(change.first);
            const auto older = asOpeningTimes(change.second);
            // A set that is no longer of opening times has no periods.
            const std::vector<OpenPeriod> none;
            const auto &before = older ? older->openPeriods : none;
            const auto &after = newer ? newer->openPeriods : none;
            m_tagSet = newer;
            if (before != after)
                relevant = true;
            break;
        }
    }
    if (!relevant)
        return;
    m_items.clear();
    rebuild();
}

Scheduling::EventInstance OpeningTimesModel::instanceOf(const OpenPeriod &period)
{
    // An unreadable time counts as midnight, so that no item is invalid.
    OpenPeriod sane = period;
    if (!sane.openTime.isValid())
        sane.openTime = QTime(0, 0);
    if (!sane.closeTime.isValid())
        sane.closeTime = QTime(0, 0);
    // Out-of-range weekdays are read modulo the week, so no length is negative.
    sane.openDay %= 7;
    sane.closeDay %= 7;
    const QDate date = Tarnix::nextWeekday(period.openDay, QDate(1, 1, 1));
    const QDateTime start(date, sane.openTime, Qt::UTC);
    Scheduling::EventInstance instance(start, sane.lengthSecs(), period.scheduledEventId, start.date());
    instance.valid = true;
    return instance;
}

void OpeningTimesModel::rebuild()
{
    if (m_tagSet)
        for (const OpenPeriod &period : m_tagSet->openPeriods)
            m_items.push_back(instanceOf(period));
    emit itemsChanged();
}
