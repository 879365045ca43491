#pragma once

#include <QMetaType>

#include <chrono>

Q_DECLARE_METATYPE(std::chrono::milliseconds)

namespace Tarnix {

// Registers std::chrono::milliseconds under its own name on first use and
// answers its type id.
int millisecondsMetaType();

} // namespace Tarnix
