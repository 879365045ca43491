/*
 * Looks up the version expected for a device kind and compares it with the reported one, part by
 * part.
 */
#include "lx_objects/station_version_match.h"

namespace {

SoftwareVersion expectedVersion(quint8 kind, const SoftwareVersion &applicationVersion)
{
    switch (kind) {
    case 101: case 102: case 103: case 104: case 105: case 107:
        return SoftwareVersion(2, 8, 0, 0);
    case 106: case 108: case 109: case 110:
        return SoftwareVersion(2, 10, 0, 0);
    case 111: case 112: case 113:
        return applicationVersion;
    default:
        return SoftwareVersion();
    }
}

} // namespace

bool stationVersionMatches(quint8 kind, const SoftwareVersion &reported, const SoftwareVersion &applicationVersion)
{
    if (kind < 101 || kind > 113)
        return true;
    const SoftwareVersion expected = expectedVersion(kind, applicationVersion);
    // A null application version leaves kinds 111 to 113 with nothing to compare, so they match.
    if (expected.isNull())
        return true;
    // Equality is required, not a minimum: a device with a newer version fails just as an older
    // one does.
    if (reported.major != expected.major || reported.minor != expected.minor || reported.build != expected.build)
        return false;
    return reported.release == expected.release;
}
