/*
 * Formats FAT16 and FAT32 volumes inside image files and judges them in two ways: by decoding the
 * sectors that were written and by running fsck.fat, blkid, mtools and fdisk on the result. The
 * usual path lays down a partition table, formats one partition through the drive functions,
 * closes the drive and reads the image back as a plain file. The sector helpers add
 * partitionStart, so it has to name the partition under test before they are used. Later tests
 * cover refused requests, which must leave the disk as it was, and writes that fail midway.
 */
#include "storage_prep/drive.h"
#include "storage_prep/fat.h"
#include "storage_prep/gpt.h"
#include "tarnix_core/util/progress_handler.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace storage_prep;
using namespace storage_prep_test;

namespace {

// What a formatted volume's boot sector says about itself.
struct Volume
{
    uint32_t type = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t reserved = 0;
    uint32_t fatSectors = 0;
    uint32_t sectors = 0;
    uint32_t clusters = 0;
    uint32_t rootSectors = 0;
};

// Decodes the layout from the boot sector alone, so the tests compare what is on the disk with
// what was asked for. The type is inferred from which FAT size field is in use, not from the
// cluster count; the tests check the count against the type separately.
Volume describe(const QByteArray &boot)
{
    Volume v;
    v.sectorsPerCluster = uint8_t(boot[13]);
    v.reserved = le16(boot, 14);
    // FAT32 leaves the 16-bit FAT size at offset 22 zero and keeps the size in the 32-bit field at
    // offset 36.
    const bool fat32 = le16(boot, 22) == 0;
    v.type = fat32 ? 32 : 16;
    v.fatSectors = fat32 ? le32(boot, 36) : le16(boot, 22);
    // The 16-bit total is zero when the count does not fit it, and the 32-bit field at offset 32
    // then holds the size.
    v.sectors = le16(boot, 19) ? le16(boot, 19) : le32(boot, 32);
    // FAT16 has a fixed root directory of 32-byte entries: 512 entries make 32 sectors. On FAT32
    // the root is an ordinary cluster chain, so it takes nothing from this sum.
    v.rootSectors = fat32 ? 0 : le16(boot, 17) * 32 / 512;
    // What is left after the metadata, in whole clusters: 409600 sectors with 1 reserved, two FATs
    // of 200, 32 root sectors and 8 per cluster give 409167 / 8 = 51145, and the 7 sectors over
    // are not used.
    v.clusters = (v.sectors - v.reserved - 2 * v.fatSectors - v.rootSectors) / v.sectorsPerCluster;
    return v;
}

class FatTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        image = dir.filePath("disk.img");
        // Image partitions rarely match a floppy geometry; mtools must not mind.
        qputenv("MTOOLS_SKIP_CHECK", "1");
    }

    // A GPT disk with one partition of `sectors` from LBA 34.
    void makeGptDisk(uint64_t sectors)
    {
        // The table needs 34 sectors in front (MBR, header, 32 of entries) and 33 at the end. The
        // 68th leaves one usable sector free behind the partition.
        makeImage(image, qint64(sectors + 68) * 512);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(rebuildPartitionTable(image.toStdString(), {{u"data", uint32_t(sectors)}},
                                          openImageBlockDevice, 0));
        testing::internal::GetCapturedStdout();
        // The first usable sector, where the rebuild puts its first partition; partitionSector,
        // fsck and mtoolsImage all count from here.
        partitionStart = 34;
    }

    // Opens and closes the drive around one formatFat call, so the external tools later find the
    // image with no drive open on it. Zero for type or clusterBytes leaves that choice to the
    // formatter.
    bool format(uint32_t index, uint32_t type, uint32_t clusterBytes, const char *label,
                ProgressHandler *progress = nullptr)
    {
        int fd = -1;
        if (!openDrive(image.toStdString(), fd, openImageBlockDevice)) {
            return false;
        }
        const bool result = formatFat(fd, index, type, clusterBytes, label, progress);
        closeDrive(fd);
        return result;
    }

    QByteArray partitionSector(uint64_t relative)
    {
        return readBytes(image, qint64(partitionStart + relative) * 512, 512);
    }

    // fsck.fat reads a whole device: give it the partition as a file of its
    // own, sparse but for the sectors the formatter wrote.
    ProgramRun fsck(const Volume &v)
    {
        const QString part = dir.filePath("part.img");
        makeImage(part, qint64(v.sectors) * 512);
        // The last term covers the first data cluster, which on FAT32 holds the root directory.
        // Without it fsck.fat would be given a blank root instead of the one that was formatted.
        const uint64_t written = v.reserved + 2ull * v.fatSectors + v.rootSectors + v.sectorsPerCluster;
        QFile in(image);
        QFile out(part);
        // ReadWrite matters for the copy: Qt truncates a file opened with WriteOnly alone, and the
        // part would then be shorter than the volume its boot sector describes.
        EXPECT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite));
        in.seek(qint64(partitionStart) * 512);
        for (uint64_t i = 0; i < written; ++i) {
            out.write(in.read(512));
        }
        // Flushes what QFile still buffers, so that fsck.fat sees the whole copy. Its -n option
        // keeps it from repairing anything.
        out.close();
        return runProgram("fsck.fat", {"-n", "-v", part});
    }

    // The mtools notation for a volume inside a larger file takes a byte offset: sector 34 becomes
    // @@17408.
    QString mtoolsImage() const { return QString("%1@@%2").arg(image).arg(partitionStart * 512); }

    QTemporaryDir dir;
    QString image;
    uint64_t partitionStart = 0;
};

