#pragma once

#include <QState>

namespace Tarnix {

// A state known by name; the application's mode states derive from it.
class TarnixState : public QState
{
    Q_OBJECT
public:
    explicit TarnixState(const QString &name, QState *parent = nullptr);
    TarnixState(const QString &name, QState::ChildMode childMode, QState *parent = nullptr);
};

} // namespace Tarnix

using Tarnix::TarnixState;
