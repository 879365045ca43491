#pragma once

#include "tarnix_core/util/software_version.h"

#include <QtGlobal>

// Whether a discovered device of this kind runs the software this application
// works with. Kinds 111 to 113 must report the application's own version;
// kinds outside 101 to 113 always match.
bool stationVersionMatches(quint8 kind, const SoftwareVersion &reported, const SoftwareVersion &applicationVersion);