// Runs a table of sizes and requests through the formatter and asks independent tools about each
// result. A mistake shared by the formatter and describe would still have to get past fsck.fat,
// blkid and mtools.
TEST_F(FatTest, FormattedVolumesPassTheFileSystemTools)
{
    const struct
    {
        const char *what;
        uint64_t sectors;
        // Zero in either field asks for the automatic choice. For FAT16 on 2 GiB, 64 sectors per
        // cluster would give (4194304 - 1 - 512 - 32) / 64 = 65527 clusters, three above the
        // limit, so 128 is expected.
        uint32_t type, clusterBytes;
        const char *label;
        // The cluster size is in sectors here but in bytes in the request. At 524296 sectors, 8
        // per cluster gives at most 65537 clusters, and the two FATs of about 512 sectors push
        // that below 65525, so 4 is expected.
        uint32_t expectType, expectCluster;
    } cases[] = {
        {"200 MiB, all automatic", 409600, 0, 0, "TIRNEL", 16, 8},
        {"1 GiB, all automatic", 2097152, 0, 0, "DATA", 32, 8},
        {"FAT32 asked for, 512-byte clusters", 614400, 32, 512, "", 32, 1},
        {"automatic type for 2 KiB clusters", 131072, 0, 2048, "           ", 16, 4},
        // Sizes where the usual FAT size estimate leaves the FAT short of
        // an entry for each cluster.
        {"FAT16 where the estimate is short", 301375, 0, 0, "SHORT16", 16, 8},
        {"FAT32 where the estimate is short", 1898124, 0, 0, "SHORT32", 32, 8},
        // Sizes where the usual cluster size gives a count outside the type's
        // range: the cluster size moves until the count fits.
        {"automatic at the smallest FAT32 size", 524296, 0, 0, "EDGE32", 32, 4},
        {"FAT32 asked for on 64 MiB", 131072, 32, 0, "SMALL32", 32, 1},
        {"FAT16 asked for on 2 GiB", 4194304, 16, 0, "BIG16", 16, 128},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        makeGptDisk(c.sectors);
        ASSERT_TRUE(format(0, c.type, c.clusterBytes, c.label));
        const Volume v = describe(partitionSector(0));
        EXPECT_EQ(v.type, c.expectType);
        EXPECT_EQ(v.sectorsPerCluster, c.expectCluster);
        EXPECT_EQ(v.sectors, c.sectors);
        // The FAT must have an entry for every cluster plus the two reserved ones at its start, as
        // cluster numbers begin at 2. With 200 sectors of 2-byte entries there is room for 51200,
        // and 51145 clusters need 51147.
        EXPECT_GE(uint64_t(v.fatSectors) * 512 / (v.type / 8), uint64_t(v.clusters) + 2);

        // Drivers tell FAT16 from FAT32 by the cluster count, so a count outside the range would
        // get the volume read as the other type.
        if (c.expectType == 16) {
            EXPECT_GE(v.clusters, 4085u);
            EXPECT_LE(v.clusters, 65524u);
        } else {
            EXPECT_GE(v.clusters, 65525u);
        }

        const ProgramRun check = fsck(v);
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        // The text is searched as well, so a remark about differing sectors fails the case even
        // when the exit code is 0.
        EXPECT_EQ(check.out.find("differ"), std::string::npos) << check.out;
        // Leaves out the first letter to match both "Warning" and "warning".
        EXPECT_EQ((check.out + check.err).find("arning"), std::string::npos) << check.out << check.err;
        // Needs the part.img that the fsck call above has just made. The -p option probes the file
        // itself instead of asking the cache.
        const ProgramRun probe = runProgram("blkid", {"-p", dir.filePath("part.img")});
        EXPECT_EQ(probe.exitCode, 0) << probe.out << probe.err;
        EXPECT_NE(probe.out.find("TYPE=\"vfat\""), std::string::npos) << probe.out;
        // TYPE is "vfat" for both widths, so only VERSION tells FAT16 from FAT32.
        EXPECT_NE(probe.out.find(QString("VERSION=\"FAT%1\"").arg(c.expectType).toStdString()), std::string::npos)
            << probe.out;

        // From here on the tools work on the partition within the whole disk image, not on the
        // copy.
        const ProgramRun info = runProgram("minfo", {"-i", mtoolsImage(), "::"});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        EXPECT_NE(info.out.find(QString("cluster size: %1 sectors").arg(c.expectCluster).toStdString()),
                  std::string::npos)
            << info.out;

        const QString file = dir.filePath("hello.txt");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Larger than the biggest cluster in the table (128 * 512 = 65536 bytes), so the file
        // needs a chain of two clusters or more in each case: 2 there, 18 with 4096-byte clusters.
        f.write(QByteArray(70000, 'x'));
        f.close();
        EXPECT_EQ(runProgram("mcopy", {"-i", mtoolsImage(), file, "::/hello.txt"}).exitCode, 0);
        const ProgramRun listing = runProgram("mdir", {"-i", mtoolsImage(), "::"});
        EXPECT_NE(listing.out.find("hello    txt     70000"), std::string::npos) << listing.out;
        const ProgramRun copied = runProgram("mtype", {"-i", mtoolsImage(), "::/hello.txt"});
        EXPECT_EQ(copied.out, std::string(70000, 'x'));
    }
}

