#pragma once

// The undoable edits of tags and tag sets: deleting, enabling, reordering,
// and setting the update times, dates, days, times and numbers of the
// scheduled kinds. Each change of a scheduling value rebuilds the set's
// generated schedule; all record their first run and replay it after, but
// the renumbering, which swaps numbers.

#include "orbisk/commands/lumek_undo_command.h"
#include "orbisk/commands/open_period_commands.h"

#include "lx_objects/tag.h"

#include "scheduling/extent/extent.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/tarnix_app/renumber_objects_command.h"
#include "tarnix_core/util/bitvector.h"

#include <QCoreApplication>
#include <QTime>

class DeleteTagsCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    DeleteTagsCommand(LumekAppEngine *engine, const bitvector &tagIds);
    // Every set that loses tags keeps at least two.
    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    void firstRedo();

    bitvector m_tags;
    Archive::EditUndoData m_undo;
};

class DeleteTagSetCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(DeleteTagSetCommand)

public:
    DeleteTagSetCommand(LumekAppEngine *engine, const bitvector &tagSetIds);

protected:
    void doRedo() override;
    void doUndo() override;

private:
    bitvector m_sets;
    Archive::EditUndoData m_undo;
};

class SetTagSetEnabledCommand : public RecordedArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetTagSetEnabledCommand)

public:
    SetTagSetEnabledCommand(qint32 tagSetId, bool enabled);
    // False when no set can be changed.
    bool canExecute() override;

protected:
    void firstRedo() override;

private:
    bitvector m_sets;
    bool m_enabled;
};

class ReorderTagCommand : public RecordedArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // Index 0 makes the tag its set's default.
    ReorderTagCommand(qint32 tagId, qint32 newIndex);
    bool canExecute() override;

protected:
    void firstRedo() override;

private:
    qint32 m_tag;
    qint32 m_newIndex;
    qint32 m_oldIndex = -1;
};

class SetTagSetUpdateTimeCommand : public RecordedArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetTagSetUpdateTimeCommand(qint32 tagSetId, const QTime &time);
    // Only type-of-day and season sets have an update time.
    bool canExecute() override;
    int id() const override;
    // Only over the same set, so that each set's change stays its own step.
    bool mergeWithNewer(const QUndoCommand *other) override;

protected:
    void firstRedo() override;

private:
    qint32 m_set;
    quint8 m_kind = 0xFF;
    QTime m_time;
};

class SetAnnualEventTagDateCommand : public RecordedArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetAnnualEventTagDateCommand(qint32 tagId, qint32 day, quint8 monthIndex);
    // 29 February passes: the date recurs in leap years.
    bool canExecute() override;
    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;

protected:
    void firstRedo() override;

private:
    qint32 m_tag;
    qint32 m_day;
    quint8 m_month;
};

class SetDayInDayOfWeekTagCommand : public RecordedArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // A day switched on leaves the tag that held it.
    SetDayInDayOfWeekTagCommand(quint8 day, qint32 tagId, bool on);
    bool canExecute() override;

protected:
    void firstRedo() override;

private:
    quint8 m_day;
    qint32 m_tag;
    bool m_on;
};

class SetTagActualTimeCommand : public RecordedArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetTagActualTimeCommand(qint32 tagId, const QTime &time);
    bool canExecute() override;

protected:
    void firstRedo() override;

private:
    qint32 m_tag;
    QTime m_time;
};

class SetTagAstroOffsetCommand : public RecordedArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    static constexpr qint32 MAX_OFFSET = 60;

    SetTagAstroOffsetCommand(qint32 tagId, qint32 offsetMinutes);
    // An offset the tag cannot store would leave an empty step.
    bool canExecute() override;
    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;

protected:
    void firstRedo() override;

private:
    qint32 m_tag;
    qint32 m_offset;
};

class SetTagAstroTimeCommand : public RecordedArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetTagAstroTimeCommand(qint32 tagId, const Scheduling::AstroTime &time);
    bool canExecute() override;
    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;

    // The tag's astronomical kind for the schedule's; Fixed time for none.
    static quint8 tagKindOf(Scheduling::AstroType type);
    quint8 kind() const { return m_kind; }
    qint32 offset() const { return m_offset; }

protected:
    void firstRedo() override;

private:
    qint32 m_tag;
    quint8 m_kind;
    qint32 m_offset;
};

class SetTagAstronomicalEventCommand : public RecordedArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetTagAstronomicalEventCommand(qint32 tagId, quint8 kind);
    bool canExecute() override;

protected:
    void firstRedo() override;

private:
    qint32 m_tag;
    quint8 m_kind;
};

// Tag numbers are unique within their set.
class SetTagUserNumberCommand : public RenumberObjectsCommand<Tag>
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetTagUserNumberCommand(qint32 tagId, quint32 number);
    // Refused when another tag of the set has the number.
    bool canExecute() override;

protected:
    void renumbered(Tag &tag, quint32 from, quint32 to) override;
};
