/*
 * Streams and edits tag sets and the opening periods some of them hold. Kinds with fields of their
 * own call readBody or writeBody first and handle those fields after it, so the common part has
 * the same layout for each kind. Tags are an ordered list of ids whose first entry serves as the
 * default tag, which means that inserting, moving or removing a tag can change the default.
 * Opening periods are looked up by the id of their schedule event, and the first match wins.
 */
#include "lx_objects/tag_set.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>

namespace {

using ModelStreams::VECTOR_TAG;
// Streams older than this hold the fade time in whole seconds.
constexpr quint16 FADE_IN_HUNDREDTHS_VERSION = 434;
constexpr quint16 LAST_VERSION_WITHOUT_COLOUR = 360;
// Weekly periods: no more than there are minutes in a week.
constexpr quint32 MAX_OPEN_PERIODS = 7 * 24 * 60;
constexpr qint64 DAY_SECS = 86400;

} // namespace

qint64 OpenPeriod::lengthSecs() const
{
    // Adding 7 keeps the remainder from going negative: from day 6 to day 0 is (0 - 6 + 7) % 7 = 1
    // day.
    int days = (int(closeDay) - int(openDay) + 7) % 7;
    // May be negative, which the day count makes up for: day 1 at 22:00 to day 2 at 02:00 is 86400
    // - 72000 = 14400 seconds, or 4 hours.
    const qint64 within = openTime.secsTo(closeTime);
    // Closing on the opening day at or before the opening time means running round the week: 08:00
    // to 08:00 is seven full days, not zero.
    if (closeDay == openDay && within <= 0)
        days = 7;
    return days * DAY_SECS + within;
}

void OpenPeriod::moveStart(quint8 day, const QTime &time)
{
    // Carried as a whole length, so that a period that closes after midnight
    // keeps its length when its opening moves.
    const qint64 length = lengthSecs();
    // The length was computed from the old fields, so they may be overwritten only from here on.
    openDay = day;
    openTime = time;
    closeTime = time.addSecs(int(length % DAY_SECS));
    // Days from 7 up lie outside the weekly cycle, so the modulo below must not touch them; the
    // period opens and closes under the same day value.
    if (day >= 7) {
        closeDay = day;
        return;
    }
    // addSecs wraps at midnight, which shows as a closing time before the opening time and costs
    // one more day. A 4-hour period moved to day 6 at 23:00 closes at 03:00 on day (6 + 1) % 7 =
    // 0.
    const qint64 days = length / DAY_SECS + (closeTime < openTime ? 1 : 0);
    closeDay = quint8((day + days) % 7);
}

TagSet::TagSet(quint32 fade, quint8 recall, quint32 timeoutSecs, bool manualOverrides, bool scheduleEdits)
    : timeout(timeoutSecs), fadeTime(fade), sceneRecallType(recall), allowManualOverrides(manualOverrides),
      allowScheduleEdits(scheduleEdits)
{
}

void TagSet::readBody(InStream &in)
{
    id.readTagged(in);
    in >> enabled >> timeout >> fadeTime;
    // A stored 5 from version 433 becomes 500 hundredths.
    if (in.version() < FADE_IN_HUNDREDTHS_VERSION)
        fadeTime *= 100;
    in >> sceneRecallType;
    // Version 360 and older hold no colour, so one left from before must not remain.
    colour = 0;
    if (in.version() > LAST_VERSION_WITHOUT_COLOUR)
        in >> colour;
    in >> allowManualOverrides >> allowScheduleEdits;
    tagIds.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "tags of a tag set");
    tagIds.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        tagIds.push_back(readStreamValue<quint32>(in));
    in.endTag(VECTOR_TAG);
}

void TagSet::writeBody(OutStream &out) const
{
    id.writeTagged(out);
    out << enabled << timeout << fadeTime << sceneRecallType << colour << allowManualOverrides
        << allowScheduleEdits;
    out.beginTag(VECTOR_TAG, false);
    out << quint32(tagIds.size());
    for (quint32 tagId : tagIds)
        out << tagId;
    out.endTag(VECTOR_TAG);
}

void TagSet::read(InStream &in)
{
    readBody(in);
}

void TagSet::write(OutStream &out) const
{
    writeBody(out);
}

// An index outside the list appends, so -1 means the end. Index 0 makes the tag the first one, and
// with that the default. Duplicates are not refused.
void TagSet::insertTag(qint32 tagId, qint32 index)
{
    if (index < 0 || size_t(index) >= tagIds.size())
        tagIds.push_back(quint32(tagId));
    else
        tagIds.insert(tagIds.begin() + index, quint32(tagId));
}

qint32 TagSet::removeTag(qint32 tagId)
{
    const auto it = std::find(tagIds.begin(), tagIds.end(), quint32(tagId));
    if (it == tagIds.end())
        return -1;
    // insertTag takes this index to put the tag back. For a removed last tag it equals the new
    // size, so the tag is appended again.
    const qint32 index = qint32(it - tagIds.begin());
    tagIds.erase(it);
    return index;
}