// Pins the bytes of a FAT32 volume, then the boot sector, FAT and root entry of FAT16 with three
// kinds of label.
TEST_F(FatTest, BootSectorFsInfoFatAndLabelFields)
{
    makeGptDisk(2097152);
    // The label has 13 characters and the field 11, so the checks below expect it cut to
    // "TIRNEL-VOLU".
    ASSERT_TRUE(format(0, 0, 0, "TIRNEL-VOLUME", nullptr));
    const QByteArray boot = partitionSector(0);
    // A short jump over the parameter fields: 0x58 plus the 2 bytes of the instruction lands at
    // offset 90, where the FAT32 boot code starts. The FAT16 fields are shorter, hence 0x3C and
    // offset 62 further down.
    EXPECT_EQ(boot.left(3), QByteArray("\xEB\x58\x90", 3));
    EXPECT_EQ(boot.mid(3, 8), QByteArray("MSWIN4.1"));
    EXPECT_EQ(le16(boot, 11), 512);
    EXPECT_EQ(uint8_t(boot[16]), 2);
    EXPECT_EQ(le16(boot, 17), 0);
    EXPECT_EQ(uint8_t(boot[21]), 0xF8);
    EXPECT_EQ(le16(boot, 24), kImageSectorsPerTrack);
    EXPECT_EQ(le16(boot, 26), kImageHeads);
    // The root directory starts at cluster 2, the first one there is. The next two fields place
    // the FSInfo sector at 1 and the backup boot sector at 6.
    EXPECT_EQ(le32(boot, 44), 2u);
    EXPECT_EQ(le16(boot, 48), 1);
    EXPECT_EQ(le16(boot, 50), 6);
    EXPECT_EQ(uint8_t(boot[66]), 0x29);
    EXPECT_EQ(boot.mid(71, 11), QByteArray("TIRNEL-VOLU"));
    EXPECT_EQ(boot.mid(82, 8), QByteArray("FAT32   "));
    EXPECT_NE(boot.indexOf("This is not a bootable disk."), -1);
    EXPECT_EQ(uint8_t(boot[510]), 0x55);
    EXPECT_EQ(uint8_t(boot[511]), 0xAA);
    // The backup has to be the same to the byte, as fsck.fat compares the two.
    EXPECT_EQ(partitionSector(6), boot);

    const Volume v = describe(boot);
    // FSInfo sits behind the boot sector, and its copy behind the backup: 6 + 1 = 7.
    for (uint64_t lba : {1, 7}) {
        const QByteArray info = partitionSector(lba);
        EXPECT_EQ(le32(info, 0), 0x41615252u);
        EXPECT_EQ(le32(info, 484), 0x61417272u);
        // The root directory already occupies one cluster, number 2, so one fewer is free and the
        // search for free space starts at 3.
        EXPECT_EQ(le32(info, 488), v.clusters - 1);
        EXPECT_EQ(le32(info, 492), 3u);
        EXPECT_EQ(le32(info, 508), 0xAA550000u);
    }
    for (uint32_t fat = 0; fat < 2; ++fat) {
        const QByteArray head = partitionSector(v.reserved + fat * v.fatSectors);
        // Entry 0 carries the media byte 0xF8 in its low bits, entry 1 is an end mark, and entry 2
        // ends the root directory's chain after its single cluster. The 500 bytes after these
        // three entries are zero, meaning free.
        EXPECT_EQ(le32(head, 0), 0x0FFFFFF8u);
        EXPECT_EQ(le32(head, 4), 0x0FFFFFFFu);
        EXPECT_EQ(le32(head, 8), 0x0FFFFFFFu);
        EXPECT_EQ(head.mid(12), QByteArray(500, '\0'));
    }
    // Cluster 2 begins right behind the second FAT. Its first entry is the volume label, marked by
    // attribute 0x08, and no other entry follows.
    const QByteArray root = partitionSector(v.reserved + 2 * v.fatSectors);
    EXPECT_EQ(root.left(11), QByteArray("TIRNEL-VOLU"));
    EXPECT_EQ(uint8_t(root[11]), 0x08);
    EXPECT_EQ(root.mid(12), QByteArray(500, '\0'));

    const struct
    {
        const char *label;
        QByteArray bootLabel;
        // Whether the root directory gets a label entry. An empty or blank label is written as "NO
        // NAME" in the boot sector only, while "ab" is padded to 11 characters and keeps its lower
        // case.
        bool entry;
    } labels[] = {
        {"", QByteArray("NO NAME    "), false},
        {"           ", QByteArray("NO NAME    "), false},
        {"ab", QByteArray("ab         "), true},
    };
    makeGptDisk(409600);
    for (const auto &l : labels) {
        SCOPED_TRACE(l.label);
        ASSERT_TRUE(format(0, 16, 0, l.label));
        const QByteArray fat16Boot = partitionSector(0);
        EXPECT_EQ(fat16Boot.left(3), QByteArray("\xEB\x3C\x90", 3));
        EXPECT_EQ(fat16Boot.mid(43, 11), l.bootLabel);
        EXPECT_EQ(fat16Boot.mid(54, 8), QByteArray("FAT16   "));
        const Volume v16 = describe(fat16Boot);
        // FAT16 has one reserved sector, so the first FAT starts at sector 1; its first two
        // entries are 16 bits wide.
        EXPECT_EQ(le16(partitionSector(1), 0), 0xFFF8);
        EXPECT_EQ(le16(partitionSector(1), 2), 0xFFFF);
        // With FATs of 200 sectors this is sector 401. The entry's 32 bytes are 11 of label, the
        // attribute and 20 zeros.
        const QByteArray rootEntry = partitionSector(1 + 2 * v16.fatSectors).left(32);
        EXPECT_EQ(rootEntry, l.entry ? l.bootLabel + QByteArray(1, '\x08') + QByteArray(20, '\0')
                                     : QByteArray(32, '\0'));
    }
}

