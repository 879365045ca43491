#include "storage_prep/drive.h"
#include "storage_prep/gpt.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace storage_prep;
using namespace storage_prep_test;

namespace {

// The Linux block device on a loop device over an image file, where the
// machine lets the test attach one; the image-file tests cover the rest.
class LoopDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        image = dir.filePath("disk.img");
        makeImage(image, 256ll << 20);
        const ProgramRun attach = runProgram("losetup", {"--find", "--show", "--partscan", image});
        device = QString::fromStdString(attach.out).trimmed();
        if (attach.exitCode != 0 || !device.startsWith("/dev/loop")) {
            GTEST_SKIP() << "no loop device can be attached here: " << attach.err;
        }
    }

    void TearDown() override
    {
        if (!device.isEmpty()) {
            runProgram("losetup", {"--detach", device});
        }
    }

    QTemporaryDir dir;
    QString image;
    QString device;
};

TEST_F(LoopDeviceTest, KernelSizeTableRereadAndMissingGeometry)
{
    std::string error;
    std::unique_ptr<BlockDevice> loop = openLinuxBlockDevice(device.toStdString(), error);
    ASSERT_TRUE(loop) << error;
    uint64_t bytes = 0;
    ASSERT_TRUE(loop->sizeInBytes(bytes));
    EXPECT_EQ(bytes, uint64_t(256) << 20);

    // Loop devices have no geometry, and the tool needs one: it refuses them.
    uint32_t heads = 0;
    uint32_t sectors = 0;
    EXPECT_FALSE(loop->geometry(heads, sectors));
    EXPECT_EQ(loop->lastError(), "Inappropriate ioctl for device");
    int fd = -1;
    EXPECT_FALSE(openDrive(device.toStdString(), fd, openLinuxBlockDevice));

    // The kernel re-reads a table written into the image behind the device.
    const std::vector<PartitionSpec> layout = {{u"bank_select", 8},  {u"linux-a", 16384},
                                               {u"rootfs-a", 98304}, {u"linux-b", 16384},
                                               {u"rootfs-b", 98304}, {u"settings", 16384}};
    testing::internal::CaptureStdout();
    ASSERT_TRUE(rebuildPartitionTable(image.toStdString(), layout, openImageBlockDevice, 0));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loop->rereadPartitionTable()) << loop->lastError();
    const ProgramRun verify = runProgram("sgdisk", {"-v", device});
    EXPECT_NE(verify.out.find("No problems found"), std::string::npos) << verify.out;
    loop->close();
}

} // namespace
