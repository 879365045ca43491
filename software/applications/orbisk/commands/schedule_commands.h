/*
 * Declares undoable edits that name their event by id rather than by pointer. Commands built on
 * ScheduleEventEditCommand supply firstRedo() and leave redo and undo to its run(), with an
 * EditUndoData kept between the runs. The exceptions and data object commands derive from
 * ArchiveCommand directly and undo by making the same toggle() or swap() call again. Callers get
 * property and deletion commands from the LumekOperations functions, which hand them over in a
 * unique_ptr the caller owns.
 */
#pragma once

// The edits of the project's scheduled events: moving and reshaping one
// occurrence, changing a property or the repetition of a series or of one
// occurrence, excluded dates, the data object, and the deletions that split
// a series. Occurrences are addressed by the date the series places them on.

#include "scheduling/event/event.h"
#include "scheduling/event/event_instance.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/tarnix_app/archive_command.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>

#include <memory>

class AddOrRemoveExceptionsCommand : public ArchiveCommand
{
public:
    // Takes several ranges in one command, so that excluding or restoring them is a single undo
    // step. With add true a redo inserts and an undo erases; with false it is the other way round.
    AddOrRemoveExceptionsCommand(Archive::ObjectId eventId, const QList<Scheduling::DateRange> &ranges, bool add);
    AddOrRemoveExceptionsCommand(Archive::ObjectId eventId, const Scheduling::DateRange &range, bool add);

    bool canExecute() override;
    bool adds() const { return m_add; }
    const QList<Scheduling::DateRange> &ranges() const { return m_ranges; }

protected:
    // Redo and undo make the same call, so toggle() has to tell its direction from m_add together
    // with whether the command is currently done or undone.
    void doRedo() override { toggle(); }
    void doUndo() override { toggle(); }

private:
    void toggle();

    Archive::ObjectId m_eventId;
    bool m_add;
    // The request as it was given, which ranges() hands out. It may be longer than the list below:
    // with three ranges requested and one of them already excluded, two are really inserted, and
    // undo must erase just those two.
    QList<Scheduling::DateRange> m_ranges;
    // What the last run really inserted or erased: a range that was there
    // already (or missing) is left to the edit that made it so.
    QList<Scheduling::DateRange> m_changed;
};

// The shared form of the record-and-replay commands of one event.
class ScheduleEventEditCommand : public ArchiveCommand
{
public:
    ScheduleEventEditCommand(Archive::ObjectId eventId, const QString &text);
    Archive::ObjectId eventId() const { return m_eventId; }

protected:
    void doRedo() override { run(); }
    void doUndo() override { run(); }
    // The edit itself. A subclass need not save old values here, because undo goes through run()
    // and m_undo.
    virtual void firstRedo() = 0;

    Archive::ObjectId m_eventId;

private:
    void run();

    // Has to live as long as the command, since undo and later redos depend on what the first run
    // left in it.
    Archive::EditUndoData m_undo;
};

// Keeps the event id, a date and the new start as values, so the EventInstance passed in need not
// outlive the constructor.
class MoveScheduledEventInstanceCommand : public ScheduleEventEditCommand
{
public:
    MoveScheduledEventInstanceCommand(const Scheduling::EventInstance &instance, const QDateTime &newStart);
    bool canExecute() override;

protected:
    void firstRedo() override;

private:
    // Stays the series' own date even after a move: an occurrence of 3 May that was moved to 5 May
    // is still found under 3 May.
    QDate m_occurrenceDate;
    QDateTime m_newStart;
};

// The new start is a full date and time, so it can fall on another day while m_occurrenceDate goes
// on naming the occurrence.
class SetEventInstanceStartCommand : public ScheduleEventEditCommand
{
public:
    SetEventInstanceStartCommand(const Scheduling::EventInstance &instance, const QDateTime &newStart);
    bool canExecute() override;

protected:
    void firstRedo() override;

private:
    QDate m_occurrenceDate;
    QDateTime m_newStart;
};

// The new end carries its own date as well, which lets an occurrence run past midnight, for
// example from 22:00 to 02:00 of the next day.
class SetEventInstanceEndCommand : public ScheduleEventEditCommand
{
public:
    SetEventInstanceEndCommand(const Scheduling::EventInstance &instance, const QDateTime &newEnd);
    bool canExecute() override;

protected:
    void firstRedo() override;

private:
    QDate m_occurrenceDate;
    QDateTime m_newEnd;
};

class RemoveScheduledEventCommand : public ScheduleEventEditCommand
{
public:
    explicit RemoveScheduledEventCommand(Archive::ObjectId eventId);
    bool canExecute() override { return true; }

protected:
    void firstRedo() override;
};

// Takes no date: which occurrence is the first follows from the event itself.
class DeleteFirstInstanceCommand : public ScheduleEventEditCommand
{
public:
    explicit DeleteFirstInstanceCommand(Archive::ObjectId eventId);
    bool canExecute() override;

protected:
    void firstRedo() override;
};

// Exchanges an array id and object id with the event. After a run the two members hold what the
// event referred to before, so the next run puts it back without separate undo data. The ids
// belong together, as an object id is only meaningful within its array.
class SetEventDataObjectCommand : public ArchiveCommand
{
public:
    SetEventDataObjectCommand(Archive::ObjectId eventId, qint32 arrayId, Archive::ObjectId objectId);
    bool canExecute() override;

protected:
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

private:
    void swap();

    Archive::ObjectId m_eventId;
    qint32 m_arrayId;
    Archive::ObjectId m_objectId;
};

