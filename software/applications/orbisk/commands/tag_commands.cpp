/*
 * Checks and carries out the undoable edits of tags and tag sets. Where a command has a canExecute
 * here, it reads the latest objects without editing them and turns down what cannot be applied;
 * firstRedo then edits the archive inside a recording, which later undos and redos replay. Small
 * helpers find a tag by signed id, with a negative id standing for no tag. Scheduling values are
 * written first and the owning set's schedule is rebuilt after. ReorderTagCommand also keeps an
 * index found by canExecute for firstRedo, so the check has to run first.
 */
#include "orbisk/commands/tag_commands.h"

#include "orbisk/commands/operations/tag_operations.h"

#include "lx_gui/operations/binding_cleanup.h"
#include "lx_gui/operations/schedule_builder.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/edit_check.h"

#include <algorithm>
#include <map>

namespace {

// Size of the bitvector of deleted tags, which is indexed by tag id.
constexpr quint32 tagCommandsTagBits = 200;

// Finds the owner at the time of the call, so the tag must still belong to its set. Deletion can't
// use this after the fact and rebuilds from owners it collected beforehand.
void tagCommandsRebuildSetOf(qint32 tagId)
{
    ScheduleBuilder(0).rebuildTagSet(UsageTracker::tagSetOfTag(quint32(tagId), 0));
}

template <class T> Archive::ObjectPtr<T> tagCommandsTag(qint32 tagId)
{
    // Tested before the cast to ObjectId, which would turn a negative id into a large unsigned
    // one.
    if (tagId < 0)
        return Archive::ObjectPtr<T>();
    return Archive::ObjectPtr<T>(Archive::getLatestObject(Tag::ARRAY_ID, Archive::ObjectId(tagId), 0));
}

template <class T> Archive::ObjectPtr<T> tagCommandsEditTag(qint32 tagId)
{
    if (tagId < 0)
        return Archive::ObjectPtr<T>();
    // Looks the tag up before asking for an editable copy, so an id without a usable tag gives an
    // empty pointer and no edit is begun. Callers test the result before writing.
    if (!tagCommandsTag<T>(tagId))
        return Archive::ObjectPtr<T>();
    return Archive::ObjectPtr<T>(Archive::editObject(Tag::ARRAY_ID, Archive::ObjectId(tagId), 0));
}

// Per owner set, the command's tags in it (ascending).
std::map<Archive::ObjectId, std::vector<Archive::ObjectId>> tagCommandsByOwner(const bitvector &tags)
{
    std::map<Archive::ObjectId, std::vector<Archive::ObjectId>> owners;
    for (auto id = tags.find_first(); id != bitvector::npos; id = tags.find_next(id)) {
        // Ids without a tag are dropped, so a selection of nothing but stale ids gives an empty
        // map. With tags 3 and 5 in set 1 and tag 9 in set 2, the result is 1: (3, 5) and 2: (9).
        if (!tagCommandsTag<Tag>(qint32(id)))
            continue;
        owners[UsageTracker::tagSetOfTag(Archive::ObjectId(id), 0)].push_back(Archive::ObjectId(id));
    }
    return owners;
}

// Days count from 1 but months from 0: day 29 with month 1 passes, day 30 with month 1 and day 31
// with month 3 fail. The month is tested first because it indexes the table.
bool tagCommandsValidDate(qint32 day, quint8 monthIndex)
{
    static constexpr int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return monthIndex < 12 && day >= 1 && day <= lengths[monthIndex];
}

} // namespace

// --- Delete

DeleteTagsCommand::DeleteTagsCommand(LumekAppEngine *engine, const bitvector &tagIds)
    : LumekUndoCommand(tr("Delete Tags"), engine), m_tags(tagIds)
{}

bool DeleteTagsCommand::canExecute()
{
    const auto owners = tagCommandsByOwner(m_tags);
    if (owners.empty())
        return false;
    // Each set that loses tags is checked, not only the first tag's.
    for (const auto &owner : owners) {
        const auto set = Archive::getLatestObject<TagSet>(owner.first, 0);
        // The counts are widened to signed 64 bits so that the difference can't wrap below zero. A
        // set of five tags may lose three, leaving two, but not four.
        if (!set || qint64(set->tagIds.size()) - qint64(owner.second.size()) <= 1 || !Archive::canEditObject(*set))
            return false;
    }
    return true;
}

