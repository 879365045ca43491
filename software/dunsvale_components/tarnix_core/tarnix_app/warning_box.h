#pragma once

#include "tarnix_core/util/warning_sink.h"

// The shell's warning sink: a modal message box on the active window, with
// no icon, the warning's title when it has one, and the OK button.
void showWarningBox(const CapacityWarningText &warning);
