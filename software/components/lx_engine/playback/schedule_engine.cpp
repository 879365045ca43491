/*
 * Plays a daily schedule of tag and scene events by turning it into a time-ordered queue of starts
 * and ends, then walking that queue as time advances. Each tag set and each space keeps a list of
 * active events whose last element wins. advance() builds the queue when the moment leaves the
 * current window, applies the entries that are due, and lets handOver() compare winners with the
 * applied values, so the tag engine hears about net changes rather than single entries. Archive
 * changes rebuild the queue but keep the applied values, which prevents unchanged winners from
 * being sent again.
 */
#include "lx_engine/playback/schedule_engine.h"

#include "lx_objects/scene.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"
#include "lx_objects/util/startup_constants.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/util/log.h"

#include <QByteArray>
#include <QTime>

#include <algorithm>
#include <tuple>

namespace {

constexpr uint32_t scheduleTagArray = Lumek::SchedulingEvent::TAG_ARRAY;
constexpr uint32_t scheduleSceneArray = Lumek::SchedulingEvent::SCENE_ARRAY;
// Event id paired with a tag set's default tag, so that the default can sit in the same active
// list as the scheduled events.
constexpr uint32_t scheduleDefaultEvent = 0xFFFFFFFFu;
constexpr uint32_t scheduleLogArea = 5;
constexpr int32_t scheduleLogLevel = 2;
constexpr int32_t scheduleMsecsPerDay = 24 * 60 * 60 * 1000;

template <class T> Archive::ObjectPtr<T> scheduleRead(uint32_t objectId)
{
    // A failed read becomes a null pointer, which callers test for, so one unreadable object
    // doesn't stop the whole schedule from loading.
    try {
        return Archive::getObject<T>(objectId, 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// Returns the bytes by value: a caller may pass constData() straight to a trace call, because the
// temporary lives until that full expression ends.
QByteArray scheduleTimeText(const QDateTime &time)
{
    return time.toString(ScheduleLogDateTimeFormat).toLocal8Bit();
}

// The latest start still active wins. With pairs (default, 3), (12, 7), (15, 9) the winner is 9;
// when event 15 ends it falls back to 7, and when 12 ends too, to the default 3. An empty list
// gives -1, the same value the applied fields use for nothing.
template <class Record> int32_t scheduleWinner(const Record &record)
{
    return record.activeEvents.empty() ? -1 : int32_t(record.activeEvents.back().second);
}

// Removes the oldest pair of the event, wherever it stands in the list, and keeps the order of the
// rest. Ending an event that isn't last therefore leaves the winner alone, and an end without a
// matching start does nothing.
void scheduleRemoveEvent(std::vector<ActiveEventPair> &pairs, uint32_t eventId)
{
    const auto found = std::find_if(pairs.begin(), pairs.end(),
                                    [eventId](const ActiveEventPair &pair) { return pair.first == eventId; });
    if (found != pairs.end())
        pairs.erase(found);
}

} // namespace

SchedulePlaybackModel::SchedulePlaybackModel(AstronomicalEventCalculator &calculator, AbstractTagEngine *tagEngine)
    : LumekSchedulingModel(calculator, nullptr), m_tagEngine(tagEngine)
{}

SchedulePlaybackModel::~SchedulePlaybackModel() = default;

// Tag events pass only if their tag belongs to a tag set, since the active lists are kept per set.
// Other targets pass here and are sorted out in addOccurrence().
bool SchedulePlaybackModel::includesEvent(const Scheduling::Event &event)
{
    const auto *scheduled = dynamic_cast<const Lumek::SchedulingEvent *>(&event);
    if (!scheduled)
        return false;
    return scheduled->targetArray != scheduleTagArray || tagSetOfTag(scheduled->targetId) != Archive::INVALID_OBJECT;
}

// Maps both a missing tag engine and a negative set number to INVALID_OBJECT.
Archive::ObjectId SchedulePlaybackModel::tagSetOfTag(Archive::ObjectId tagId)
{
    const int32_t tagSet = m_tagEngine ? m_tagEngine->tagSetOf(tagId) : -1;
    return tagSet < 0 ? Archive::INVALID_OBJECT : Archive::ObjectId(tagSet);
}

bool ScheduleEntry::operator<(const ScheduleEntry &o) const
{
    if (time != o.time)
        return time < o.time;
    // At equal times an end (0) sorts before a start (1) of the same target. If one event holds a
    // tag from 08:00 to 09:00 and again from 09:00 to 10:00, the 09:00 end removes the first pair
    // before the second is added. Between different targets the array and id decide first.
    return std::tie(targetArray, targetId, isStart) < std::tie(o.targetArray, o.targetId, o.isStart);
}

ScheduleEngine::ScheduleEngine(AbstractTagEngine *tagEngine, AstronomicalEventCalculator &calculator)
    : m_tagEngine(tagEngine), m_model(calculator, tagEngine)
{}

ScheduleEngine::~ScheduleEngine() = default;

void ScheduleEngine::load()
{
    for (uint32_t id = 0; id < TAG_SETS; ++id) {
        const Archive::ObjectPtr<TagSet> tagSet = scheduleRead<TagSet>(id);
        const int32_t defaultTag = tagSet ? tagSet->getDefaultTag() : -1;
        m_tagSets[id].defaultTag = defaultTag;
        // Counting the default as already applied keeps the first hand-over from activating it
        // when no scheduled event overrides it.
        m_tagSets[id].appliedTag = defaultTag;
    }
}

void ScheduleEngine::unload()
{
    for (TagSetScheduleState &record : m_tagSets)
        record = TagSetScheduleState();
    for (SpaceScheduleState &record : m_spaces)
        record = SpaceScheduleState();
}

void ScheduleEngine::clear()
{
    // An invalid window start forces the next advanceTo() to recalculate, which also rewinds the
    // active lists left untouched here.
    m_windowStart = QDateTime();
    m_windowEnd = QDateTime();
    m_lastTime = QDateTime();
    m_queue.clear();
    m_next = 0;
    m_model.clear();
    // The reset that clears the schedule stops every scene, so none of the
    // scheduled ones is playing any more: the next advance starts the winners
    // again. Tags stay active through a reset and keep their applied values.
    for (SpaceScheduleState &space : m_spaces)
        space.appliedScene = -1;
}

// Builds the queue for the one-day window that starts at ScheduleDayStart on the moment's date. An
// invalid moment leaves the window invalid, so the next advance builds it again. Applied values
// are not touched.
void ScheduleEngine::recalculate(const QDateTime &moment)
{
    m_windowStart = moment.isValid() ? QDateTime(moment.date(), ScheduleDayStart, Qt::UTC) : QDateTime();
    m_windowEnd = m_windowStart.isValid() ? m_windowStart.addDays(1) : QDateTime();
    Tarnix::traceLog(0, "[schedule] Recalculate from %s to %s\n", scheduleTimeText(m_windowStart).constData(),
                     scheduleTimeText(m_windowEnd).constData());
    m_model.setRange(m_windowStart, m_windowStart);
    m_queue.clear();
    m_queue.reserve(size_t(m_model.instanceCount()));
    for (const Scheduling::EventInstance &instance : m_model.getInstances())
        addOccurrence(instance);
    // Entries equal in the queue order keep the model's order.
    std::stable_sort(m_queue.begin(), m_queue.end());
    // The new queue must be replayed from its beginning, so the active lists and the read position
    // go back together.
    rewind();
}

void ScheduleEngine::addOccurrence(const Scheduling::EventInstance &instance)
{
    // A zero duration would give start and end the same time; the end would sort first, find
    // nothing to remove, and leave the event active.
    if (instance.duration <= 0 || !instance.start.isValid())
        return;
    const Archive::ObjectPtr<Lumek::SchedulingEvent> event = scheduleRead<Lumek::SchedulingEvent>(instance.eventId);
    if (!event)
        return;
    // Index into m_tagSets or m_spaces, depending on the target array. It is checked against the
    // table size before the entry is queued.
    uint32_t slot = 0;
    if (event->targetArray == scheduleTagArray) {
        const int32_t tagSet = m_tagEngine ? m_tagEngine->tagSetOf(event->targetId) : -1;
        if (tagSet < 0 || uint32_t(tagSet) >= TAG_SETS)
            return;
        slot = uint32_t(tagSet);
    } else if (event->targetArray == scheduleSceneArray) {
        const Archive::ObjectPtr<Scene> scene = scheduleRead<Scene>(event->targetId);
        // A scene outside every space (or in one beyond the table) plays nowhere.
        if (!scene || scene->location.spaceId >= SPACES)
            return;
        slot = scene->location.spaceId;
    } else {
        return;
    }

    ScheduleEntry entry;
    entry.time = instance.start;
    entry.eventId = instance.eventId;
    entry.slot = slot;
    entry.targetArray = event->targetArray;
    entry.targetId = event->targetId;
    entry.isStart = 1;
    m_queue.push_back(entry);
    // An occurrence running past the window ends in the next day's queue.
    const QDateTime end = instance.start.addSecs(instance.duration);
    // The window end itself is included. If the window closes at 00:00, an event starting at 23:00
    // with 3600 seconds gets an end entry, while one with 7200 seconds gets just its start.
    if (end <= m_windowEnd) {
        entry.time = end;
        entry.isStart = 0;
        m_queue.push_back(entry);
    }
}

// Returns to the state at the start of the window, before any entry is applied. The default tag
// goes in first, at the bottom of the list, so any started event outranks it and it wins again
// once they have all ended.
void ScheduleEngine::rewind()
{
    for (TagSetScheduleState &record : m_tagSets) {
        record.activeEvents.clear();
        if (record.defaultTag != -1)
            record.activeEvents.emplace_back(scheduleDefaultEvent, uint32_t(record.defaultTag));
    }
    for (SpaceScheduleState &record : m_spaces)
        record.activeEvents.clear();
    m_next = 0;
}

// Changes the active lists only; the tag engine is not called here, so replaying many past entries
// has no audible or visible steps in between.
void ScheduleEngine::applyEntry(const ScheduleEntry &entry)
{
    const bool tag = entry.targetArray == scheduleTagArray;
    if ((tag && entry.slot >= TAG_SETS) || (!tag && entry.slot >= SPACES))
        return;
    std::vector<ActiveEventPair> &pairs = tag ? m_tagSets[entry.slot].activeEvents : m_spaces[entry.slot].activeEvents;
    if (entry.isStart) {
        engineLog(scheduleLogArea, scheduleLogLevel, "Scheduled event started\n");
        Tarnix::traceLog(0, tag ? "[schedule] Processed activation of tag %d\n"
                                : "[schedule] Processed activation of scene %d\n",
                         int(entry.targetId));
        pairs.emplace_back(entry.eventId, entry.targetId);
    } else {
        engineLog(scheduleLogArea, scheduleLogLevel, "Scheduled event ended\n");
        Tarnix::traceLog(0, tag ? "[schedule] Processed deactivation of tag %d\n"
                                : "[schedule] Processed deactivation of scene %d\n",
                         int(entry.targetId));
        scheduleRemoveEvent(pairs, entry.eventId);
    }
}

// Accepts 0 to 86,399,999 milliseconds; 45,000,000 becomes 12:30. The time is labelled UTC like
// the window bounds, so comparisons involve no daylight-saving shifts.
void ScheduleEngine::advance(const QDate &date, int32_t msecsOfDay, int64_t requestTime)
{
    // A moment that names no time of day cannot be placed on the schedule.
    if (!date.isValid() || msecsOfDay < 0 || msecsOfDay >= scheduleMsecsPerDay)
        return;
    advanceTo(QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecsOfDay), Qt::UTC), requestTime);
}

void ScheduleEngine::advanceTo(const QDateTime &now, int64_t requestTime)
{
    // A moment equal to the window end still belongs to this window, so that ends queued for
    // exactly that time are applied.
    if (!m_windowStart.isValid() || now < m_windowStart || now > m_windowEnd) {
        recalculate(now);
    } else if (m_lastTime.isValid() && now < m_lastTime) {
        Tarnix::traceLog(0, "[schedule] Time jumped back from (%s) to (%s) - resetting state\n",
                         scheduleTimeText(m_lastTime).constData(), scheduleTimeText(now).constData());
        // Applied entries can't be undone one by one, so a jump from 14:00 back to 10:00 replays
        // the day from its start up to 10:00.
        rewind();
    }
    // Entries due exactly now are applied as well. After a rewind this loop catches up in one
    // call: at 15:00 an event that ran from 08:00 to 12:00 is added and removed again without
    // reaching the tag engine.
    while (m_next < m_queue.size() && !(now < m_queue[m_next].time)) {
        applyEntry(m_queue[m_next]);
        ++m_next;
    }
    handOver(requestTime);
    m_lastTime = now;
}

// Sends the difference between winners and applied values. The applied value is updated even
// without a tag engine.
void ScheduleEngine::handOver(int64_t requestTime)
{
    for (uint32_t id = 0; id < TAG_SETS; ++id) {
        TagSetScheduleState &record = m_tagSets[id];
        const int32_t winner = scheduleWinner(record);
        if (winner == record.appliedTag)
            continue;
        record.appliedTag = winner;
        // When a tag set loses its last winner, that is recorded but no call is made; a later
        // winner then counts as a change.
        if (winner == -1)
            continue;
        Tarnix::traceLog(0, "[schedule] Activated tag %d\n", int(winner));
        if (m_tagEngine)
            m_tagEngine->activateTag(uint32_t(winner), OWN_FADE, requestTime);
    }
    for (uint32_t id = 0; id < SPACES; ++id) {
        SpaceScheduleState &record = m_spaces[id];
        const int32_t winner = scheduleWinner(record);
        const int32_t old = record.appliedScene;
        if (winner == old)
            continue;
        record.appliedScene = winner;
        // Replacing scene 4 with scene 9 in a space sends just sceneStarted(9). A release is sent
        // when no scene follows.
        if (winner != -1) {
            Tarnix::traceLog(0, "[schedule] Activated scene %d\n", int(winner));
            if (m_tagEngine)
                m_tagEngine->sceneStarted(uint32_t(winner), OWN_FADE, requestTime);
        } else {
            Tarnix::traceLog(0, "[schedule] Deactivated scene %d\n", int(old));
            if (m_tagEngine)
                m_tagEngine->sceneReleased(uint32_t(old), OWN_FADE, requestTime);
        }
    }
}

// Clears the model before recalculating for the last known moment, then advances to that same
// moment so that changed winners go out at once.
void ScheduleEngine::recalculateAndReapply(const char *trace, int64_t requestTime)
{
    Tarnix::traceLog(0, "%s", trace);
    m_model.clear();
    recalculate(m_lastTime);
    // Before the first moment there is nothing to re-apply.
    if (m_lastTime.isValid())
        advanceTo(m_lastTime, requestTime);
}

void ScheduleEngine::onProjectPropertiesChanged(int64_t requestTime)
{
    recalculateAndReapply("[schedule] Process project properties archive changes\n", requestTime);
}

void ScheduleEngine::onScheduleChanged(int64_t requestTime)
{
    recalculateAndReapply("[schedule] Process schedule archive changes\n", requestTime);
}

void ScheduleEngine::onSpacesChanged(const ArchiveChanges<Space> &changes)
{
    Tarnix::traceLog(0, "[schedule] Process space archive changes\n");
    for (const ArchiveChange<Space> &change : changes) {
        // A change with a current object is an edit or an addition and needs nothing here; a
        // removed space has its record reset.
        if (change.now || change.id >= SPACES)
            continue;
        m_spaces[change.id] = SpaceScheduleState();
    }
}

void ScheduleEngine::onTagSetsChanged(const ArchiveChanges<TagSet> &changes)
{
    Tarnix::traceLog(0, "[schedule] Process tag set archive changes\n");
    bool recalculationNeeded = false;
    for (const ArchiveChange<TagSet> &change : changes) {
        if (change.id >= TAG_SETS)
            continue;
        TagSetScheduleState &record = m_tagSets[change.id];
        if (change.now) {
            // The new default enters the active list at the next rewind().
            record.defaultTag = change.now->getDefaultTag();
            // The tag set's limit bounds how long its open-ended events hold.
            if (change.before && (change.before->enabled != change.now->enabled ||
                                  change.before->timeout != change.now->timeout))
                recalculationNeeded = true;
        } else if (change.before) {
            record = TagSetScheduleState();
        }
    }
    if (recalculationNeeded) {
        m_model.clear();
        // Leaves the active lists rewound; the next advance replays the queue and hands over the
        // result.
        recalculate(m_lastTime);
    }
}
