// What the crypto chip answers when the tool asks for its product code: the
// first four bytes are the wake status, the rest the reply to the read of
// the data zone, as a chip or a damaged bus may give them. The tool must
// take at most the product code from it and accept only a known one.

#include "storage_prep/storage_prep.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::vector<uint8_t> g_answers;

// Answers every read from the input in turn; what the input lacks reads as a failed transfer.
class ReplayBus : public storage_prep::I2cBus
{
public:
    bool selectAddress(uint16_t) override { return true; }
    bool write(const uint8_t *, size_t) override { return true; }
    bool transferRead(uint16_t, uint8_t *data, size_t length) override
    {
        if (g_answers.size() - m_at < length)
            return false;
        std::memcpy(data, g_answers.data() + m_at, length);
        m_at += length;
        return true;
    }
    bool transferWrite(uint16_t, const uint8_t *, size_t) override { return true; }
    void waitMicroseconds(uint32_t) override {}
    std::string lastError() const override { return "short reply"; }

private:
    size_t m_at = 0;
};

std::unique_ptr<storage_prep::I2cBus> openReplayBus(const std::string &) { return std::make_unique<ReplayBus>(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256)
        return 0;
    g_answers.assign(data, data + size);
    storage_prep::StoragePlatform platform;
    platform.drivePath = "/nonexistent";
    platform.openI2cBus = openReplayBus;
    storage_prep::StoragePrep tool(platform);
    if (!tool.readManufacturingSettings())
        return 0;
    const char *code = tool.productCode();
    if (std::strlen(code) > storage_prep::kProductCodeSize)
        abort();
    if (tool.defineProductPartitions() && tool.partitions().empty())
        abort();
    return 0;
}
