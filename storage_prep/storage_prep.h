#pragma once

#include "storage_prep/gpt.h"
#include "storage_prep/platform/block_device.h"
#include "storage_prep/platform/i2c_bus.h"

#include <string>
#include <vector>

namespace storage_prep {

// Where the tool finds its disk and its crypto chip, and how it reaches them.
struct StoragePlatform
{
    std::string drivePath = "/dev/mmcblk1";
    std::string i2cPath = "/dev/i2c-0";
    BlockDeviceOpener openBlockDevice = openLinuxBlockDevice;
    I2cBusOpener openI2cBus = openLinuxI2cBus;
    // Pause after a rebuild, for the kernel to create the partitions' nodes.
    uint32_t settleMilliseconds = 1000;
};

// Given by the program variant that is linked: the controller's devices, or
// an image file and a simulated chip for tests.
StoragePlatform selectedPlatform();

constexpr uint16_t kCryptoChipAddress = 0x64;
constexpr uint32_t kWakeWaitMicroseconds = 3500;
constexpr uint32_t kCommandWaitMicroseconds = 5000;
constexpr size_t kChipReplySize = 35;
constexpr size_t kProductCodeOffset = 12;
constexpr size_t kProductCodeSize = 8;

// One pass of the tool: read the product code, build the expected layout,
// check the disk's partition table and rebuild it when it differs.
class StoragePrep
{
public:
    explicit StoragePrep(StoragePlatform platform);

    bool readManufacturingSettings();
    bool defineProductPartitions();
    bool checkPartitionTable();
    bool rebuildPartitionTable();

    // The exit status: 0 when the table matched, 1 otherwise.
    int run();

    const char *productCode() const { return m_productCode; }
    const std::vector<PartitionSpec> &partitions() const { return m_partitions; }

private:
    StoragePlatform m_platform;
    std::vector<PartitionSpec> m_partitions;
    char m_productCode[kProductCodeSize + 1] = {};
};

} // namespace storage_prep