TEST_F(FatTest, ProgressRunsOverEveryWrittenSector)
{
    struct Reports
    {
        // Pairs of steps done and total, in the order in which they were reported. The handler
        // gets at them through its user pointer, so this object has to outlive it.
        std::vector<std::pair<uint64_t, uint64_t>> seen;
    } reports;
    makeGptDisk(409600);
    ProgressHandler handler([](uint64_t done, uint64_t total,
                               void *user) { static_cast<Reports *>(user)->seen.emplace_back(done, total); },
                            nullptr, &reports);
    // FAT16 of 409600 sectors, 8 per cluster: 1 reserved, 2 FATs of 200, 32 root sectors.
    const uint64_t steps = 1 + 2 * 200 + 32 + 2;
    // The total has to be set before formatting, as the reports carry it.
    handler.beginStage(steps);
    ASSERT_TRUE(format(0, 0, 0, "P", &handler));
    // Ties the 200 in the step count to the volume: 51147 entries of 2 bytes need 199.8 sectors.
    EXPECT_EQ(describe(partitionSector(0)).fatSectors, 200u);
    ASSERT_GE(reports.seen.size(), 3u);
    EXPECT_EQ(reports.seen.front(), std::make_pair(uint64_t(0), steps));
    // The second report is already at 2. A run of 0, 2, 3 and so on up to 435 has 435 reports,
    // which is the number that the size check below expects.
    EXPECT_EQ(reports.seen[1], std::make_pair(uint64_t(2), steps));
    EXPECT_EQ(reports.seen[reports.seen.size() - 2], std::make_pair(steps - 1, steps));
    EXPECT_EQ(reports.seen.back(), std::make_pair(steps, steps));
    EXPECT_EQ(reports.seen.size(), steps);
}