// Groups the tags by owner before any is deleted, because both the search for lost defaults and
// the final rebuild need to know which set a tag came from.
void DeleteTagsCommand::firstRedo()
{
    const auto owners = tagCommandsByOwner(m_tags);
    std::vector<Archive::ObjectId> defaultsLost;
    for (const auto &owner : owners) {
        const auto set = Archive::getObject<TagSet>(owner.first, 0);
        const qint32 current = set ? set->getDefaultTag() : -1;
        // Notes the sets whose current default is among the tags to go. This has to happen before
        // the deletes, after which the default is already a different tag.
        if (current >= 0 && std::find(owner.second.begin(), owner.second.end(), quint32(current)) != owner.second.end())
            defaultsLost.push_back(owner.first);
    }
    // One bitvector for all the sets lets the bindings be cleaned in a single pass. It is filled
    // from the grouped tags, so stale ids in m_tags stay out.
    bitvector deleted(tagCommandsTagBits);
    for (const auto &owner : owners) {
        for (const Archive::ObjectId tag : owner.second)
            deleted.setBit(tag, true);
    }
    for (auto id = deleted.find_first(); id != bitvector::npos; id = deleted.find_next(id))
        LumekOperations::deleteTag(Archive::ObjectId(id));
    VastelOperations::removeTagReferencesFromBindings(deleted);
    for (const Archive::ObjectId setId : defaultsLost) {
        const auto set = Archive::getLatestObject<TagSet>(setId, 0);
        // Read again after the deletes, so this is the tag that has moved up to be the default.
        // Its events are removed, as they are when a reorder makes a tag the default.
        const qint32 next = set ? set->getDefaultTag() : -1;
        if (next >= 0)
            LumekOperations::deleteEventsOfTag(quint32(next));
    }
    // Comes last so that the schedules are built from the remaining tags and events.
    for (const auto &owner : owners)
        ScheduleBuilder(0).rebuildTagSet(owner.first);
}

void DeleteTagsCommand::doRedo()
{
    recordOrReplay(m_undo, [this] { firstRedo(); });
}

void DeleteTagsCommand::doUndo()
{
    // The same call as in doRedo: the first run has filled m_undo by now, so the record is
    // replayed and firstRedo isn't run again.
    recordOrReplay(m_undo, [this] { firstRedo(); });
}

DeleteTagSetCommand::DeleteTagSetCommand(LumekAppEngine *engine, const bitvector &tagSetIds)
    : LumekUndoCommand(tr("Delete Tags"), engine), m_sets(tagSetIds)
{}

void DeleteTagSetCommand::doRedo()
{
    // The lambda runs on the first redo; doUndo comes through here as well and gets the replay.
    recordOrReplay(m_undo, [this] {
        for (auto id = m_sets.find_first(); id != bitvector::npos; id = m_sets.find_next(id))
            LumekOperations::deleteTagSet(Archive::ObjectId(id));
    });
}

void DeleteTagSetCommand::doUndo()
{
    doRedo();
}

// --- Enable and reorder

SetTagSetEnabledCommand::SetTagSetEnabledCommand(qint32 tagSetId, bool enabled)
    : RecordedArchiveCommand(enabled ? tr("Enable Tags") : tr("Disable Tags")), m_sets(20), m_enabled(enabled)
{
    // A negative id leaves the bitvector empty, which canExecute then refuses.
    if (tagSetId >= 0)
        m_sets.setBit(quint32(tagSetId), true);
}

bool SetTagSetEnabledCommand::canExecute()
{
    // One editable set is enough to go ahead; firstRedo goes through the whole bitvector.
    for (auto id = m_sets.find_first(); id != bitvector::npos; id = m_sets.find_next(id)) {
        if (Archive::canEditObject<TagSet>(Archive::ObjectId(id), 0))
            return true;
    }
    return false;
}

void SetTagSetEnabledCommand::firstRedo()
{
    for (auto id = m_sets.find_first(); id != bitvector::npos; id = m_sets.find_next(id))
        LumekOperations::setTagSetEnabled(Archive::ObjectId(id), m_enabled);
}

ReorderTagCommand::ReorderTagCommand(qint32 tagId, qint32 newIndex)
    : RecordedArchiveCommand(tr("Reorder Tag")), m_tag(tagId), m_newIndex(newIndex)
{}

