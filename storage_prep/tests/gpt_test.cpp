/*
 * Writes GPT tables to image files and checks them from two sides: the bytes and partitioning
 * tools confirm what was written, and tables made by sfdisk or damaged on purpose test what the
 * checker accepts. The fixture gives each test a blank image of 256 MiB and wraps the drive
 * functions so that a drive is open only for one call. Changes to the image persist within a test,
 * so one that needs a clean start makes the image again. Console output is captured and often
 * compared word for word, since the messages are part of the tested behaviour.
 */
#include "storage_prep/crc32.h"
#include "storage_prep/drive.h"
#include "storage_prep/gpt.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace storage_prep;
using namespace storage_prep_test;

namespace {

// Names and sizes in 512-byte sectors. Together they take 245768 sectors, which end at sector
// 245801 when packed from 34.
const std::vector<PartitionSpec> kLayout = {{u"bank_select", 8}, {u"linux-a", 16384},  {u"rootfs-a", 98304},
                                            {u"linux-b", 16384}, {u"rootfs-b", 98304}, {u"settings", 16384}};

constexpr qint64 kImageBytes = 256ll << 20;
// 524288 sectors, so the last one, which holds the backup header, is 524287.
constexpr uint64_t kImageSectors = kImageBytes / 512;

class GptTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        image = dir.filePath("disk.img");
        makeImage(image, kImageBytes);
    }

    // The final 0 removes the pause after a rebuild, as an image gets no device nodes to wait for.
    bool rebuild(const std::vector<PartitionSpec> &layout = kLayout)
    {
        return rebuildPartitionTable(image.toStdString(), layout, openImageBlockDevice, 0);
    }

    bool check(const std::vector<PartitionSpec> &layout = kLayout)
    {
        return checkPartitionTable(image.toStdString(), layout, openImageBlockDevice);
    }

    // False also when the drive does not open, so a true result proves both the opening and the
    // table.
    bool valid()
    {
        int fd = -1;
        if (!openDrive(image.toStdString(), fd, openImageBlockDevice)) {
            return false;
        }
        const bool result = isValidGpt(fd);
        closeDrive(fd);
        return result;
    }

    // An empty result can mean a failed opening as well as a table without readable entries.
    std::vector<GptEntry> entries()
    {
        int fd = -1;
        if (!openDrive(image.toStdString(), fd, openImageBlockDevice)) {
            return {};
        }
        std::vector<GptEntry> result = readGptEntries(fd);
        closeDrive(fd);
        return result;
    }

    // Rewrites a header field and seals the header with a correct CRC again, so
    // that only the field itself can make the table invalid.
    void patchHeader(uint64_t lba, int offset, const QByteArray &bytes)
    {
        QByteArray header = readBytes(image, qint64(lba) * 512, 512);
        header.replace(offset, bytes.size(), bytes);
        // Reads the size after the patch, so a changed header size is also the length that the CRC
        // covers. The cap keeps a size of 513 from reading past the 512 bytes held here.
        const uint32_t size = std::min<uint32_t>(le32(header, 12), 512);
        // The CRC is computed with its own field set to zero, so this has to come before the
        // calculation.
        header.replace(16, 4, QByteArray(4, '\0'));
        const uint32_t crc = crc32(header.constData(), size);
        header.replace(16, 4, QByteArray(reinterpret_cast<const char *>(&crc), 4));
        writeBytes(image, qint64(lba) * 512, header);
    }

    // Copies the value as it lies in memory, which matches the little-endian GPT fields on a
    // little-endian host.
    static QByteArray u32(uint32_t v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }
    static QByteArray u64(uint64_t v) { return QByteArray(reinterpret_cast<const char *>(&v), 8); }

    // Another tool writes the layout, at positions of its own choosing.
    void writeWithSfdisk(const std::vector<std::pair<std::string, uint64_t>> &parts, uint64_t firstStart)
    {
        QString script = "label: gpt\n";
        uint64_t start = firstStart;
        for (const auto &[name, size] : parts) {
            script += QString("start=%1, size=%2, name=%3\n")
                          .arg(start)
                          .arg(size)
                          .arg(QString::fromStdString(name));
            // Leaves a gap of 2048 sectors: with the first partition at 2048 and 8 sectors long,
            // the second starts at 4104. A checker that compared positions would reject this
            // layout.
            start += size + 2048;
        }
        runSfdisk(image, script);
    }

    QTemporaryDir dir;
    QString image;
};