TEST_F(FatTest, MbrPartitionsFollowCylindersAndGetTheirTypeWhenFormatted)
{
    makeImage(image, 128 << 20);
    const uint64_t total = (128 << 20) / 512;
    int fd = -1;
    ASSERT_TRUE(openDrive(image.toStdString(), fd, openImageBlockDevice));
    // A negative size is in KiB and a positive one a percentage: 2048 sectors, then about 40
    // percent of the disk, then the rest. Only three partitions are expected, so neither the 0 nor
    // the 7 behind it adds one.
    ASSERT_TRUE(writeMbr(fd, {-1024, 40, 100, 0, 7}));
    closeDrive(fd);

    const std::vector<DumpedPartition> parts = sfdiskDump(image);
    ASSERT_EQ(parts.size(), 3u);
    const uint64_t cylinder = kImageHeads * kImageSectorsPerTrack;
    // 1024 KiB from sector 256 end at 2304, a whole cylinder.
    EXPECT_EQ(parts[0].start, 256u);
    EXPECT_EQ(parts[0].size, 2048u);
    EXPECT_EQ(parts[1].start, 2304u);
    EXPECT_EQ((parts[1].start + parts[1].size) % cylinder, 0u);
    // Ending on a cylinder boundary moves the size away from the exact 40 percent, so one cylinder
    // of difference is allowed.
    EXPECT_NEAR(double(parts[1].size), (total - 256) * 0.4, double(cylinder));
    EXPECT_EQ(parts[2].start, parts[1].start + parts[1].size);
    EXPECT_EQ(parts[2].start + parts[2].size, total) << "never beyond the last whole cylinder";
    const QByteArray mbr = readBytes(image, 0, 512);
    // The disk signature at offset 440 must not be zero.
    EXPECT_NE(le32(mbr, 440), 0u);
    EXPECT_EQ(readBytes(image, 512, 15 * 512), QByteArray(15 * 512, '\0'));
    EXPECT_EQ(runProgram("fdisk", {"-l", image}).exitCode, 0);

    const struct
    {
        uint32_t index, type;
        // The type byte expected in the partition's MBR record after formatting: 0x0B for FAT32,
        // 0x06 for FAT16.
        uint8_t typeByte;
    } formats[] = {{1, 32, 0x0B}, {2, 16, 0x06}};
    for (const auto &f : formats) {
        SCOPED_TRACE(f.index);
        // No makeGptDisk call has set this here, and the helpers must look at the partition being
        // formatted.
        partitionStart = parts[f.index].start;
        ASSERT_TRUE(format(f.index, f.type, 0, "MBR"));
        // Records are 16 bytes long from offset 446 with the type at byte 4, so partition 1 has it
        // at 466 and partition 2 at 482.
        EXPECT_EQ(uint8_t(readBytes(image, 446 + 16 * f.index + 4, 1)[0]), f.typeByte);
        const ProgramRun check = fsck(describe(partitionSector(0)));
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    }
    EXPECT_EQ(uint8_t(readBytes(image, 446 + 4, 1)[0]), 0) << "unformatted partitions keep type 0";
}

