/*
 * Rotates the selected instances by a delta reduced to less than a full turn; undo applies the
 * negated delta.
 */
#include "orbisk/commands/fixture_angle_commands.h"

#include "lx_objects/fixture_instance.h"

#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>

OffsetFixtureInstanceAngleCommand::OffsetFixtureInstanceAngleCommand(const bitvector &instances, int delta)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Rotate Fixtures")), m_instances(instances),
      m_delta(delta % 360)
{
}

bool OffsetFixtureInstanceAngleCommand::canExecute()
{
    return m_delta != 0 && m_instances.any();
}

void OffsetFixtureInstanceAngleCommand::turn(int delta)
{
    for (auto bit = m_instances.find_first(); bit != bitvector::npos; bit = m_instances.find_next(bit)) {
        if (const auto instance = Archive::editObject<FixtureInstance>(Archive::ObjectId(bit), 0))
            instance->rotateBy(delta);
    }
}
