#pragma once

// The length of one or more timelines as one undo step; the change reaches
// the views through the database's change signals. The cue list ends at the
// length, so each run also rebuilds the cues at the old and the new length.

#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/util/bitvector.h"

#include <QCoreApplication>

#include <map>

class SetTimelineLengthCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // Timelines that have the length already, or whose elements need more,
    // are left out.
    SetTimelineLengthCommand(const bitvector &timelines, qint32 length, QUndoCommand *parent = nullptr);
    SetTimelineLengthCommand(quint32 timelineId, qint32 length, QUndoCommand *parent = nullptr);
    ~SetTimelineLengthCommand() override;

    bool canExecute() override;
    const std::map<quint32, qint32> &lengths() const { return m_lengths; }

protected:
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void addCandidate(quint32 timelineId, qint32 length);
    void swap();

    std::map<quint32, qint32> m_lengths;
};