// Lets sgdisk, sfdisk, fdisk and gdisk judge a rebuilt table, so that its validity does not rest
// on the project's own reader.
TEST_F(GptTest, RebuiltTableIsAcceptedByPartitioningTools)
{
    testing::internal::CaptureStdout();
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "building partitions with partitions size 6\nCreated partitions successfully\n");

    const ProgramRun verify = runProgram("sgdisk", {"-v", image});
    EXPECT_EQ(verify.exitCode, 0);
    EXPECT_NE(verify.out.find("No problems found"), std::string::npos) << verify.out;

    const std::vector<DumpedPartition> parts = sfdiskDump(image);
    ASSERT_EQ(parts.size(), 6u);
    // Partitions are packed without gaps from sector 34: 34 + 8 = 42, 42 + 16384 = 16426, and so
    // on.
    const uint64_t starts[] = {34, 42, 16426, 114730, 131114, 229418};
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].start, starts[i]);
        EXPECT_EQ(parts[i].size, kLayout[i].size);
        EXPECT_EQ(parts[i].type, "8DA63339-0007-60C0-C436-083AC8230908");
    }
    EXPECT_EQ(parts[0].name, "bank_select");
    EXPECT_EQ(parts[5].name, "settings");
    EXPECT_EQ(parts[5].start + parts[5].size - 1, 245801u);

    const ProgramRun fdisk = runProgram("fdisk", {"-l", image});
    EXPECT_EQ(fdisk.exitCode, 0);
    EXPECT_NE(fdisk.out.find("Disklabel type: gpt"), std::string::npos) << fdisk.out;
    // Without such options gdisk is interactive, so the commands to verify and to quit are piped
    // in.
    const ProgramRun gdisk = runProgram("sh", {"-c", "printf 'v\\nq\\n' | gdisk " + image});
    EXPECT_NE(gdisk.out.find("No problems found"), std::string::npos) << gdisk.out;
}

TEST_F(GptTest, WrittenStructuresHaveTheFixedGeometry)
{
    ASSERT_TRUE(rebuild());
    const QByteArray mbr = readBytes(image, 0, 512);
    // The protective MBR record: type 0xEE, from sector 1 over the rest of the disk, so that tools
    // which know only MBR see the disk as taken.
    EXPECT_EQ(uint8_t(mbr[450]), 0xEE);
    EXPECT_EQ(le32(mbr, 454), 1u);
    EXPECT_EQ(le32(mbr, 458), kImageSectors - 1);
    EXPECT_EQ(uint8_t(mbr[510]), 0x55);
    EXPECT_EQ(uint8_t(mbr[511]), 0xAA);

    const struct
    {
        // The two headers mirror each other: each names its own sector, the other's sector and its
        // own entry array. The backup array lies in the 32 sectors before the backup header, hence
        // kImageSectors - 33.
        uint64_t lba, myLba, alternate, entries;
    } headers[] = {{1, 1, kImageSectors - 1, 2},
                   {kImageSectors - 1, kImageSectors - 1, 1, kImageSectors - 33}};
    for (const auto &h : headers) {
        SCOPED_TRACE(h.lba);
        const QByteArray header = readBytes(image, qint64(h.lba) * 512, 512);
        EXPECT_EQ(header.left(8), QByteArray("EFI PART"));
        EXPECT_EQ(le32(header, 8), 0x00010000u);
        EXPECT_EQ(le32(header, 12), 92u);
        EXPECT_EQ(le64(header, 24), h.myLba);
        EXPECT_EQ(le64(header, 32), h.alternate);
        // Sectors 0 and 1 and the 32 sectors of entries come first, so 34 is the first usable one.
        EXPECT_EQ(le64(header, 40), 34u);
        EXPECT_EQ(le64(header, 48), kImageSectors - 34);
        EXPECT_EQ(le64(header, 72), h.entries);
        // 128 entries of 128 bytes are 16384 bytes, the 32 sectors compared below.
        EXPECT_EQ(le32(header, 80), 128u);
        EXPECT_EQ(le32(header, 84), 128u);
        EXPECT_EQ(header.mid(92), QByteArray(512 - 92, '\0'));
    }
    const QByteArray primaryArray = readBytes(image, 2 * 512, 32 * 512);
    EXPECT_EQ(primaryArray, readBytes(image, qint64(kImageSectors - 33) * 512, 32 * 512));
    // The first three GUID fields are stored little-endian, so 8DA63339 appears as 39 33 A6 8D,
    // while the last eight bytes keep the order of the text form.
    const unsigned char typeGuid[] = {0x39, 0x33, 0xA6, 0x8D, 0x07, 0x00, 0xC0, 0x60,
                                      0xC4, 0x36, 0x08, 0x3A, 0xC8, 0x23, 0x09, 0x08};
    EXPECT_EQ(primaryArray.left(16), QByteArray(reinterpret_cast<const char *>(typeGuid), 16));
    // Six entries are in use; the other 122 must be zero to count as unused.
    EXPECT_EQ(primaryArray.mid(6 * 128), QByteArray(122 * 128, '\0'));

    std::set<Guid> guids;
    for (const GptEntry &e : entries()) {
        guids.insert(e.uniqueGuid);
    }
    // Adding the zero GUID makes one count prove both points: a duplicate or a zero among the six
    // would leave fewer than 7.
    guids.insert(Guid{});
    EXPECT_EQ(guids.size(), 7u) << "partition GUIDs must be distinct and not zero";
}

