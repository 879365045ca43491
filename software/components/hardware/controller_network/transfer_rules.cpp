#include "hardware/controller_network/transfer_rules.h"

#include <limits>

namespace TransferRules {

namespace {

// A BETA below the number, or any DEBUG build, of one release.
bool isEarlyBuild(uint8_t release, uint8_t betaBelow)
{
    const uint8_t kind = release & SoftwareVersion::KIND_MASK;
    return kind == SoftwareVersion::DEBUG ||
           (kind == SoftwareVersion::BETA && (release & SoftwareVersion::NUMBER_MASK) < betaBelow);
}

// Below 1.0.0 BETA 2.
bool usesSmallerBlocks(const SoftwareVersion &v)
{
    if (v.major == 0)
        return true;
    return v.major == 1 && v.minor == 0 && v.build == 0 && isEarlyBuild(v.release, 2);
}

} // namespace

bool isSmallDevice(uint8_t deviceType)
{
    return deviceType >= 101 && deviceType <= 110;
}

Pacing pacingFor(uint8_t deviceType, const SoftwareVersion &firmware)
{
    Pacing p;
    if (isSmallDevice(deviceType)) {
        p.block = usesSmallerBlocks(firmware) ? 256 : 512;
        p.window = 1024;
        p.firstTimeoutMs = 15000;
        p.laterTimeoutMs = 2500;
    } else if (deviceType == 3 || deviceType == 6 || deviceType == 8 || deviceType == 9) {
        p.laterTimeoutMs = 2500;
    }
    return p;
}

bool firmwareCarriesDigest(uint8_t deviceType)
{
    return !isSmallDevice(deviceType);
}

int ackError(int64_t value)
{
    constexpr int64_t top = std::numeric_limits<int64_t>::max(); // 2^63 - 1
    if (value == top - 2)
        return NODE_ERROR_THIRD;
    if (value == top - 1)
        return NODE_ERROR_SECOND;
    if (value >= top - 100)
        return NODE_ERROR;
    return -1;
}

Progress ackProgress(uint8_t deviceType, int64_t acknowledged, int64_t total)
{
    // These stations report the preparation and the writing as two halves.
    if (deviceType == 109 || deviceType == 110)
        return {int((total + acknowledged) >> 10), int((2 * total) >> 10)};
    return {int(acknowledged >> 10), int(total >> 10)};
}

Progress preparingProgress(int64_t acknowledged, int64_t total)
{
    return {int((total + acknowledged) >> 10), int(total >> 9)};
}

bool usesOldLogin(const SoftwareVersion &v)
{
    if (v.major != 0)
        return false;
    if (v.minor == 0)
        return true;
    return v.minor == 1 && v.build == 0 && isEarlyBuild(v.release, 26);
}

} // namespace TransferRules
