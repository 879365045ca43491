#include "tarnix_core/util/running_version.h"

#ifndef TIRNEL_RUNNING_VERSION
#define TIRNEL_RUNNING_VERSION 1, 0, 1, 0
#endif

const SoftwareVersion &runningSoftwareVersion()
{
    static const SoftwareVersion version(TIRNEL_RUNNING_VERSION);
    return version;
}

// Generated at every build from the checkout: its commit's first seven
// characters, "unknown" outside a checkout.
#include "tarnix_core/source_revision.h"

const QString &runningSourceRevision()
{
    static const QString revision = QStringLiteral(TIRNEL_SOURCE_REVISION);
    return revision;
}

const SoftwareVersion &applicationSoftwareVersion()
{
    return runningSoftwareVersion();
}