class SetEventPropertyCommand : public ScheduleEventEditCommand
{
public:
    // Single bits, so one command can carry several changes: EndDate with EndTime is 0x40 + 0x80 =
    // 0xC0.
    enum Change : quint32
    {
        StartDate = 0x4,
        StartTime = 0x8,
        StartAstroTime = 0x10,
        EndType = 0x20,
        EndDate = 0x40,
        EndTime = 0x80,
        EndAstroTime = 0x100,
        Duration = 0x200,
        RecurrenceEndType = 0x8000,
        RecurrenceEndDate = 0x10000,
        OccurrenceCount = 0x20000,
    };
    // Which member a change uses is given by its flag.
    struct Value
    {
        Scheduling::AstroTime astro;
        quint8 kind = 0;
        qint64 seconds = 0;
        qint32 count = 0;
    };

    explicit SetEventPropertyCommand(Archive::ObjectId eventId);

    // Qt considers two commands for merging only when their ids are equal and not -1;
    // mergeWithNewer() then decides on the pair.
    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

    // There is one date and one time for all flags, so a single command cannot give the start and
    // the end different dates; that takes two commands.
    void setChange(quint32 flags, const QDate &date, const QTime &time, const Value &value);
    // An invalid date edits the whole series.
    void setOccurrenceDate(const QDate &date) { m_occurrenceDate = date; }
    quint32 flags() const { return m_flags; }
    QDate occurrenceDate() const { return m_occurrenceDate; }

protected:
    void firstRedo() override;

private:
    quint32 m_flags = 0;
    QDate m_date;
    QTime m_time;
    Value m_value;
    // A default QDate is invalid, so a command edits the whole series unless setOccurrenceDate()
    // has been called.
    QDate m_occurrenceDate;
};

// Holds its own copy of the complete repetition. Single parts, such as its end date or count, can
// be changed through SetEventPropertyCommand.
class SetEventRecurrenceCommand : public ScheduleEventEditCommand
{
public:
    SetEventRecurrenceCommand(Archive::ObjectId eventId, const Scheduling::Recurrence &recurrence);
    bool canExecute() override { return true; }

protected:
    void firstRedo() override;

private:
    Scheduling::Recurrence m_recurrence;
};

namespace LumekOperations {

// An excluded date in the middle of a series, the start moved to the next
// occurrence for the first, or the whole event when it has one occurrence.
std::unique_ptr<ArchiveCommand> makeDeleteOccurrenceCommand(Archive::ObjectId eventId, const QDate &date);
// Ends the repetition the day before, or removes the event when the date is
// not after the series start.
std::unique_ptr<ArchiveCommand> makeDeleteFutureOccurrencesCommand(Archive::ObjectId eventId, const QDate &date);

using PropertyCommand = std::unique_ptr<SetEventPropertyCommand>;
// The forms without an occurrence edit the whole series. In the others the occurrence comes before
// the new value; here both are QDate, so exchanged arguments still compile and address the wrong
// day.
PropertyCommand setEventStartDate(Archive::ObjectId eventId, const QDate &date);
PropertyCommand setEventStartDate(Archive::ObjectId eventId, const QDate &occurrence, const QDate &date);
PropertyCommand setEventStartTime(Archive::ObjectId eventId, const QTime &time);
PropertyCommand setEventStartTime(Archive::ObjectId eventId, const QDate &occurrence, const QTime &time);
PropertyCommand setEventStartAstroTime(Archive::ObjectId eventId, const Scheduling::AstroTime &astro);
PropertyCommand setEventStartAstroTime(Archive::ObjectId eventId, const QDate &occurrence,
                                       const Scheduling::AstroTime &astro);
// The date in the second form below names the occurrence, whereas setEventEndDate() with the same
// argument types takes a new end date for the series.
PropertyCommand setEventEndTypeAuto(Archive::ObjectId eventId);
PropertyCommand setEventEndTypeAuto(Archive::ObjectId eventId, const QDate &occurrence);
PropertyCommand setEventEndDate(Archive::ObjectId eventId, const QDate &date);
PropertyCommand setEventEndDate(Archive::ObjectId eventId, const QDate &occurrence, const QDate &date);
PropertyCommand setEventEndTime(Archive::ObjectId eventId, const QTime &time);
PropertyCommand setEventEndTime(Archive::ObjectId eventId, const QDate &occurrence, const QTime &time);
PropertyCommand setEventEndDateAndTime(Archive::ObjectId eventId, const QDate &date, const QTime &time);
PropertyCommand setEventEndDateAndTime(Archive::ObjectId eventId, const QDate &occurrence, const QDate &date,
                                       const QTime &time);
PropertyCommand setEventEndAstroTime(Archive::ObjectId eventId, const Scheduling::AstroTime &astro);
PropertyCommand setEventEndAstroTime(Archive::ObjectId eventId, const QDate &occurrence,
                                     const Scheduling::AstroTime &astro);
PropertyCommand setEventEndDateAndAstroTime(Archive::ObjectId eventId, const QDate &date,
                                            const Scheduling::AstroTime &astro);
PropertyCommand setEventEndDateAndAstroTime(Archive::ObjectId eventId, const QDate &occurrence, const QDate &date,
                                            const Scheduling::AstroTime &astro);
// The length is in seconds, so an hour and a half is 5400.
PropertyCommand setEventDuration(Archive::ObjectId eventId, qint64 seconds);
PropertyCommand setEventDuration(Archive::ObjectId eventId, const QDate &occurrence, qint64 seconds);
// These three have no occurrence form, because the end of the repetition belongs to the series.
PropertyCommand setEventRecurrenceForever(Archive::ObjectId eventId);
PropertyCommand setEventRecurrenceEndDate(Archive::ObjectId eventId, const QDate &date);
PropertyCommand setEventOccurrenceCount(Archive::ObjectId eventId, qint32 count);

} // namespace LumekOperations
