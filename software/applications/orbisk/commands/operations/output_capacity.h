#pragma once

// The check that new universes fit the project: at most 64 universes, of
// which at most 20 Ethernet DMX outputs (Art-Net, KiNET and sACN). A refusal
// tells the user why.

#include "lx_objects/universe.h"

#include <QList>

namespace LumekOperations {

constexpr quint64 EdmxOutputLimit = 20;

bool isEdmxKind(quint16 kind);
bool confirmEdmxCapacity(quint64 count);
bool confirmOutputCapacity(const QList<UniverseKey> &keys);
// Kinds other than DMX, DALI and the three eDMX kinds are refused silently.
bool confirmOutputCapacity(quint16 kind, quint64 count);

} // namespace LumekOperations
