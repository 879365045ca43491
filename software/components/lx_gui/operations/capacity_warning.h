#pragma once

// Capacity checks run by the commands before they edit, and the warning that
// tells the user why a command was refused.

#include "tarnix_core/archive/object_base.h"

#include <QString>

#include <cstdint>
#include <functional>

// The two texts of one warning box.
struct CapacityWarningText
{
    QString text;
    QString informativeText;
};

// Where the warnings go. This library has no widgets: the application
// installs a sink that shows a modal message box on its active window;
// without one the warning goes to the debug output.
using WarningSink = std::function<void(const CapacityWarningText &)>;
void setWarningSink(WarningSink sink);
void showWarning(const CapacityWarningText &warning);

// The array's limit minus its current count (database 0); never negative.
qint64 remainingCapacity(Archive::ArrayId arrayId);

// True when n more objects fit in the array; otherwise warns and answers false.
bool confirmCapacity(Archive::ArrayId arrayId, quint64 n);

// The texts for a kind (an array id: 3 elements, 4 instances, anything else
// fixtures), the room left and the count asked for.
CapacityWarningText capacityWarningText(Archive::ArrayId kind, qint64 remaining, quint64 requested);
void showCapacityWarning(Archive::ArrayId kind, qint64 remaining, quint64 requested);
