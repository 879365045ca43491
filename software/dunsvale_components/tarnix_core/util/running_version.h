#pragma once

#include "tarnix_core/util/software_version.h"

#include <QString>

// The version of the running program: the group its settings live under and
// the version stamped into the projects it saves.
const SoftwareVersion &runningSoftwareVersion();
// The revision of the source the program was built from.
const QString &runningSourceRevision();
