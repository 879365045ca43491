#include "tarnix_core/util/running_version.h"

#ifndef TIRNEL_RUNNING_VERSION
#define TIRNEL_RUNNING_VERSION 1, 0, 1, 0
#endif

const SoftwareVersion &runningSoftwareVersion()
{
    static const SoftwareVersion version(TIRNEL_RUNNING_VERSION);
    return version;
}

const SoftwareVersion &applicationSoftwareVersion()
{
    return runningSoftwareVersion();
}
