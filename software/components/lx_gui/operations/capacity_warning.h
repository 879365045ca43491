#pragma once

// Capacity checks run by the commands before they add objects, and the
// warning that tells the user why a command was refused. The warnings go
// through the shell's warning sink (a modal box in the application).

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/warning_sink.h"

#include <QString>

#include <cstdint>

// The array's capacity minus its current count (database 0); never below 0.
quint64 remainingCapacity(Archive::ArrayId arrayId);

// True when n more objects fit; tells nobody.
bool hasCapacity(Archive::ArrayId arrayId, quint64 n);
// True when n more objects fit in the array; otherwise warns and answers false.
bool confirmCapacity(Archive::ArrayId arrayId, quint64 n);
bool confirmSpaceCapacity(quint64 n);
bool confirmFrameArrayCapacity(quint64 n);
// Stations have texts of their own; remote devices and power supplies use
// the generic box.
bool confirmStationCapacity(quint64 n);
bool confirmRemoteDeviceCapacity(quint64 n);
bool confirmKinetPowerSupplyCapacity(quint64 n);
// The fixtures flag adds the line saying that new default groups are needed.
bool confirmGroupCapacity(quint64 n, bool fixtures);

// "There is insufficient capacity to create %1." with the array's label for n.
QString capacityMessage(Archive::ArrayId arrayId, quint64 n);
// The two texts of the box for the array, the room left and the count asked for.
CapacityWarningText capacityWarningText(Archive::ArrayId arrayId, quint64 remaining, quint64 requested);
// Shows the box without testing.
void showCapacityMessage(Archive::ArrayId arrayId, quint64 remaining, quint64 requested);
