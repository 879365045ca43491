#pragma once

// The undoable edits of an opening-times set's open periods: deleting them,
// setting a start or an end, and shifting one with its length kept. Each
// records its first run, which rebuilds the schedule, and replays it after.

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/util/bitvector.h"

#include <QCoreApplication>
#include <QTime>

// A command whose first redo runs the operations and whose later runs
// replay what the first recorded.
class RecordedArchiveCommand : public ArchiveCommand
{
public:
    explicit RecordedArchiveCommand(const QString &text) : ArchiveCommand(text) {}

protected:
    void doRedo() override { run(); }
    void doUndo() override { run(); }
    virtual void firstRedo() = 0;

private:
    void run();

    Archive::EditUndoData m_undo;
};

class DeleteOpenPeriodCommand : public RecordedArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    DeleteOpenPeriodCommand(const bitvector &periodIds, qint32 tagSetId);
    bool canExecute() override;

protected:
    void firstRedo() override;

private:
    bitvector m_periods;
    qint32 m_tagSet;
};

// The shared form of the three commands that change one period.
class OpenPeriodChangeCommand : public RecordedArchiveCommand
{
public:
    using Operation = void (*)(quint32 periodId, qint32 day, const QTime &time, Archive::ObjectId tagSetId);

    OpenPeriodChangeCommand(const QString &text, Operation operation, qint32 periodId, qint32 day, const QTime &time,
                            qint32 tagSetId);
    bool canExecute() override;

protected:
    void firstRedo() override;

private:
    Operation m_operation;
    qint32 m_period;
    qint32 m_day;
    QTime m_time;
    qint32 m_tagSet;
};

class SetOpenPeriodStartCommand : public OpenPeriodChangeCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetOpenPeriodStartCommand(qint32 periodId, qint32 day, const QTime &time, qint32 tagSetId);
};

class SetOpenPeriodEndCommand : public OpenPeriodChangeCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetOpenPeriodEndCommand(qint32 periodId, qint32 day, const QTime &time, qint32 tagSetId);
};

class MoveOpenPeriodCommand : public OpenPeriodChangeCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    MoveOpenPeriodCommand(qint32 periodId, qint32 day, const QTime &time, qint32 tagSetId);
};
