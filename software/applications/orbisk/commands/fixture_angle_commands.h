#pragma once

#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/util/bitvector.h"

// Turns fixture instances by one signed delta each, each angle wrapping into
// 0 to 359 degrees; undo turns them back.
class OffsetFixtureInstanceAngleCommand : public ArchiveCommand
{
public:
    OffsetFixtureInstanceAngleCommand(const bitvector &instances, int delta);

    // False when no instance is selected or the delta is a whole turn.
    bool canExecute() override;

protected:
    void doRedo() override { turn(m_delta); }
    void doUndo() override { turn(-m_delta); }

private:
    void turn(int delta);

    bitvector m_instances;
    int m_delta;
};