bool ReorderTagCommand::canExecute()
{
    if (m_tag < 0)
        return false;
    const auto set = Archive::getLatestObject<TagSet>(UsageTracker::tagSetOfTag(quint32(m_tag), 0), 0);
    if (!set || !Archive::canEditObject(*set))
        return false;
    const auto found = std::find(set->tagIds.begin(), set->tagIds.end(), quint32(m_tag));
    // Stored for firstRedo, which moves the tag from this index. Without this check having run it
    // would still be -1.
    m_oldIndex = qint32(found - set->tagIds.begin());
    return m_oldIndex != m_newIndex && m_newIndex >= 0 && m_newIndex <= qint32(set->tagIds.size());
}

void ReorderTagCommand::firstRedo()
{
    LumekOperations::moveTag(UsageTracker::tagSetOfTag(quint32(m_tag), 0), m_oldIndex, m_newIndex);
    // Index 0 is the default's place, so the events of the tag that arrives there are dropped.
    if (m_newIndex == 0)
        LumekOperations::deleteEventsOfTag(quint32(m_tag));
}

// --- Update time

SetTagSetUpdateTimeCommand::SetTagSetUpdateTimeCommand(qint32 tagSetId, const QTime &time)
    : RecordedArchiveCommand(tr("Set tag set update time")), m_set(tagSetId), m_time(time)
{}

bool SetTagSetUpdateTimeCommand::canExecute()
{
    const auto set = m_set >= 0 ? Archive::getLatestObject<TagSet>(Archive::ObjectId(m_set), 0)
                                : Archive::ObjectPtr<TagSet>();
    // A missing set gets 0xFF, which matches neither kind below, so the one comparison covers both
    // a bad id and a set without an update time.
    m_kind = set ? quint8(set->getType()) : quint8(0xFF);
    return m_kind == TagSet::TypeOfDay || m_kind == TagSet::Season;
}

int SetTagSetUpdateTimeCommand::id() const
{
    return commandIdOf<SetTagSetUpdateTimeCommand>();
}

bool SetTagSetUpdateTimeCommand::mergeWithNewer(const QUndoCommand *other)
{
    // Answers whether two steps may become one and copies no value. The cast gives null for
    // another command type, which refuses the merge.
    const auto *newer = dynamic_cast<const SetTagSetUpdateTimeCommand *>(other);
    return newer && newer->m_set == m_set;
}

void SetTagSetUpdateTimeCommand::firstRedo()
{
    const Archive::ObjectId id = Archive::ObjectId(m_set);
    const Archive::ObjectPtr<Archive::ObjectBase> edited = Archive::editObject(TagSet::ARRAY_ID, id, 0);
    // The real type of the edited set picks the builder. The time is stored first because the
    // builder is handed this same edited object.
    if (auto *days = dynamic_cast<TypeOfDayTagSet *>(edited.get())) {
        days->updateTime = m_time;
        ScheduleBuilder(0).buildTypeOfDay(*days);
    } else if (auto *seasons = dynamic_cast<SeasonTagSet *>(edited.get())) {
        seasons->updateTime = m_time;
        ScheduleBuilder(0).buildSeason(*seasons);
    }
}

// --- Dates and days

SetAnnualEventTagDateCommand::SetAnnualEventTagDateCommand(qint32 tagId, qint32 day, quint8 monthIndex)
    : RecordedArchiveCommand(tr("Set annual event")), m_tag(tagId), m_day(day), m_month(monthIndex)
{}

bool SetAnnualEventTagDateCommand::canExecute()
{
    if (!tagCommandsValidDate(m_day, m_month))
        return false;
    const auto tag = tagCommandsTag<AnnualEventTag>(m_tag);
    // The narrowing of the day loses nothing here, since the date check above has already kept it
    // within 1 to 31.
    return tag && (tag->day != quint8(m_day) || tag->getMonthIndex() != int(m_month));
}

int SetAnnualEventTagDateCommand::id() const
{
    return commandIdOf<SetAnnualEventTagDateCommand>();
}

bool SetAnnualEventTagDateCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const SetAnnualEventTagDateCommand *>(other);
    // Merges when exactly one of day and month differs, as when one field is being stepped. From
    // day 5, month 3, a change to day 6, month 3 merges; day 6, month 4 stays a step of its own,
    // and so does an identical date.
    return newer && newer->m_tag == m_tag && ((newer->m_day != m_day) != (newer->m_month != m_month));
}

