/*
 * Decides which scheduled events are shown and which of their instances are valid, using two bit
 * filters indexed by tag set id and by space id. The filters are loaded from the stored view state
 * or changed through the setters, and a setter that changes nothing skips the recalculation. The
 * overrides below supply the decisions: acceptEvent() tests an event's target against the filters,
 * and instanceCreated() marks each tag instance by the state of its tag set.
 */
#include "orbisk/models/schedule_tag_set_model.h"

#include "orbisk/appengine/array_changes.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/scene.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/typed_access.h"

#include <QDate>

namespace {

constexpr Archive::ArrayId VIEW_STATE_ARRAY = 35;

} // namespace

ScheduleTagSetModel::ScheduleTagSetModel(AstronomicalEventCalculator &calculator, QObject *parent)
    : LumekSchedulingModel(calculator, parent)
{}

void ScheduleTagSetModel::reload()
{
    // The lookup can throw when it fails. The handle then stays empty and both filters are
    // cleared, which hides tag and scene events instead of keeping the filters of an earlier
    // state.
    Archive::ObjectPtr<ScheduleViewState> state;
    try {
        state = Archive::ObjectPtr<ScheduleViewState>(
            Archive::getObject(VIEW_STATE_ARRAY, ScheduleViewState::OBJECT_ID, 0));
    } catch (const Archive::archive_exception &) {
    }
    m_tagSetFilter = state ? state->visibleTagSets : bitvector();
    m_spaceFilter = state ? state->visibleSpaces : bitvector();
    const QDate today = QDate::currentDate();
    // The window must be set before the recalculation, which would otherwise run on the old dates.
    setDates(today, today);
    recalculate();
}

bool ScheduleTagSetModel::assign(bitvector &filter, const bitvector &value)
{
    // A different length counts as a change even when the same bits are set.
    if (filter.size() == value.size() && filter == value)
        return false;
    filter = value;
    return true;
}

void ScheduleTagSetModel::onViewStateChanged(const ScheduleViewState &state)
{
    // Both filters are assigned before the test: joining the two calls with || would skip the
    // spaces whenever the tag sets had changed. One recalculation then covers both.
    const bool tagSets = assign(m_tagSetFilter, state.visibleTagSets);
    const bool spaces = assign(m_spaceFilter, state.visibleSpaces);
    if (tagSets || spaces)
        recalculate();
}

void ScheduleTagSetModel::onTagSetsChanged(const ArrayChanges<TagSet> &changes)
{
    // An added or removed tag set always counts. A modified one counts only when its enabled flag,
    // timeout or default tag differs; other edits cost no recalculation.
    bool changed = !changes.added.empty() || !changes.removed.empty();
    for (const auto &[newer, older] : changes.modified)
        changed = changed || newer->enabled != older->enabled || newer->timeout != older->timeout ||
                  newer->getDefaultTag() != older->getDefaultTag();
    if (changed)
        recalculate();
}

void ScheduleTagSetModel::setTagSetFilter(const bitvector &filter)
{
    if (assign(m_tagSetFilter, filter))
        recalculate();
}

void ScheduleTagSetModel::setSpaceFilter(const bitvector &filter)
{
    if (assign(m_spaceFilter, filter))
        recalculate();
}

// Compares the bit before and after instead of relying on the result of the bit call. Hiding an id
// that is already hidden leaves the bit false both times, so that call's own result is returned
// and nothing is recalculated.
bool ScheduleTagSetModel::setShown(bitvector &filter, quint32 id, bool shown)
{
    const bool before = filter.testBit(id);
    const bool done = shown ? filter.setBit(id, true) : filter.clearBit(id);
    if (before == filter.testBit(id))
        return done;
    recalculate();
    return true;
}

bool ScheduleTagSetModel::setTagSetShown(quint32 tagSetId, bool shown)
{
    return setShown(m_tagSetFilter, tagSetId, shown);
}

bool ScheduleTagSetModel::setSpaceShown(quint32 spaceId, bool shown)
{
    return setShown(m_spaceFilter, spaceId, shown);
}

bool ScheduleTagSetModel::acceptEvent(const Scheduling::Event &event)
{
    const auto *scheduled = dynamic_cast<const Lumek::SchedulingEvent *>(&event);
    // An event of another type has no target to filter by and is let through.
    if (!scheduled)
        return true;
    if (scheduled->targetArray == Lumek::SchedulingEvent::TAG_ARRAY) {
        const Archive::ObjectId tagSetId = tagSetOfTag(scheduled->targetId);
        if (tagSetId == Archive::INVALID_OBJECT)
            return false;
        const Archive::ObjectPtr<TagSet> tagSet = Archive::findObject<TagSet>(tagSetId, 0);
        // The tag set must exist, be enabled and be chosen, and the tag must not be its default.
        // With default tag 5, an event for tag 5 is hidden while one for tag 6 of the same set can
        // show.
        return tagSet && tagSet->getDefaultTag() != qint32(scheduled->targetId) && tagSet->enabled &&
               m_tagSetFilter.testBit(tagSetId);
    }
    if (scheduled->targetArray == Lumek::SchedulingEvent::SCENE_ARRAY) {
        const Archive::ObjectPtr<Scene> scene = Archive::findObject<Scene>(scheduled->targetId, 0);
        // A scene follows the space it is located in; a scene that is not found is hidden.
        return scene && m_spaceFilter.testBit(scene->location.spaceId);
    }
    // Neither filter covers other kinds of target, so their events show.
    return true;
}

bool ScheduleTagSetModel::targetChanged(const Scheduling::Event &before, const Scheduling::Event &after)
{
    const auto *a = dynamic_cast<const Lumek::SchedulingEvent *>(&before);
    const auto *b = dynamic_cast<const Lumek::SchedulingEvent *>(&after);
    // Without two events that carry a target there is nothing to compare, which counts as
    // unchanged.
    if (!a || !b)
        return false;
    return a->targetArray != b->targetArray || a->targetId != b->targetId;
}

Archive::ObjectId ScheduleTagSetModel::tagSetOfTag(Archive::ObjectId tagId)
{
    return UsageTracker::tagSetOfTag(tagId, 0);
}

void ScheduleTagSetModel::instanceCreated(Scheduling::EventInstance &instance, const Lumek::SchedulingEvent &event)
{
    // Only tag events depend on a tag set; instances with another target are valid at once.
    if (event.targetArray != Lumek::SchedulingEvent::TAG_ARRAY) {
        instance.valid = true;
        return;
    }
    const Archive::ObjectId tagSetId = tagSetOfTag(event.targetId);
    const Archive::ObjectPtr<TagSet> tagSet =
        tagSetId == Archive::INVALID_OBJECT ? Archive::ObjectPtr<TagSet>() : Archive::findObject<TagSet>(tagSetId, 0);
    if (!tagSet) {
        instance.valid = false;
        return;
    }
    // An event generated from tag rules also needs a default tag in its set: generated and no
    // default gives !(true && true), so the instance is invalid whatever occurrencesValid() says.
    instance.valid = !(event.isGeneratedFromTagRules(0) && !tagSet->hasDefaultTag()) && tagSet->occurrencesValid();
}
