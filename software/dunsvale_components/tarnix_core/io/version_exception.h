#pragma once

#include <cstdint>
#include <exception>

// Thrown by a stream's open when the file is newer than the caller reads.
class version_exception : public std::exception
{
public:
    version_exception(uint16_t supportedVersion, uint16_t fileVersion)
        : supportedVersion(supportedVersion), fileVersion(fileVersion)
    {}
    const char *what() const noexcept override { return "File version too new"; }

    uint16_t supportedVersion;
    uint16_t fileVersion;
};