void SetAnnualEventTagDateCommand::firstRedo()
{
    if (const auto tag = tagCommandsEditTag<AnnualEventTag>(m_tag)) {
        tag->day = quint8(m_day);
        tag->setMonthIndex(m_month);
    }
    tagCommandsRebuildSetOf(m_tag);
}

SetDayInDayOfWeekTagCommand::SetDayInDayOfWeekTagCommand(quint8 day, qint32 tagId, bool on)
    : RecordedArchiveCommand(tr("Set day")), m_day(day), m_tag(tagId), m_on(on)
{}

bool SetDayInDayOfWeekTagCommand::canExecute()
{
    const auto tag = tagCommandsTag<DaysOfWeekTag>(m_tag);
    // Days run from 0 to 6. Setting a day to the state it already has is refused.
    return tag && m_day <= 6 && tag->hasDay(m_day) != m_on;
}

void SetDayInDayOfWeekTagCommand::firstRedo()
{
    // The holder is read before any edit, since the branches below depend on who had the day at
    // the start.
    const Archive::ObjectId owner = UsageTracker::dayOfWeekTag(m_day, 0);
    if (const auto tag = tagCommandsEditTag<DaysOfWeekTag>(m_tag))
        tag->setDay(m_day, m_on);
    Archive::ObjectId newOwner;
    // If the tag held the day itself, switching it off leaves the day with no holder.
    if (owner == Archive::ObjectId(m_tag)) {
        newOwner = m_on ? Archive::ObjectId(m_tag) : Archive::INVALID_OBJECT;
    } else {
        // Another tag is the holder and gets the opposite state. If tag B has day 2 and it is
        // switched on for A, then A gains it, B loses it and the tracker names A. When switching
        // off, B stays the holder.
        if (const auto previous = tagCommandsEditTag<DaysOfWeekTag>(qint32(owner)))
            previous->setDay(m_day, !m_on);
        newOwner = m_on ? Archive::ObjectId(m_tag) : owner;
    }
    UsageTracker::setDayOfWeekTag(newOwner, m_day, 0);
    tagCommandsRebuildSetOf(m_tag);
}

// --- Times

SetTagActualTimeCommand::SetTagActualTimeCommand(qint32 tagId, const QTime &time)
    : RecordedArchiveCommand(tr("Set actual time of tag")), m_tag(tagId), m_time(time)
{}

bool SetTagActualTimeCommand::canExecute()
{
    // An invalid time changes nothing.
    const auto tag = tagCommandsTag<AstroOrActualTimeTag>(m_tag);
    // Compares hours and minutes alone, so 07:30:45 counts as no change for a tag at 07:30.
    return tag && m_time.isValid() && tag->getActualTime() != QTime(m_time.hour(), m_time.minute());
}

void SetTagActualTimeCommand::firstRedo()
{
    if (const auto tag = tagCommandsEditTag<AstroOrActualTimeTag>(m_tag))
        tag->setActualTime(m_time);
    tagCommandsRebuildSetOf(m_tag);
}

SetTagAstroOffsetCommand::SetTagAstroOffsetCommand(qint32 tagId, qint32 offsetMinutes)
    : RecordedArchiveCommand(tr("Set astronomical offset")), m_tag(tagId), m_offset(offsetMinutes)
{}

bool SetTagAstroOffsetCommand::canExecute()
{
    const auto tag = tagCommandsTag<AstroOrActualTimeTag>(m_tag);
    // The tag must already follow an astronomical event, and the offset must lie within -60 to 60,
    // both ends included.
    return tag && tag->isAstronomical() && tag->getAstroOffset() != m_offset && m_offset >= -MAX_OFFSET &&
           m_offset <= MAX_OFFSET;
}

int SetTagAstroOffsetCommand::id() const
{
    return commandIdOf<SetTagAstroOffsetCommand>();
}

bool SetTagAstroOffsetCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const SetTagAstroOffsetCommand *>(other);
    return newer && newer->m_tag == m_tag;
}

void SetTagAstroOffsetCommand::firstRedo()
{
    if (const auto tag = tagCommandsEditTag<AstroOrActualTimeTag>(m_tag))
        tag->setAstroOffset(m_offset);
    tagCommandsRebuildSetOf(m_tag);
}

