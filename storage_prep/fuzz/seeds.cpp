// Writes the seed corpus of the partition-table fuzz target with the tool's
// own table writer, and that of the chip-reply target with what the
// simulated chip answers the tool: seeds <corpus folder>.

#include "storage_prep/gpt.h"
#include "storage_prep/platform/fake_atecc_bus.h"
#include "storage_prep/storage_prep.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Creates a zeroed image and lets the tool partition it. The size must leave room for both copies
// of the table: with 96 sectors the last usable one is 62.
bool image(const std::string &path, uint32_t sectors, const std::vector<storage_prep::PartitionSpec> &layout)
{
    {
        // The inner block closes the stream, so the zeros are in the file before the table writer
        // opens it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::vector<char> zeros(size_t(sectors) * 512);
        out.write(zeros.data(), std::streamsize(zeros.size()));
        if (!out)
            return false;
    }
    // An image file has nothing to settle, hence the wait of 0.
    return storage_prep::rebuildPartitionTable(path, layout, storage_prep::openImageBlockDevice, 0);
}

// The simulated chip, with every read it answers kept in order.
std::unique_ptr<storage_prep::FakeAteccBus> g_chip;
// Holds the bytes of successive reads without separators; the fuzz target cuts them up again by
// the lengths the tool asks for.
std::vector<uint8_t> g_answered;

// Passes each call on to g_chip and keeps a copy of what was read. The chip lives outside the bus
// because the opener gets no more than a path, and chipReply must still reach the chip and the
// answers after the tool has taken the bus.
class RecordingBus : public storage_prep::I2cBus
{
public:
    bool selectAddress(uint16_t address) override { return g_chip->selectAddress(address); }
    bool write(const uint8_t *data, size_t length) override { return g_chip->write(data, length); }
    bool transferRead(uint16_t address, uint8_t *data, size_t length) override
    {
        const bool ok = g_chip->transferRead(address, data, length);
        // A failed read leaves no bytes, as the replaying bus consumes none for a failed read
        // either.
        if (ok)
            g_answered.insert(g_answered.end(), data, data + length);
        return ok;
    }
    bool transferWrite(uint16_t address, const uint8_t *data, size_t length) override
    {
        return g_chip->transferWrite(address, data, length);
    }
    void waitMicroseconds(uint32_t microseconds) override { g_chip->waitMicroseconds(microseconds); }
    std::string lastError() const override { return g_chip->lastError(); }
};

std::unique_ptr<storage_prep::I2cBus> openRecordingBus(const std::string &) { return std::make_unique<RecordingBus>(); }

// Loads a product code into a fresh chip, lets the tool read it and saves the recorded answers as
// a seed.
bool chipReply(const std::string &path, const std::string &code)
{
    g_chip = std::make_unique<storage_prep::FakeAteccBus>();
    // Without this, the seed would begin with the answers of the previous call.
    g_answered.clear();
    // The reply's count byte comes first, so the code sits one byte earlier in the block.
    storage_prep::FakeAteccBus::Block block{};
    for (size_t i = 0; i < code.size() && i < storage_prep::kProductCodeSize; ++i)
        block[storage_prep::kProductCodeOffset - 1 + i] = uint8_t(code[i]);
    g_chip->setDataBlock(5, 0, block);
    storage_prep::StoragePlatform platform;
    platform.openI2cBus = openRecordingBus;
    storage_prep::StoragePrep tool(platform);
    // The seed is written only if the tool read back the code that was stored, cut to the length
    // the field holds. Whether the tool knows the code does not matter here.
    if (!tool.readManufacturingSettings() || tool.productCode() != code.substr(0, storage_prep::kProductCodeSize))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(g_answered.data()), std::streamsize(g_answered.size()));
    return bool(out);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/gpt_fuzz";
    std::filesystem::create_directories(folder);
    bool ok = image(folder + "/two-partitions.img", 96, {{u"boot", 8}, {u"data", 16}});
    // The call stands before && ok so that a failed seed does not keep the later ones from being
    // written.
    ok = image(folder + "/other-layout.img", 80, {{u"boot", 4}}) && ok;
    const std::string chip = std::string(argv[1]) + "/chip_reply_fuzz";
    std::filesystem::create_directories(chip);
    ok = chipReply(chip + "/accepted.bin", "zun") && ok;
    ok = chipReply(chip + "/other-accepted.bin", "yig") && ok;
    ok = chipReply(chip + "/unknown.bin", "Q7-XL") && ok;
    ok = chipReply(chip + "/full-length.bin", "ABCDEFGH") && ok;
    // One failed seed is enough for a non-zero exit status.
    return ok ? 0 : 1;
}
