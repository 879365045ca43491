#include "orbisk/commands/open_period_commands.h"

#include "orbisk/commands/operations/open_period_operations.h"

void RecordedArchiveCommand::run()
{
    if (state() != New) {
        replayUndoData(m_undo);
        return;
    }
    firstRedo();
    keepUndoData(m_undo);
}

DeleteOpenPeriodCommand::DeleteOpenPeriodCommand(const bitvector &periodIds, qint32 tagSetId)
    : RecordedArchiveCommand(tr("Delete open period")), m_periods(periodIds), m_tagSet(tagSetId)
{}

bool DeleteOpenPeriodCommand::canExecute()
{
    return m_periods.any() && m_tagSet != -1;
}

void DeleteOpenPeriodCommand::firstRedo()
{
    for (auto id = m_periods.find_first(); id != bitvector::npos; id = m_periods.find_next(id))
        LumekOperations::deleteOpenPeriod(quint32(id), Archive::ObjectId(m_tagSet));
}

OpenPeriodChangeCommand::OpenPeriodChangeCommand(const QString &text, Operation operation, qint32 periodId,
                                                 qint32 day, const QTime &time, qint32 tagSetId)
    : RecordedArchiveCommand(text), m_operation(operation), m_period(periodId), m_day(day), m_time(time),
      m_tagSet(tagSetId)
{}

bool OpenPeriodChangeCommand::canExecute()
{
    return m_period != -1 && m_tagSet != -1;
}

void OpenPeriodChangeCommand::firstRedo()
{
    m_operation(quint32(m_period), m_day, m_time, Archive::ObjectId(m_tagSet));
}

SetOpenPeriodStartCommand::SetOpenPeriodStartCommand(qint32 periodId, qint32 day, const QTime &time, qint32 tagSetId)
    : OpenPeriodChangeCommand(tr("Set open period start"), &LumekOperations::setOpenPeriodStart, periodId, day, time,
                              tagSetId)
{}

SetOpenPeriodEndCommand::SetOpenPeriodEndCommand(qint32 periodId, qint32 day, const QTime &time, qint32 tagSetId)
    : OpenPeriodChangeCommand(tr("Set open period end"), &LumekOperations::setOpenPeriodEnd, periodId, day, time,
                              tagSetId)
{}

MoveOpenPeriodCommand::MoveOpenPeriodCommand(qint32 periodId, qint32 day, const QTime &time, qint32 tagSetId)
    : OpenPeriodChangeCommand(tr("Shift open period"), &LumekOperations::moveOpenPeriod, periodId, day, time, tagSetId)
{}
