#pragma once

#include "tarnix_core/util/software_version.h"

// The version of the running program: the group its settings live under and
// the version stamped into the projects it saves.
const SoftwareVersion &runningSoftwareVersion();
