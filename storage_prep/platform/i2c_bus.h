#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace storage_prep {

// The Linux I2C device interface, as far as the chip exchange needs it.
// Failing operations leave the system's error text in lastError().
class I2cBus
{
public:
    virtual ~I2cBus() = default;

    // Selects the peripheral that plain writes go to.
    virtual bool selectAddress(uint16_t address) = 0;
    virtual bool write(const uint8_t *data, size_t length) = 0;
    // One combined transfer holding a single read or write message.
    virtual bool transferRead(uint16_t address, uint8_t *data, size_t length) = 0;
    virtual bool transferWrite(uint16_t address, const uint8_t *data, size_t length) = 0;

    virtual void waitMicroseconds(uint32_t microseconds) = 0;

    virtual std::string lastError() const = 0;
};

// Opens read-write; null when the device cannot be opened.
using I2cBusOpener = std::unique_ptr<I2cBus> (*)(const std::string &path);

std::unique_ptr<I2cBus> openLinuxI2cBus(const std::string &path);

} // namespace storage_prep