quint8 SetTagAstroTimeCommand::tagKindOf(Scheduling::AstroType type)
{
    switch (type) {
    case Scheduling::AstroType::NauticalDawn:
        return AstroOrActualTimeTag::NauticalDawn;
    case Scheduling::AstroType::CivilDawn:
        return AstroOrActualTimeTag::CivilDawn;
    case Scheduling::AstroType::Sunrise:
        return AstroOrActualTimeTag::Sunrise;
    case Scheduling::AstroType::Sunset:
        return AstroOrActualTimeTag::Sunset;
    case Scheduling::AstroType::CivilDusk:
        return AstroOrActualTimeTag::CivilDusk;
    case Scheduling::AstroType::NauticalDusk:
        return AstroOrActualTimeTag::NauticalDusk;
    default:
        // Types without a counterpart above become a fixed time.
        return AstroOrActualTimeTag::FixedTime;
    }
}

SetTagAstroTimeCommand::SetTagAstroTimeCommand(qint32 tagId, const Scheduling::AstroTime &time)
    : RecordedArchiveCommand(tr("Set astronomical time")), m_tag(tagId), m_kind(tagKindOf(time.kind)),
      m_offset(qint32(time.offset / 60))
{}

bool SetTagAstroTimeCommand::canExecute()
{
    const auto tag = tagCommandsTag<AstroOrActualTimeTag>(m_tag);
    // A difference in either value is enough.
    return tag && (tag->astroType() != m_kind || tag->getAstroOffset() != m_offset);
}

int SetTagAstroTimeCommand::id() const
{
    return commandIdOf<SetTagAstroTimeCommand>();
}

bool SetTagAstroTimeCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const SetTagAstroTimeCommand *>(other);
    return newer && newer->m_tag == m_tag;
}

void SetTagAstroTimeCommand::firstRedo()
{
    // Kind and offset go into one edit, so the schedule is rebuilt once for the pair.
    if (const auto tag = tagCommandsEditTag<AstroOrActualTimeTag>(m_tag)) {
        tag->setAstroType(m_kind);
        tag->setAstroOffset(m_offset);
    }
    tagCommandsRebuildSetOf(m_tag);
}

SetTagAstronomicalEventCommand::SetTagAstronomicalEventCommand(qint32 tagId, quint8 kind)
    : RecordedArchiveCommand(tr("Set astronomical time")), m_tag(tagId), m_kind(kind)
{}

bool SetTagAstronomicalEventCommand::canExecute()
{
    const auto tag = tagCommandsTag<AstroOrActualTimeTag>(m_tag);
    return tag && tag->astroType() != m_kind;
}

void SetTagAstronomicalEventCommand::firstRedo()
{
    // Sets the kind and leaves the tag's offset to the other commands.
    if (const auto tag = tagCommandsEditTag<AstroOrActualTimeTag>(m_tag))
        tag->setAstroType(m_kind);
    tagCommandsRebuildSetOf(m_tag);
}

// --- Numbers

SetTagUserNumberCommand::SetTagUserNumberCommand(qint32 tagId, quint32 number)
    : RenumberObjectsCommand<Tag>(
          tr("Set Tag Number"), {{Archive::ObjectId(tagId), number}},
          [](const Tag &tag) { return tag.id.number(); }, [](Tag &tag, quint32 to) { tag.id.setNumber(to); })
{}

bool SetTagUserNumberCommand::canExecute()
{
    // The base's own checks come first; the loop then adds the test against the numbers taken in
    // the tag's set.
    if (!RenumberObjectsCommand<Tag>::canExecute())
        return false;
    for (const Entry &entry : entries()) {
        const auto tag = Archive::getLatestObject<Tag>(entry.id, 0);
        // A tag's own number is not taken from it.
        if (!tag || tag->id.number() == entry.number)
            continue;
        const Archive::ObjectId set = UsageTracker::tagSetOfTag(entry.id, 0);
        if (!UsageTracker::isUserNumberFree(Tag::ARRAY_ID, entry.number, set, 0))
            return false;
    }
    return true;
}

// Keeps the tracker in step with the tag: going from 4 to 7 frees 4 and claims 7. Both calls name
// the owning set, so the same number in another set is untouched.
void SetTagUserNumberCommand::renumbered(Tag &tag, quint32 from, quint32 to)
{
    const Archive::ObjectId set = UsageTracker::tagSetOfTag(tag.objectId(), 0);
    UsageTracker::releaseUserNumber(Tag::ARRAY_ID, from, set, 0);
    UsageTracker::claimUserNumber(Tag::ARRAY_ID, to, false, set, 0);
}
