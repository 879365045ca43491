/*
 * Holds the timeline on show, the keys of its rows and, for each row, a cached map from a time to
 * the element that starts there and the element that ends there, with -1 for none. The maps are
 * filled at the first query, and the position queries search them around a given time. Edit
 * notifications re-read the timeline, drop the maps of the touched rows and emit a signal;
 * setTimeline, reload and clear replace everything. A changed timeline therefore shows up only
 * after one of these calls.
 */
#include "lx_gui/widgets/timeline_row_model.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/dpi.h"

#include <algorithm>
#include <cstdlib>

TimelineRowModel::TimelineRowModel(QObject *parent) : QObject(parent), m_logicalDpi(screenLogicalDpi()) {}

TimelineRowModel::~TimelineRowModel() = default;

void TimelineRowModel::readTimeline(quint32 timelineId)
{
    m_timeline = Archive::ObjectPtr<Timeline>(Archive::getObject<Timeline>(timelineId, 0));
}

// Rows are rebuilt before the signals, so listeners already query the new timeline.
// timelineChanged goes first, which lets a directly connected editor drop its old selection before
// modelReset arrives.
void TimelineRowModel::setTimeline(quint32 timelineId)
{
    m_rowCache.clear();
    readTimeline(timelineId);
    refreshRows();
    m_icons.clear();
    emit timelineChanged();
    emit modelReset();
}

void TimelineRowModel::clear()
{
    m_rows.clear();
    m_rowCache.clear();
    m_timeline = Archive::ObjectPtr<Timeline>();
    emit timelineChanged();
    emit modelReset();
}

// Reads the same timeline again. timelineChanged isn't emitted, so an editor keeps its selection,
// and the icons stay cached.
void TimelineRowModel::reload()
{
    // A command keeps the caches current itself until it has finished.
    if (!m_timeline || m_editInProgress)
        return;
    readTimeline(m_timeline->objectId());
    m_rowCache.clear();
    refreshRows();
    emit modelReset();
}

// emplace leaves existing entries alone, so the callers clear the cache first to get rid of old
// boundaries.
void TimelineRowModel::refreshRows()
{
    m_rows = rowKeys();
    for (const quint64 key : m_rows)
        m_rowCache.emplace(key, RowEntry());
}

quint32 TimelineRowModel::timelineId() const
{
    return m_timeline ? quint32(m_timeline->objectId()) : NoTimeline;
}

qint64 TimelineRowModel::timelineLength() const
{
    return m_timeline ? qint64(m_timeline->properties().getLength()) : 0;
}

// The pointer leads into m_rows and is valid only until the rows are next rebuilt or cleared.
const quint64 *TimelineRowModel::rowKeyAt(int index) const
{
    return index >= 0 && size_t(index) < m_rows.size() ? &m_rows[size_t(index)] : nullptr;
}

// For an unknown key the index equals the number of rows, so check the flag before using it.
std::pair<bool, int> TimelineRowModel::rowIndexOf(quint64 key) const
{
    const auto found = std::find(m_rows.begin(), m_rows.end(), key);
    return {found != m_rows.end(), int(found - m_rows.begin())};
}

// Answers null for a key that isn't one of the rows. A known row is filled on first use and then
// reused until dropRowsOf or a rebuild drops it.
const TimelineRowModel::Boundaries *TimelineRowModel::rowBoundaries(quint64 key)
{
    const auto found = m_rowCache.find(key);
    if (found == m_rowCache.end())
        return nullptr;
    RowEntry &entry = found->second;
    if (!entry.cached) {
        if (m_timeline)
            m_timeline->rowBoundaries(key, entry.boundaries);
        else
            entry.boundaries.clear();
        entry.cached = true;
    }
    return &entry.boundaries;
}

const TimelineRowModel::Boundaries *TimelineRowModel::rowBoundariesAt(int index)
{
    const quint64 *key = rowKeyAt(index);
    return key ? rowBoundaries(*key) : nullptr;
}

// Answers the first target of the element. 0 stands for no timeline, no such element or no target.
quint64 TimelineRowModel::rowOfElement(quint32 elementId) const
{
    if (!m_timeline || !m_timeline->hasElement(elementId))
        return 0;
    const auto &targets = m_timeline->elementContent(elementId).targets;
    return targets.empty() ? 0 : targets.begin()->value;
}

namespace {

// Turns a missing timeline into an exception, so the getters below never dereference null.
const Timeline &rowModelTimeline(const Timeline *timeline)
{
    if (!timeline)
        throw std::runtime_error("element doesn't exist");
    return *timeline;
}

} // namespace

qint64 TimelineRowModel::elementStart(quint32 id) const
{
    return rowModelTimeline(timeline()).elementTimes(id).first;
}

qint64 TimelineRowModel::elementEnd(quint32 id) const
{
    return rowModelTimeline(timeline()).elementTimes(id).second;
}

qint64 TimelineRowModel::elementFade(quint32 id) const
{
    return rowModelTimeline(timeline()).elementFadeAndRelease(id).first;
}

