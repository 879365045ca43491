/*
 * Looks up the edited event in the archive on each query and derives from it what an editor needs:
 * the extent, the activated tag, that tag's set and the tag that follows. setEvent decides when a
 * derived editor refreshes, and tells it through the virtual hooks. The queries build on
 * storedEvent, so a missing event gives an empty result or NO_OBJECT, and edits leave through push
 * to the undo manager.
 */
#include "orbisk/helpers/schedule/scheduled_event_editor.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"

#include "lumek_style/lumek_style.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/operations/schedule_builder.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/archive_command.h"

#include <QLabel>
#include <QVBoxLayout>

void ScheduledEventEditor::setEvent(qint32 id, quint8 kind, const QDate &date)
{
    // Compared before the members are overwritten; afterwards the old id and date are gone.
    const bool changed = id != eventId || date != occurrenceDate;
    eventId = id;
    occurrenceDate = date;
    // A new kind reloads even for the same event and date. The members are stored before the hooks
    // run, so overrides already see the new state, and remembered values are dropped before reload
    // runs.
    if (kind != tagSetKind) {
        tagSetKind = kind;
        updateVisibility();
        resetRememberedValues();
        reload(id);
        return;
    }
    updateVisibility();
    if (changed) {
        resetRememberedValues();
        reload(id);
    }
}

Archive::ObjectPtr<Lumek::SchedulingEvent> ScheduledEventEditor::storedEvent() const
{
    // Tested while still signed: -1 stands for no event and must not be cast to an id.
    if (eventId < 0)
        return {};
    return Archive::findObject<Lumek::SchedulingEvent>(Archive::ObjectId(eventId), 0);
}

std::optional<Scheduling::Extent> ScheduledEventEditor::currentExtent() const
{
    const auto ev = storedEvent();
    if (!ev)
        return std::nullopt;
    // Without a valid date the whole series is being edited, so its own extent applies.
    if (!occurrenceDate.isValid())
        return ev->extent;
    return ev->extentOnDate(occurrenceDate);
}

bool ScheduledEventEditor::activatesTag() const
{
    const auto ev = storedEvent();
    return ev && ev->targetArray == Lumek::SchedulingEvent::TAG_ARRAY;
}

qint32 ScheduledEventEditor::eventTag() const
{
    const auto ev = storedEvent();
    if (!ev || ev->targetArray != Lumek::SchedulingEvent::TAG_ARRAY || ev->targetId == Archive::INVALID_OBJECT)
        return NO_OBJECT;
    return qint32(ev->targetId);
}

qint32 ScheduledEventEditor::tagSetOfEventTag() const
{
    const qint32 tag = eventTag();
    if (tag < 0)
        return NO_OBJECT;
    const Archive::ObjectId set = UsageTracker::tagSetOfTag(Archive::ObjectId(tag), 0);
    return set == Archive::INVALID_OBJECT ? NO_OBJECT : qint32(set);
}

qint32 ScheduledEventEditor::nextTag() const
{
    const qint32 tag = eventTag();
    const qint32 setId = tagSetOfEventTag();
    if (tag < 0 || setId < 0)
        return NO_OBJECT;
    const auto set = Archive::findObject<TagSet>(Archive::ObjectId(setId), 0);
    if (!set)
        return NO_OBJECT;
    const ScheduleBuilder builder(0);
    // Kinds outside these cases have no successor here and answer NO_OBJECT.
    switch (tagSetKind) {
    case TagSet::DayNight:
    case TagSet::TwentyFourHourRhythm:
        return builder.nextTimeTag(*set, tag);
    case TagSet::Season:
        return builder.nextSeasonTag(*set, tag);
    default:
        return NO_OBJECT;
    }
}

void ScheduledEventEditor::push(std::unique_ptr<ArchiveCommand> command) const
{
    // An event removed while it is shown takes no more edits.
    if (command && appEngine && storedEvent())
        appEngine->undoManager()->push(std::move(command));
}

void ScheduledEventEditor::paintNegative(QLabel *label)
{
    QPalette palette = label->palette();
    const QColor negative = LumekStyle::installedPalette().colour(LumekStyle::Negative);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, negative);
    label->setPalette(palette);
}

quint8 ScheduledEventEditor::firstWeekdayNumber(quint8 mask)
{
    // Bit 0 is Monday, so adding one modulo 7 puts Sunday at 0: mask 0x60 has bit 5 as its lowest
    // and returns 6, Saturday, while 0x40 returns (6 + 1) % 7 = 0. Bit 7 is ignored.
    for (int bit = 0; bit < 7; ++bit) {
        if (mask & (1u << bit))
            return quint8((bit + 1) % 7);
    }
    return 7;
}

bool ScheduledEventEditor::isGeneratedKind(quint8 kind)
{
    return kind == TagSet::DayNight || kind == TagSet::TwentyFourHourRhythm || kind == TagSet::TypeOfDay ||
           kind == TagSet::OpeningTimes || kind == TagSet::Season;
}

QWidget *ScheduledEventEditor::editorPage(QWidget *parent, std::initializer_list<QWidget *> widgets, bool stretch)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    if (stretch)
        layout->addStretch();
    return page;
}