// Sends requests that cannot be met and compares the message exactly. Where sector 0 of the
// partition is then read, it must still be zero, so validation has to come before the first write.
TEST_F(FatTest, RefusedRequestsWriteNothing)
{
    makeGptDisk(409600);
    const struct
    {
        // Zero again means automatic. The size 1536 is a multiple of 512 but no power of two, so
        // it fails on the second condition alone.
        uint32_t index, type, clusterBytes;
        const char *message;
    } cases[] = {
        {1, 0, 0, "Partition 1 not found in the partition table\n"},
        {0, 12, 0, "Unable to find suitable dist format: 12\n"},
        {0, 0, 1000, "Cluster size 1000 is not a power of two between 512 and 65536 bytes\n"},
        {0, 0, 3 * 512, "Cluster size 1536 is not a power of two between 512 and 65536 bytes\n"},
        {0, 16, 512,
         "Unable to find suitable sectors per cluster for FAT16, sectors: 409600, sectorsPerCluster 1\n"},
        // A cluster size the caller chose is kept, so a count outside the range is refused.
        {0, 32, 4096,
         "FAT32 on 409600 sectors with 8 sectors per cluster gives 51096 clusters, outside the 65525 to "
         "268435445 that FAT32 allows\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(format(c.index, c.type, c.clusterBytes, "X"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(partitionSector(0), QByteArray(512, '\0'));
    }

    // 128 GiB and a little more, sparse: too many clusters of 512 bytes for FAT32.
    makeGptDisk(0x10000001);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(format(0, 32, 512, "X"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to find suitable sectors per cluster for FAT32, sectors: 268435457, sectorsPerCluster 1\n");

    makeGptDisk(60000);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(format(0, 32, 0, "X"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "FAT32 needs more than 65535 sectors, the partition has 60000\n");

    // Too few sectors for the smallest count of either type, even in clusters of one sector.
    makeGptDisk(4000);
    // One reserved sector, two FATs of 16 and 32 root sectors leave 4000 - 65 = 3935 clusters,
    // fewer than the 4085 required.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(format(0, 16, 0, "X"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "FAT16 on 4000 sectors with 1 sectors per cluster gives 3935 clusters, outside the 4085 to "
              "65524 that FAT16 allows\n");
    EXPECT_EQ(partitionSector(0), QByteArray(512, '\0'));
    // Enough sectors to pass the 65535 limit above, but the two FATs take about 1000 of them and
    // leave too few clusters.
    makeGptDisk(66000);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(format(0, 32, 0, "X"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("that FAT32 allows"), std::string::npos);
    EXPECT_EQ(partitionSector(0), QByteArray(512, '\0'));

    // A blank image with no partition table at all, in contrast to the index that was missing from
    // a good table.
    makeImage(image, 1 << 20);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(format(0, 0, 0, "X"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Partition 0 not found in the partition table\n");
    // An MBR record that reaches beyond the device.
    QByteArray mbr(512, '\0');
    // The record starts at sector 100. The next byte set is the third of its 32-bit size, so the
    // size is 0x200000 = 2097152 sectors on a device of 2048.
    mbr[446 + 8] = 100;
    mbr[446 + 14] = 0x20;
    mbr[510] = char(0x55);
    mbr[511] = char(0xAA);
    writeBytes(image, 0, mbr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(format(0, 0, 0, "X"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Partition 0 does not lie on the device\n");
    EXPECT_EQ(readBytes(image, 0, 512), mbr);
}

// A disk whose writes start failing after a number of sectors.
int g_writesLeft = 0;

// Wraps a real image device and passes calls through, except that writes fail once g_writesLeft is
// used up. The counter is global because the drive functions create the disk through an opener,
// which leaves the test no object to configure.
class FailingDisk : public BlockDevice
{
public:
    explicit FailingDisk(std::unique_ptr<BlockDevice> inner) : m_inner(std::move(inner)) {}
    int descriptor() const override { return m_inner->descriptor(); }
    bool seek(uint64_t offset) override { return m_inner->seek(offset); }
    bool read(void *buffer, size_t length) override { return m_inner->read(buffer, length); }
    bool write(const void *buffer, size_t length) override
    {
        // Tests the value before lowering it: with 1 left the first write passes and the next
        // fails, as do those after it. A refused write does not reach the image.
        if (g_writesLeft-- <= 0) {
            return false;
        }
        return m_inner->write(buffer, length);
    }
    bool sizeInBytes(uint64_t &bytes) override { return m_inner->sizeInBytes(bytes); }
    bool geometry(uint32_t &heads, uint32_t &sectors) override { return m_inner->geometry(heads, sectors); }
    bool rereadPartitionTable() override { return m_inner->rereadPartitionTable(); }
    void close() override { m_inner->close(); }
    // A fixed text, so the tests can compare the whole message.
    std::string lastError() const override { return "Input/output error"; }

private:
    std::unique_ptr<BlockDevice> m_inner;
};

std::unique_ptr<BlockDevice> openFailingDisk(const std::string &path, std::string &error)
{
    std::unique_ptr<BlockDevice> inner = openImageBlockDevice(path, error);
    // When the image cannot be opened, the null pointer and the text in error go back to the
    // caller unchanged.
    return inner ? std::make_unique<FailingDisk>(std::move(inner)) : nullptr;
}

TEST_F(FatTest, AFailedWriteFailsTheFormatAndTheTable)
{
    makeGptDisk(409600);
    // Stops at the first write, at the second, and well inside the volume, which has 1 + 400 + 32
    // = 433 sectors of metadata.
    for (int writes : {0, 1, 300}) {
        SCOPED_TRACE(writes);
        g_writesLeft = writes;
        int fd = -1;
        ASSERT_TRUE(openDrive(image.toStdString(), fd, openFailingDisk));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(formatFat(fd, 0, 0, 0, "X", nullptr));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "fwrite error Input/output error\n");
        closeDrive(fd);
    }
    // A table takes 67 sectors (the MBR, two headers and two arrays of 32), so even a failure
    // after 65 must be reported.
    for (int writes : {0, 10, 64, 65}) {
        SCOPED_TRACE(writes);
        g_writesLeft = writes;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(rebuildPartitionTable(image.toStdString(), {{u"data", 100}}, openFailingDisk, 0));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "fwrite error Input/output error\nFailed to write partiton table and create partitions\n");
        testing::internal::GetCapturedStdout();
    }
}

} // namespace