qint64 TimelineRowModel::elementRelease(quint32 id) const
{
    return rowModelTimeline(timeline()).elementFadeAndRelease(id).second;
}

const TimelineEl &TimelineRowModel::elementContent(quint32 id) const
{
    return rowModelTimeline(timeline()).elementContent(id);
}

bitvector TimelineRowModel::allElementIds() const
{
    return m_timeline ? m_timeline->elementIds() : bitvector();
}

// The icon is made on first request and kept, even an empty one, until the element is removed, its
// content changes or another timeline is set.
QIcon TimelineRowModel::elementIcon(quint32 id)
{
    auto found = m_icons.find(id);
    if (found == m_icons.end())
        found = m_icons.emplace(id, elementIconFor(id)).first;
    return found->second;
}

QIcon TimelineRowModel::elementIconFor(quint32)
{
    return QIcon();
}

void TimelineRowModel::selectElements(const bitvector &) {}

// Without a timeline the length is 0, so every time becomes 0.
qint64 TimelineRowModel::clampToTimeline(qint64 time) const
{
    return std::clamp<qint64>(time, 0, timelineLength());
}

// The scale converts a time distance to pixels. The reach grows with the screen: at 192 dpi it is
// twice that at 96. A distance exactly at the reach isn't near.
bool TimelineRowModel::isNear(qint64 distance, double scale) const
{
    return double(std::llabs(distance)) * scale < NearPixels * m_logicalDpi / 96.0;
}

// Looks for the first boundary at or after the time and answers the element ending there. For
// element 7 from 100 to 200, both 150 and 200 give 7, while 100 gives whatever ends at 100, or -1.
qint32 TimelineRowModel::elementAt(quint64 row, qint64 time)
{
    const Boundaries *boundaries = rowBoundaries(row);
    if (!boundaries)
        return -1;
    // Keys are 32-bit, so the time is clamped before the cast; a larger value would otherwise wrap
    // to an unrelated time.
    const auto at = boundaries->lower_bound(qint32(std::clamp<qint64>(time, INT32_MIN, INT32_MAX)));
    return at == boundaries->end() ? -1 : at->second.second;
}

// Meant to be asked with an element's end. If another element starts exactly there, the answer is
// that same time, so no room is left; with nothing further in the row it is the timeline length.
qint64 TimelineRowModel::nextBoundary(quint64 row, qint64 time)
{
    const Boundaries *boundaries = rowBoundaries(row);
    if (!boundaries)
        return timelineLength();
    auto at = boundaries->lower_bound(qint32(std::clamp<qint64>(time, INT32_MIN, INT32_MAX)));
    if (at == boundaries->end())
        return timelineLength();
    if (at->first == time && at->second.first != -1)
        return time;
    ++at;
    return at == boundaries->end() ? timelineLength() : at->first;
}

// The counterpart for an element's start: the time itself if another element ends there, otherwise
// the boundary before it, or 0 if there is none.
qint64 TimelineRowModel::previousBoundary(quint64 row, qint64 time)
{
    const Boundaries *boundaries = rowBoundaries(row);
    if (!boundaries)
        return 0;
    const auto at = boundaries->lower_bound(qint32(std::clamp<qint64>(time, INT32_MIN, INT32_MAX)));
    if (at == boundaries->begin())
        return 0;
    if (at != boundaries->end() && at->first == time && at->second.second != -1)
        return time;
    return std::prev(at)->first;
}

qint64 TimelineRowModel::nearestSnapPoint(qint64 time, std::optional<qint64> excluded, bool skipLength)
{
    std::optional<qint64> best;
    auto consider = [&](qint64 candidate) {
        if (excluded && candidate == *excluded)
            return;
        // The strict comparison lets the first candidate win a tie: for time 150 between
        // boundaries 100 and 200, the answer is 100.
        if (!best || std::llabs(candidate - time) < std::llabs(*best - time))
            best = candidate;
    };
    // Each row offers only the boundaries on either side of the time, as those further away can't
    // be nearer. The start and, unless skipped, the length of the timeline stand in where a side
    // has none.
    for (const quint64 key : m_rows) {
        const Boundaries *boundaries = rowBoundaries(key);
        if (!boundaries || boundaries->empty()) {
            consider(0);
            if (!skipLength)
                consider(timelineLength());
            continue;
        }
        const auto upper = boundaries->lower_bound(qint32(std::clamp<qint64>(time, INT32_MIN, INT32_MAX)));
        consider(upper == boundaries->begin() ? 0 : std::prev(upper)->first);
        if (upper == boundaries->end()) {
            if (!skipLength)
                consider(timelineLength());
            continue;
        }
        if (excluded && upper->first == *excluded)
            continue;
        consider(upper->first);
    }
    return best.value_or(0);
}

