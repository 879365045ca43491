#include "storage_prep/platform/fake_atecc_bus.h"
#include "storage_prep/storage_prep.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace storage_prep;
using namespace storage_prep_test;

namespace {

// The tool opens and closes its bus itself; the test keeps the chip to look
// at the exchange afterwards.
FakeAteccBus *g_chip = nullptr;

class BorrowedBus : public I2cBus
{
public:
    bool selectAddress(uint16_t a) override { return g_chip->selectAddress(a); }
    bool write(const uint8_t *d, size_t n) override { return g_chip->write(d, n); }
    bool transferRead(uint16_t a, uint8_t *d, size_t n) override { return g_chip->transferRead(a, d, n); }
    bool transferWrite(uint16_t a, const uint8_t *d, size_t n) override
    {
        return g_chip->transferWrite(a, d, n);
    }
    void waitMicroseconds(uint32_t us) override { g_chip->waitMicroseconds(us); }
    std::string lastError() const override { return g_chip->lastError(); }
};

std::unique_ptr<I2cBus> openBorrowedBus(const std::string &)
{
    return g_chip ? std::make_unique<BorrowedBus>() : nullptr;
}

FakeAteccBus::Block blockWithCode(const std::string &code)
{
    FakeAteccBus::Block block{};
    block.fill(0xA5);
    std::fill(block.begin() + 11, block.begin() + 19, 0);
    std::memcpy(block.data() + 11, code.data(), std::min<size_t>(code.size(), 8));
    return block;
}

class StoragePrepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chip.setDataBlock(5, 0, blockWithCode("zun"));
        chip.setDataBlock(5, 1, blockWithCode("yig"));
        g_chip = &chip;
        platform.i2cPath = "/dev/null";
        platform.openI2cBus = openBorrowedBus;
    }
    void TearDown() override { g_chip = nullptr; }

    FakeAteccBus chip;
    StoragePlatform platform;
};

using Op = FakeAteccBus::Operation;

TEST_F(StoragePrepTest, ChipExchangeReadsTheCodeFromSlotFive)
{
    StoragePrep tool(platform);
    ASSERT_TRUE(tool.readManufacturingSettings());
    EXPECT_STREQ(tool.productCode(), "zun");

    const uint8_t command[] = {0x07, 0x02, 0x82, 0x28, 0x00};
    EXPECT_EQ(FakeAteccBus::crc16(command, sizeof command), 0x500A);

    const std::vector<FakeAteccBus::Event> &events = chip.events();
    ASSERT_EQ(events.size(), 9u);
    const struct
    {
        Op op;
        uint16_t address;
        std::vector<uint8_t> bytes;
        uint32_t length;
    } expected[] = {
        {Op::Select, 0x00, {}, 0},
        {Op::Write, 0x00, {0x00}, 0},
        {Op::Select, 0x64, {}, 0},
        {Op::Wait, 0, {}, 3500},
        {Op::TransferRead, 0x64, {}, 4},
        {Op::Wait, 0, {}, 5000},
        {Op::TransferWrite, 0x64, {0x03, 0x07, 0x02, 0x82, 0x28, 0x00, 0x0A, 0x50}, 0},
        {Op::Wait, 0, {}, 5000},
        {Op::TransferRead, 0x64, {}, 35},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].operation, expected[i].op);
        EXPECT_EQ(events[i].address, expected[i].address);
        EXPECT_EQ(events[i].length, expected[i].length);
        if (expected[i].op == Op::Write || expected[i].op == Op::TransferWrite) {
            EXPECT_EQ(events[i].bytes, expected[i].bytes);
        }
    }
    // The chip answered the Read itself (count 35 and a valid CRC), not an error status.
    ASSERT_EQ(events[8].bytes.size(), 35u);
    EXPECT_EQ(events[8].bytes[0], 35);
    const uint16_t crc = FakeAteccBus::crc16(events[8].bytes.data(), 33);
    EXPECT_EQ(events[8].bytes[33] | events[8].bytes[34] << 8, crc);
    EXPECT_EQ(events[4].bytes, (std::vector<uint8_t>{0x04, 0x11, 0x33, 0x43}));
}

TEST_F(StoragePrepTest, OnlyKnownProductCodesAddTheSettingsPartition)
{
    const struct
    {
        std::string code;
        bool accepted;
        std::string printed;
    } cases[] = {
        {"zun", true, ""},       {"yig", true, ""}, {"ZUN", false, "ZUN"},
        {"zun5", false, "zun5"}, {"", false, ""},   {"zunzunzu", false, "zunzunzu"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        FakeAteccBus fresh;
        fresh.setDataBlock(5, 0, blockWithCode(c.code));
        g_chip = &fresh;
        StoragePrep tool(platform);
        ASSERT_TRUE(tool.readManufacturingSettings());
        testing::internal::CaptureStderr();
        EXPECT_EQ(tool.defineProductPartitions(), c.accepted);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.accepted ? "" : "Invalid image name " + c.printed + "\n");
        ASSERT_EQ(tool.partitions().size(), c.accepted ? 6u : 5u);
        if (c.accepted) {
            EXPECT_EQ(tool.partitions().back().name, u"settings");
            EXPECT_EQ(tool.partitions().back().size, 16384u);
        }
    }
    g_chip = &chip;
}

