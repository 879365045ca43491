#pragma once

// How uploads to a node are paced and how its answers are read: block sizes,
// windows and time-outs by device type and firmware, the error codes of
// acknowledgements and the progress figures. Also which firmware speaks the
// old login forms. Pure functions.

#include "tarnix_core/util/software_version.h"

#include <cstdint>

namespace TransferRules {

enum Result
{
    DONE = 0,
    TIMED_OUT = 1,
    SESSION_RESET = 2,
    NODE_ERROR = 3,
    NODE_ERROR_SECOND = 4,
    CANCELLED = 5,
    NODE_ERROR_THIRD = 6,
};

enum Kind : uint8_t
{
    IDLE = 0,
    PROJECT = 2,
    FIRMWARE = 3,
};

// The transfer kind asked for when downloading a node's project.
constexpr uint8_t PROJECT_DOWNLOAD = 255;
constexpr int PREPARING_TIMEOUT_MS = 2500;
constexpr int DOWNLOAD_TIMEOUT_MS = 5000;
constexpr int DIGEST_SIZE = 16;

struct Pacing
{
    int block = 1024;
    // Bytes that may be in flight beyond the node's acknowledgement.
    int64_t window = 32768;
    int firstTimeoutMs = 5000;
    int laterTimeoutMs = 1000;
};

// Touch stations and the small devices (types 101-110) take small blocks.
bool isSmallDevice(uint8_t deviceType);
Pacing pacingFor(uint8_t deviceType, const SoftwareVersion &firmware);
// Firmware uploads end with the file's MD5, except to the small devices.
bool firmwareCarriesDigest(uint8_t deviceType);

// The result an acknowledgement reports, or -1 for a plain acknowledgement.
int ackError(int64_t value);

struct Progress
{
    int value = 0;
    int total = 0;
};
// KiB figures of a positive acknowledgement.
Progress ackProgress(uint8_t deviceType, int64_t acknowledged, int64_t total);
// A node still preparing acknowledges 0 or less.
Progress preparingProgress(int64_t acknowledged, int64_t total);

// Firmware below 0.1.0 BETA 26 takes the login forms without a user name.
bool usesOldLogin(const SoftwareVersion &firmware);

} // namespace TransferRules