std::optional<TimelineRowModel::HitResult> TimelineRowModel::hitTest(quint64 row, qint64 time, double scale)
{
    const Boundaries *boundaries = rowBoundaries(row);
    if (!boundaries || boundaries->empty())
        return std::nullopt;
    const auto b = boundaries->lower_bound(qint32(std::clamp<qint64>(time, INT32_MIN, INT32_MAX)));
    const bool hasB = b != boundaries->end();
    const bool hasA = b != boundaries->begin();
    const auto a = hasA ? std::prev(b) : boundaries->end();
    // a is the last boundary before the time and b the first at or after it. Before a gap, the
    // element ending at a is taken; after it, the one starting at b. Inside an element both sides
    // name the same id.
    const qint32 before = !hasA ? -1 : a->second.first != -1 ? a->second.first : a->second.second;
    const qint32 after = !hasB ? -1 : b->second.second != -1 ? b->second.second : b->second.first;
    if (before != -1 && before == after) {
        // The end is tested before the start, so an element too narrow to separate its edges is
        // grabbed by its end. The last number of a hit is 0 for the start, 1 for the body and 2
        // for the end.
        if (isNear(time - b->first, scale))
            return HitResult{before, b->first, 2};
        if (isNear(time - a->first, scale))
            return HitResult{before, a->first, 0};
        return HitResult{before, time, 1};
    }
    // In a gap the edges can still be hit from outside, the end of the element before it first.
    // Further away there is no hit.
    if (before != -1 && isNear(time - a->first, scale))
        return HitResult{before, a->first, 2};
    if (after != -1 && isNear(time - b->first, scale))
        return HitResult{after, b->first, 0};
    return std::nullopt;
}

// Touching doesn't count as occupied. For an element from 100 to 200, the spans 50 to 100 and 200
// to 300 are free. 120 to 150 has no boundary inside but is occupied, because the last boundary
// before it starts an element.
bool TimelineRowModel::isSpanOccupied(quint64 row, qint64 from, qint64 to)
{
    const Boundaries *boundaries = rowBoundaries(row);
    if (!boundaries || boundaries->empty())
        return false;
    const auto after = boundaries->upper_bound(qint32(std::clamp<qint64>(from, INT32_MIN, INT32_MAX)));
    const bool boundaryBetween = after != boundaries->end() && after->first < to;
    const bool lastStartsNone = after == boundaries->begin() || std::prev(after)->second.first == -1;
    const bool nextEndsNone = after == boundaries->end() || after->second.second == -1;
    return boundaryBetween || !lastStartsNone || !nextEndsNone;
}

void TimelineRowModel::setEditInProgress(bool inProgress)
{
    m_editInProgress = inProgress;
}

bitvector TimelineRowModel::dropRowsOf(const std::vector<quint32> &elements)
{
    bitvector bits(ElementBits);
    for (const quint32 id : elements) {
        if (id < ElementBits)
            bits.setBit(id, false);
        if (!m_timeline || !m_timeline->hasElement(id))
            continue;
        // An element can stand in several rows, so the boundaries of every target are dropped.
        // They are looked up in the timeline held now, which is why callers must choose whether to
        // re-read it before or after.
        for (const FixOrGroupKey &key : m_timeline->elementContent(id).targets) {
            const auto row = m_rowCache.find(key.value);
            if (row != m_rowCache.end() && row->second.cached) {
                row->second.cached = false;
                row->second.boundaries.clear();
            }
        }
    }
    return bits;
}

// The timeline is read again before the signal, so rows refilled by listeners get the new times.
void TimelineRowModel::elementsEdited(quint32 timelineId, const std::vector<quint32> &elements)
{
    readTimeline(timelineId);
    emit elementsChanged(dropRowsOf(elements));
}

void TimelineRowModel::startTimesChanged(quint32 timelineId, const std::vector<quint32> &elements)
{
    elementsEdited(timelineId, elements);
}

void TimelineRowModel::elementsMoved(quint32 timelineId, const std::vector<quint32> &elements, qint32)
{
    elementsEdited(timelineId, elements);
}

void TimelineRowModel::endTimesChanged(quint32 timelineId, const std::vector<quint32> &elements)
{
    elementsEdited(timelineId, elements);
}

void TimelineRowModel::fadeOrReleaseChanged(quint32 timelineId, const std::vector<quint32> &elements)
{
    elementsEdited(timelineId, elements);
}

// The new elements exist only in the re-read timeline, so reading comes first; dropRowsOf would
// otherwise skip them. They are announced before they are selected.
void TimelineRowModel::elementsInserted(quint32 timelineId, const std::vector<quint32> &elements, bool keepSelection)
{
    readTimeline(timelineId);
    const bitvector bits = dropRowsOf(elements);
    emit elementsAdded(bits);
    if (!keepSelection)
        selectElements(bits);
}

void TimelineRowModel::elementsRemoved(quint32 timelineId, const std::vector<quint32> &elements)
{
    // The timeline held now still has the removed elements and their rows.
    const bitvector bits = dropRowsOf(elements);
    readTimeline(timelineId);
    // Icons go before the signal, so a later element with the same id can't get the icon of the
    // removed one.
    for (const quint32 id : elements)
        m_icons.erase(id);
    emit elementsDeleted(bits);
}

void TimelineRowModel::contentsChanged(quint32 timelineId, const std::vector<quint32> &elements)
{
    elementsEdited(timelineId, elements);
    for (const quint32 id : elements)
        m_icons.erase(id);
}