// The target is a gap between tags, counted before the move, so from and from + 1 both mean the
// tag's present place. In A B C D, moving 0 to 3 gives B C A D and returns {2, 3}.
std::pair<qint32, qint32> TagSet::moveTag(qint32 from, qint32 to)
{
    const qint32 size = qint32(tagIds.size());
    if (from < 0 || from >= size || to < 0 || to > size || to == from || to == from + 1)
        return {from, from + 1};
    const quint32 moved = tagIds[size_t(from)];
    tagIds.erase(tagIds.begin() + from);
    // Taking the tag out shifts the gaps behind it down by one.
    const qint32 target = to > from ? to - 1 : to;
    tagIds.insert(tagIds.begin() + target, moved);
    return {target, target + 1};
}

qint32 TagSet::getTagAt(quint32 index) const
{
    return index < tagIds.size() ? qint32(tagIds[index]) : -1;
}

qint32 TagSet::getDefaultTag() const
{
    // The virtual call lets a kind without a default tag answer -1 even when it has tags.
    return hasDefaultTag() && !tagIds.empty() ? qint32(tagIds.front()) : -1;
}

void OccupancyTagSet::read(InStream &in)
{
    readBody(in);
    in >> blinkWarning;
}

void OccupancyTagSet::write(OutStream &out) const
{
    writeBody(out);
    out << blinkWarning;
}

void TypeOfDayTagSet::read(InStream &in)
{
    readBody(in);
    in >> updateTime;
}

void TypeOfDayTagSet::write(OutStream &out) const
{
    writeBody(out);
    out << updateTime;
}

void SeasonTagSet::read(InStream &in)
{
    readBody(in);
    in >> updateTime;
}

void SeasonTagSet::write(OutStream &out) const
{
    writeBody(out);
    out << updateTime;
}

void EmergencyTagSet::read(InStream &in)
{
    readBody(in);
    in >> exitFadeTime;
}

void EmergencyTagSet::write(OutStream &out) const
{
    writeBody(out);
    out << exitFadeTime;
}

void CustomTagSet::read(InStream &in)
{
    readBody(in);
    in >> description;
}

void CustomTagSet::write(OutStream &out) const
{
    writeBody(out);
    out << description;
}

void HardwareInputTagSet::read(InStream &in)
{
    readBody(in);
    // This word is dropped, but it has to be read so that the stream stands behind the record.
    readStreamValue<quint32>(in);
}

void OpeningTimesTagSet::read(InStream &in)
{
    readBody(in);
    openPeriods.clear();
    in.beginTag(VECTOR_TAG);
    // More than 10080 periods raise an exception before memory is reserved; the old periods are
    // already gone by then.
    const quint32 count = StreamCount::read(in, "open periods", MAX_OPEN_PERIODS);
    openPeriods.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        OpenPeriod period;
        in.beginTag(OpenPeriod::TYPE_CODE);
        in >> period.openDay >> period.openTime >> period.closeDay >> period.closeTime >> period.scheduledEventId;
        in.endTag(OpenPeriod::TYPE_CODE);
        openPeriods.push_back(period);
    }
    in.endTag(VECTOR_TAG);
}

void OpeningTimesTagSet::write(OutStream &out) const
{
    writeBody(out);
    // The flag is true here, unlike for the lists of plain ids, and this list holds a nested tag
    // for each period.
    out.beginTag(VECTOR_TAG, true);
    out << quint32(openPeriods.size());
    for (const OpenPeriod &period : openPeriods) {
        out.beginTag(OpenPeriod::TYPE_CODE, false);
        out << period.openDay << period.openTime << period.closeDay << period.closeTime << period.scheduledEventId;
        out.endTag(OpenPeriod::TYPE_CODE);
    }
    out.endTag(VECTOR_TAG);
}

void OpeningTimesTagSet::addOpenPeriod(quint8 openDay, const QTime &openTime, quint8 closeDay,
                                       const QTime &closeTime)
{
    // The event id keeps its default until a caller sets it. Order and overlap with other periods
    // are not checked.
    OpenPeriod period;
    period.openDay = openDay;
    period.openTime = openTime;
    period.closeDay = closeDay;
    period.closeTime = closeTime;
    openPeriods.push_back(period);
}

std::optional<OpenPeriod> OpeningTimesTagSet::findOpenPeriod(quint32 eventId) const
{
    for (const OpenPeriod &period : openPeriods) {
        if (period.scheduledEventId == eventId)
            return period;
    }
    return std::nullopt;
}

// The pointer leads into the vector, so adding or removing periods, or reading the set again, can
// leave it dangling.
OpenPeriod *OpeningTimesTagSet::findTagEntry(quint32 eventId)
{
    for (OpenPeriod &period : openPeriods) {
        if (period.scheduledEventId == eventId)
            return &period;
    }
    return nullptr;
}

void OpeningTimesTagSet::removeOpenPeriod(quint32 eventId)
{
    const auto it = std::find_if(openPeriods.begin(), openPeriods.end(),
                                 [eventId](const OpenPeriod &p) { return p.scheduledEventId == eventId; });
    // Erasing end() would be undefined, so an unknown id must stop here.
    if (it != openPeriods.end())
        openPeriods.erase(it);
}
