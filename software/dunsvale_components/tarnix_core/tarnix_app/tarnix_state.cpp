#include "tarnix_core/tarnix_app/tarnix_state.h"

namespace Tarnix {

TarnixState::TarnixState(const QString &name, QState *parent) : QState(parent)
{
    setObjectName(name);
}

TarnixState::TarnixState(const QString &name, QState::ChildMode childMode, QState *parent) : QState(childMode, parent)
{
    setObjectName(name);
}

} // namespace Tarnix
