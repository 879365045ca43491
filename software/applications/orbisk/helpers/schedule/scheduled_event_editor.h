#pragma once

// What one editor of an event's time is editing: the event, the whole series
// or one occurrence, and the kind of tag set that generated it. Editors keep
// no copy of the event: every change is one command at once, and the page
// reloads them from the changed event.

#include "lx_objects/util/scheduling_event.h"
#include "scheduling/extent/extent.h"

#include "tarnix_core/archive/object_ptr.h"

#include <QDate>

#include <initializer_list>
#include <memory>
#include <optional>

class ArchiveCommand;
class LumekAppEngine;
class QLabel;
class QWidget;

class ScheduledEventEditor
{
public:
    static constexpr quint8 ORDINARY_EVENT = 255;
    static constexpr qint32 NO_OBJECT = -1;

    explicit ScheduledEventEditor(LumekAppEngine *engine) : appEngine(engine) {}

    // Reloads only when the event, the occurrence or the kind changed.
    virtual void setEvent(qint32 eventId, quint8 tagSetKind, const QDate &occurrenceDate);
    virtual void updateVisibility() {}
    virtual void reload(qint32 eventId) = 0;
    virtual void resetRememberedValues() {}

    // Empty when the event is gone.
    std::optional<Scheduling::Extent> currentExtent() const;
    // The tag the event activates, else -1.
    qint32 eventTag() const;

    qint32 eventId = NO_OBJECT;
    QDate occurrenceDate;
    quint8 tagSetKind = ORDINARY_EVENT;
    LumekAppEngine *appEngine;

protected:
    // Never deleted through the interface.
    ~ScheduledEventEditor() = default;

    Archive::ObjectPtr<Lumek::SchedulingEvent> storedEvent() const;
    bool activatesTag() const;
    // The tag set of the event's tag, else -1.
    qint32 tagSetOfEventTag() const;
    // The tag its tag set activates after the event's tag: the end of a
    // generated event is the start of that tag.
    qint32 nextTag() const;
    // Kinds that generate their events from their tag set's own settings;
    // any other value edits as an ordinary event.
    static bool isGeneratedKind(quint8 kind);
    // A page of an editor's stacked pages: the widgets in a column without
    // margins, with a closing stretch when asked.
    static QWidget *editorPage(QWidget *parent, std::initializer_list<QWidget *> widgets, bool stretch);
    // The error texts of the editors, in the palette's negative colour.
    static void paintNegative(QLabel *label);
    // Weekday number (0 Sunday) of the lowest day of a recurrence mask, 7
    // when the mask has none.
    static quint8 firstWeekdayNumber(quint8 mask);
    // A refused command is dropped.
    void push(std::unique_ptr<ArchiveCommand> command) const;
};
