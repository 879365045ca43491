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

const QString &buildRevision()
{
    static const QString revision = QStringLiteral(TIRNEL_SOURCE_REVISION);
    return revision;
}

// This file is compiled again whenever the revision changes, so the date
// and time are those of the revision's build.
const QString &buildDate()
{
    static const QString date = QStringLiteral(__DATE__);
    return date;
}

const QString &buildTime()
{
    static const QString time = QStringLiteral(__TIME__);
    return time;
}

const SoftwareVersion &applicationSoftwareVersion()
{
    return runningSoftwareVersion();
}