// Shows what counts as a match: names and sizes in the expected order. Start sectors do not
// matter, and partitions behind the expected ones are allowed.
TEST_F(GptTest, CheckComparesNamesAndSizesInOrder)
{
    const struct
    {
        const char *what;
        std::vector<std::pair<std::string, uint64_t>> disk;
        bool matches;
    } cases[] = {
        {"same layout elsewhere on the disk",
         {{"bank_select", 8},
          {"linux-a", 16384},
          {"rootfs-a", 98304},
          {"linux-b", 16384},
          {"rootfs-b", 98304},
          {"settings", 16384}},
         true},
        {"a seventh partition after the six",
         {{"bank_select", 8},
          {"linux-a", 16384},
          {"rootfs-a", 98304},
          {"linux-b", 16384},
          {"rootfs-b", 98304},
          {"settings", 16384},
          {"data", 4096}},
         true},
        {"linux-a 8 sectors short",
         {{"bank_select", 8},
          {"linux-a", 16376},
          {"rootfs-a", 98304},
          {"linux-b", 16384},
          {"rootfs-b", 98304},
          {"settings", 16384}},
         false},
        {"a name differs",
         {{"bank_select", 8},
          {"linux-a", 16384},
          {"rootfs-a", 98304},
          {"linux-b", 16384},
          {"rootfs-c", 98304},
          {"settings", 16384}},
         false},
        {"two partitions swapped",
         {{"bank_select", 8},
          {"linux-b", 16384},
          {"rootfs-a", 98304},
          {"linux-a", 16384},
          {"rootfs-b", 98304},
          {"settings", 16384}},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeWithSfdisk(c.disk, 2048);
        testing::internal::CaptureStderr();
        EXPECT_EQ(check(), c.matches);
        // A layout that differs is an ordinary answer, not an error, so nothing is printed for it.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }

    // Fewer partitions than expected is the one mismatch here that has a message of its own.
    writeWithSfdisk({{"bank_select", 8}, {"linux-a", 16384}}, 2048);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(check());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Incorrect number of partitions on the device\n");
}

// Damages a good table in one way per case and expects the validity test, the reader and the
// layout check to agree that it is unusable.
TEST_F(GptTest, DamagedTablesAreInvalid)
{
    const struct
    {
        const char *what;
        // Gets the fixture as a parameter so that the table can hold plain lambdas. The case with
        // an upper half adds 2^32 to the alternate LBA, which a reader that keeps only 32 bits
        // would take for the right sector.
        std::function<void(GptTest &)> damage;
    } cases[] = {
        {"intact", [](GptTest &) {}},
        {"backup header missing",
         [](GptTest &t) { writeBytes(t.image, qint64(kImageSectors - 1) * 512, QByteArray(512, '\0')); }},
        {"disk grew: alternate LBA is not the last sector",
         [](GptTest &t) { QFile(t.image).resize(kImageBytes + 1024 * 1024); }},
        {"alternate LBA with an upper half",
         [](GptTest &t) { t.patchHeader(1, 32, u64(kImageSectors - 1 + (1ull << 32))); }},
        {"header size 91", [](GptTest &t) { t.patchHeader(1, 12, u32(91)); }},
        {"header size 513", [](GptTest &t) { t.patchHeader(1, 12, u32(513)); }},
        {"revision", [](GptTest &t) { t.patchHeader(1, 8, u32(0x00020000)); }},
        {"signature", [](GptTest &t) { t.patchHeader(1, 0, "EFI TRAP"); }},
        {"header CRC", [](GptTest &t) { writeBytes(t.image, 512 + 16, u32(0x12345678)); }},
        {"entry array changed", [](GptTest &t) { writeBytes(t.image, 2 * 512 + 60, "x"); }},
        {"backup entry array differs",
         [](GptTest &t) {
             // Offset 60 is the third character of the first entry's name, so "bank_select"
             // becomes "baxk_select" in the backup only.
             writeBytes(t.image, qint64(kImageSectors - 33) * 512 + 60, "x");
             QByteArray backupArray = readBytes(t.image, qint64(kImageSectors - 33) * 512, 32 * 512);
             // Stores the CRC of the changed array at offset 88 and seals the header again. The
             // backup is then consistent in itself, and only a comparison with the primary array
             // can reveal the change.
             t.patchHeader(kImageSectors - 1, 88, u32(crc32(backupArray.constData(), backupArray.size())));
         }},
        {"entry count beyond the disk", [](GptTest &t) { t.patchHeader(1, 80, u32(0xFFFFFFFF)); }},
        {"protective record type", [](GptTest &t) { writeBytes(t.image, 450, QByteArray(1, '\x83')); }},
        {"boot signature", [](GptTest &t) { writeBytes(t.image, 510, QByteArray(2, '\0')); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Damage stays in the file, and one case even makes it longer, so each case starts from a
        // new image and a new table.
        makeImage(image, kImageBytes);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(rebuild());
        testing::internal::GetCapturedStdout();
        c.damage(*this);
        // The undamaged case is the control: it shows that the others fail because of their damage
        // and not because of the setup.
        const bool intact = std::string(c.what) == "intact";
        EXPECT_EQ(valid(), intact);
        // An invalid table must give no entries at all, even where most of the array is still
        // readable.
        EXPECT_EQ(entries().size(), intact ? 6u : 0u);
        testing::internal::CaptureStderr();
        EXPECT_EQ(check(), intact);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), intact ? "" : "No valid GPT table found\n");
    }
}

// Passes entries through writeGpt and readGptEntries to find what is lost or shifted on the way.
TEST_F(GptTest, EntriesReadBackAsWritten)
{
    const std::u16string longName = u"a-name-of-forty-units-which-is-too-long";
    ASSERT_EQ(longName.size(), 39u);
    int fd = -1;
    ASSERT_TRUE(openDrive(image.toStdString(), fd, openImageBlockDevice));
    std::vector<GptEntry> written(2);
    // Sets the highest and the lowest attribute bit, so a value cut to 32 bits would show.
    written[0] = {kPartitionTypeGuid, newGuid(), 34, 100, 0x8000000000000001ull, longName};
    // A partition of one sector has the same first and last LBA, which catches an error of one in
    // the size. Its name goes beyond ASCII.
    written[1] = {kPartitionTypeGuid, newGuid(), 134, 1, 0, u"\u00e9t\u00e9"};
    ASSERT_TRUE(writeGpt(fd, written));
    const std::vector<GptEntry> read = readGptEntries(fd);
    closeDrive(fd);
    ASSERT_EQ(read.size(), 2u);
    // The name field has 72 bytes, which is 36 UTF-16 units, so the last three of the 39 are
    // dropped.
    EXPECT_EQ(read[0].name, longName.substr(0, 36));
    EXPECT_EQ(read[0].firstLba, 34u);
    EXPECT_EQ(read[0].sizeSectors, 100u);
    EXPECT_EQ(read[0].attributes, 0x8000000000000001ull);
    EXPECT_EQ(read[0].uniqueGuid, written[0].uniqueGuid);
    EXPECT_EQ(read[1].name, u"\u00e9t\u00e9");
    EXPECT_EQ(read[1].sizeSectors, 1u);
    EXPECT_EQ(sfdiskDump(image).at(0).name, "a-name-of-forty-units-which-is-too-l");
}

// Tests the limits of the usable area from both sides and requires a refused layout to leave the
// image blank.
TEST_F(GptTest, LayoutsThatDoNotFitAreRefusedUntouched)
{
    // 2 MiB: the six partitions need 120 MiB.
    makeImage(image, 2 << 20);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rebuild());
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // The image has 4096 sectors, and the last usable one is 4096 - 34 = 4062.
    EXPECT_NE(err.find("does not fit the usable sectors 34 to 4062"), std::string::npos) << err;
    EXPECT_NE(err.find("Failed to write partiton table and create partitions\n"), std::string::npos);
    EXPECT_EQ(readBytes(image, 0, 2 << 20), QByteArray(2 << 20, '\0'));

    // A layout that ends exactly at the last usable sector fits.
    makeImage(image, kImageBytes);
    testing::internal::CaptureStdout();
    // The size is 524221 sectors; from sector 34 it ends at 524254, which is kImageSectors - 34.
    // The rebuild further down asks for one sector more and must fail.
    EXPECT_TRUE(rebuild({{u"all", uint32_t(kImageSectors - 34 - 34 + 1)}}));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(runProgram("sgdisk", {"-v", image}).exitCode, 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rebuild({{u"all", uint32_t(kImageSectors - 34 - 34 + 2)}}));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();

    int fd = -1;
    ASSERT_TRUE(openDrive(image.toStdString(), fd, openImageBlockDevice));
    // An empty list is refused as well, and so is the list of 128 entries after it.
    EXPECT_FALSE(writeGpt(fd, {}));
    EXPECT_FALSE(writeGpt(fd, std::vector<GptEntry>(128, GptEntry{kPartitionTypeGuid, {}, 34, 1, 0, u"x"})));
    closeDrive(fd);
}

TEST_F(GptTest, DriveErrorsAreReportedWithTheSystemText)
{
    testing::internal::CaptureStderr();
    int fd = -1;
    EXPECT_FALSE(openDrive(dir.filePath("missing.img").toStdString(), fd, openImageBlockDevice));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "openDrive error No such file or directory\n");

    ASSERT_TRUE(openDrive(image.toStdString(), fd, openImageBlockDevice));
    EXPECT_EQ(driveSectorCount(fd), kImageSectors);
    EXPECT_EQ(driveInfo(fd)->heads, kImageHeads);
    EXPECT_EQ(driveInfo(fd)->sectorsPerTrack, kImageSectorsPerTrack);
    uint8_t sector[512];
    testing::internal::CaptureStderr();
    // Sectors count from 0, so kImageSectors is the first one past the end. The read gets no
    // bytes, and the error has its own text because errno is not set in that case.
    EXPECT_FALSE(readSector(fd, kImageSectors, sector));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "fread error Unexpected end of device\n");
    testing::internal::CaptureStderr();
    // This sector would start at byte 2^69. In 64 bits that product wraps to 0, the place of the
    // MBR, so an error is expected instead of a write there.
    EXPECT_FALSE(writeSector(fd, uint64_t(1) << 60, sector));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "lseek error Invalid argument\n");
    closeDrive(fd);
    // A closed handle gives a count of 0.
    EXPECT_EQ(driveSectorCount(fd), 0u);

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // No table has been written in this test, so the image is still blank. The missing file then
    // adds two messages, one from opening the drive and one from the check.
    EXPECT_FALSE(check());
    EXPECT_FALSE(
        checkPartitionTable(dir.filePath("missing.img").toStdString(), kLayout, openImageBlockDevice));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "No valid GPT table found\nopenDrive error No such file or directory\nFailed to open disk " +
                  dir.filePath("missing.img").toStdString() + "\n");
}

} // namespace
