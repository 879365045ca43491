#pragma once

#include "tarnix_core/util/software_version.h"

#include <QString>

// The version of the running program: the group its settings live under, the
// version stamped into the projects it saves, and the firmware version that
// controllers and stations must run to work with it.
const SoftwareVersion &runningSoftwareVersion();
const SoftwareVersion &applicationSoftwareVersion();
// The build stamps: the revision of the source the program was built from
// (seven hexadecimal characters), and the compiler's date ("Mar 31 2026")
// and time ("17:47:06").
const QString &buildRevision();
const QString &buildDate();
const QString &buildTime();
