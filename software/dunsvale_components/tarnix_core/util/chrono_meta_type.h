#pragma once

#include <QMetaType>

#include <chrono>

Q_DECLARE_METATYPE(std::chrono::milliseconds)
Q_DECLARE_METATYPE(std::chrono::seconds)

namespace Tarnix {

// Registers std::chrono::milliseconds under its own name on first use and
// answers its type id.
int millisecondsMetaType();
// The same for std::chrono::seconds.
int secondsMetaType();

} // namespace Tarnix