TEST_F(StoragePrepTest, ChipFailuresStopTheToolWithStatusOne)
{
    const struct
    {
        FakeAteccBus::Failure failure;
        bool busMissing;
        std::string out, err;
    } cases[] = {
        {FakeAteccBus::Failure::None, true, "unable to open i2c device\n", ""},
        {FakeAteccBus::Failure::WakeReply, false, "", "read wakeup error Input/output error\n"},
        {FakeAteccBus::Failure::Request, false, "", "read request error Input/output error\n"},
        {FakeAteccBus::Failure::Response, false, "", "read wakeup error Input/output error\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.out + c.err);
        FakeAteccBus failing;
        failing.failAt(c.failure);
        g_chip = c.busMissing ? nullptr : &failing;
        StoragePrep tool(platform);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(tool.run(), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.err + "failed to read manu settings from crypto\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    }
    g_chip = &chip;
}

// The test build of the program, on its image file and simulated chip.
class StoragePrepProgramTest : public ::testing::Test
{
protected:
    const QString image = STORAGE_PREP_IMAGE_PATH;
    const QString chipFile = STORAGE_PREP_CHIP_PATH;

    void setCode(const std::string &code)
    {
        QFile::remove(chipFile);
        QFile f(chipFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const FakeAteccBus::Block block = blockWithCode(code);
        f.write(reinterpret_cast<const char *>(block.data()), block.size());
    }

    ProgramRun runTool() { return runProgram(STORAGE_PREP_ON_IMAGE, {}); }
};

const char *const kRebuildOut = "Partition structure incorrect, rebuilding partitions\n"
                                "building partitions with partitions size 6\n"
                                "Created partitions successfully\n";

QString sixPartitions(uint32_t linuxASize)
{
    return QString("label: gpt\n"
                   "start=4096, size=8, name=bank_select\n"
                   "size=%1, name=linux-a\n"
                   "size=98304, name=rootfs-a\n"
                   "size=16384, name=linux-b\n"
                   "size=98304, name=rootfs-b\n"
                   "size=16384, name=settings\n")
        .arg(linuxASize);
}

// One test, because every run of the program uses the same image path.
TEST_F(StoragePrepProgramTest, ExitStatusAndMessages)
{
    const qint64 size = 256ll << 20;

    // No chip file: the bus device cannot be opened.
    QFile::remove(chipFile);
    makeImage(image, size);
    ProgramRun run = runTool();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "unable to open i2c device\n");
    EXPECT_EQ(run.err, "failed to read manu settings from crypto\n");

    for (const std::string code : {"ZUN", "zun5", "abc"}) {
        SCOPED_TRACE(code);
        setCode(code);
        run = runTool();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Invalid image name " + code + "\nfailed to define product specific partitions\n");
        EXPECT_EQ(readBytes(image, 0, 64 * 512), QByteArray(64 * 512, '\0')) << "nothing written";
    }

    // A blank disk gets the table; the next run finds it right.
    setCode("zun");
    run = runTool();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, kRebuildOut);
    EXPECT_EQ(run.err, "No valid GPT table found\n");
    const ProgramRun verify = runProgram("sgdisk", {"-v", image});
    EXPECT_NE(verify.out.find("No problems found"), std::string::npos) << verify.out;
    ASSERT_EQ(sfdiskDump(image).size(), 6u);
    EXPECT_EQ(sfdiskDump(image)[1].start, 42u);

    setCode("yig");
    run = runTool();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    // The right layout elsewhere on the disk, and with a seventh partition, is left alone.
    for (const QString &extra : {QString(), QString("size=4096, name=data\n")}) {
        SCOPED_TRACE(extra.toStdString());
        runSfdisk(image, sixPartitions(16384) + extra);
        const QByteArray before = readBytes(image, 0, 40 * 512);
        run = runTool();
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(readBytes(image, 0, 40 * 512), before);
    }

    // linux-a 8 sectors short: rebuilt.
    runSfdisk(image, sixPartitions(16376));
    run = runTool();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, kRebuildOut);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(sfdiskDump(image).at(1).size, 16384u);
    EXPECT_EQ(runTool().exitCode, 0);

    // Too few partitions.
    runSfdisk(image, "label: gpt\nsize=8, name=bank_select\n");
    run = runTool();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Incorrect number of partitions on the device\n");

    // A disk too small for the layout: refused, untouched, and not reported as right.
    makeImage(image, 64ll << 20);
    run = runTool();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Partition structure incorrect, rebuilding partitions\n"
                       "building partitions with partitions size 6\n");
    EXPECT_NE(run.err.find("does not fit the usable sectors 34 to 131038\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Failed to write partiton table and create partitions\n"), std::string::npos);
    EXPECT_EQ(readBytes(image, 0, 64 * 512), QByteArray(64 * 512, '\0'));

    // No disk at all.
    QFile::remove(image);
    run = runTool();
    EXPECT_EQ(run.exitCode, 1);
    const std::string openFailure =
        "openDrive error No such file or directory\nFailed to open disk " + image.toStdString() + "\n";
    EXPECT_EQ(run.err, openFailure + openFailure);
}

} // namespace
