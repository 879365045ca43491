#pragma once

#include "tarnix_core/util/software_version.h"

#include <QString>

// The version of the running program: the group its settings live under, the
// version stamped into the projects it saves, and the firmware version that
// controllers and stations must run to work with it.
const SoftwareVersion &runningSoftwareVersion();
const SoftwareVersion &applicationSoftwareVersion();
// The revision of the source the program was built from.
const QString &runningSourceRevision();
