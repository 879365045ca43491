#include "storage_prep/storage_prep.h"

#include <cstdio>
#include <cstring>

namespace storage_prep {

namespace {

// Read (opcode 0x02) of 32 bytes of the data zone (param1 0x82), slot 5 block 0
// (param2 0x0028), with the command's CRC-16, behind the command word address.
constexpr uint8_t kReadSlotCommand[8] = {0x03, 0x07, 0x02, 0x82, 0x28, 0x00, 0x0A, 0x50};

const char *const kAcceptedProductCodes[] = {"zun", "yig"};

} // namespace

StoragePrep::StoragePrep(StoragePlatform platform)
    : m_platform(std::move(platform)), m_partitions{{u"bank_select", 8},
                                                    {u"linux-a", 16384},
                                                    {u"rootfs-a", 98304},
                                                    {u"linux-b", 16384},
                                                    {u"rootfs-b", 98304}}
{}

bool StoragePrep::readManufacturingSettings()
{
    std::unique_ptr<I2cBus> bus = m_platform.openI2cBus(m_platform.i2cPath);
    if (!bus) {
        std::printf("unable to open i2c device\n");
        std::fflush(stdout);
        return false;
    }
    // No chip answers address 0: the byte only holds the data line low long
    // enough to wake it.
    const uint8_t wakePulse = 0x00;
    bus->selectAddress(0);
    bus->write(&wakePulse, 1);

    bus->selectAddress(kCryptoChipAddress);
    bus->waitMicroseconds(kWakeWaitMicroseconds);
    uint8_t wakeReply[4] = {};
    if (!bus->transferRead(kCryptoChipAddress, wakeReply, sizeof wakeReply)) {
        std::fprintf(stderr, "read wakeup error %s\n", bus->lastError().c_str());
        return false;
    }

    bus->waitMicroseconds(kCommandWaitMicroseconds);
    if (!bus->transferWrite(kCryptoChipAddress, kReadSlotCommand, sizeof kReadSlotCommand)) {
        std::fprintf(stderr, "read request error %s\n", bus->lastError().c_str());
        return false;
    }

    bus->waitMicroseconds(kCommandWaitMicroseconds);
    uint8_t reply[kChipReplySize] = {};
    if (!bus->transferRead(kCryptoChipAddress, reply, sizeof reply)) {
        std::fprintf(stderr, "read wakeup error %s\n", bus->lastError().c_str());
        return false;
    }
    std::memcpy(m_productCode, reply + kProductCodeOffset, kProductCodeSize);
    m_productCode[kProductCodeSize] = '\0';
    return true;
}

bool StoragePrep::defineProductPartitions()
{
    for (const char *accepted : kAcceptedProductCodes) {
        if (std::strcmp(m_productCode, accepted) == 0) {
            m_partitions.push_back({u"settings", 16384});
            return true;
        }
    }
    std::fprintf(stderr, "Invalid image name %s\n", m_productCode);
    return false;
}

bool StoragePrep::checkPartitionTable()
{
    return storage_prep::checkPartitionTable(m_platform.drivePath, m_partitions, m_platform.openBlockDevice);
}

bool StoragePrep::rebuildPartitionTable()
{
    return storage_prep::rebuildPartitionTable(m_platform.drivePath, m_partitions, m_platform.openBlockDevice,
                                               m_platform.settleMilliseconds);
}

int StoragePrep::run()
{
    if (!readManufacturingSettings()) {
        std::fprintf(stderr, "failed to read manu settings from crypto\n");
        return 1;
    }
    if (!defineProductPartitions()) {
        std::fprintf(stderr, "failed to define product specific partitions\n");
        return 1;
    }
    if (checkPartitionTable()) {
        return 0;
    }
    std::printf("Partition structure incorrect, rebuilding partitions\n");
    std::fflush(stdout);
    // 0 tells the start-up that the table was right; a failed rebuild must not
    // say so, so both outcomes of a rebuild exit with 1.
    rebuildPartitionTable();
    return 1;
}

} // namespace storage_prep
