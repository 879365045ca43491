/*
 * Times the check and rebuild of a partition table and the FAT32 format on image files, with
 * mkfs.fat alongside for scale. Each benchmark makes its image in a temporary folder before the
 * timed loop and skips with an error if that fails, so preparation is not counted.
 */
#include "storage_prep/drive.h"
#include "storage_prep/fat.h"
#include "storage_prep/gpt.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace storage_prep;

namespace {

// Sizes are in 512-byte sectors: 16384 is 8 MiB and 98304 is 48 MiB, so the whole layout takes
// about 120 MiB of the 4 GiB image.
const std::vector<PartitionSpec> kLayout = {{u"bank_select", 8}, {u"linux-a", 16384},  {u"rootfs-a", 98304},
                                            {u"linux-b", 16384}, {u"rootfs-b", 98304}, {u"settings", 16384}};

constexpr qint64 kGiB = 1ll << 30;

// resize() sets the length without writing data, so on a file system with holes even 4 GiB takes
// next to no space, and the image reads as zeros.
bool makeSparseImage(const QString &path, qint64 bytes)
{
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(bytes);
}

void BM_CheckTable4GiB(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string image = dir.filePath("disk.img").toStdString();
    // The table is built once from the same layout, so the loop times the check of a table that is
    // there.
    if (!makeSparseImage(dir.filePath("disk.img"), 4 * kGiB) ||
        !rebuildPartitionTable(image, kLayout, openImageBlockDevice, 0)) {
        state.SkipWithError("cannot prepare the image");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(checkPartitionTable(image, kLayout, openImageBlockDevice));
    }
}
BENCHMARK(BM_CheckTable4GiB)->Unit(benchmark::kMicrosecond);

// Each rebuild prints its two lines.
void BM_RebuildTable4GiB(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string image = dir.filePath("disk.img").toStdString();
    if (!makeSparseImage(dir.filePath("disk.img"), 4 * kGiB)) {
        state.SkipWithError("cannot prepare the image");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(rebuildPartitionTable(image, kLayout, openImageBlockDevice, 0));
    }
}
// A fixed count of 20 also bounds the printing, to 40 lines.
BENCHMARK(BM_RebuildTable4GiB)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FormatFat32_1GiB(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string image = dir.filePath("disk.img").toStdString();
    const uint32_t sectors = uint32_t(kGiB / 512);
    // The partition alone takes the full GiB, 2097152 sectors, so the image is 68 sectors longer
    // to leave room for the partition tables.
    if (!makeSparseImage(dir.filePath("disk.img"), kGiB + 68 * 512) ||
        !rebuildPartitionTable(image, {{u"data", sectors}}, openImageBlockDevice, 0)) {
        state.SkipWithError("cannot prepare the image");
        return;
    }
    for (auto _ : state) {
        // The image is opened and closed in each pass, so the time covers both as well as the
        // format.
        int fd = -1;
        openDrive(image, fd, openImageBlockDevice);
        benchmark::DoNotOptimize(formatFat(fd, 0, 32, 0, "BENCH", nullptr));
        closeDrive(fd);
    }
}
BENCHMARK(BM_FormatFat32_1GiB)->Unit(benchmark::kMillisecond);

// The system's own formatter on an image of the same size, for comparison.
void BM_MkfsFat32_1GiB(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString image = dir.filePath("part.img");
    if (!makeSparseImage(image, kGiB)) {
        state.SkipWithError("cannot prepare the image");
        return;
    }
    for (auto _ : state) {
        QProcess mkfs;
        // The time includes starting a process, which the benchmark above does not pay for.
        mkfs.start("mkfs.fat", {"-F", "32", "-S", "512", "-s", "8", "-n", "BENCH", image});
        if (!mkfs.waitForFinished(60000) || mkfs.exitCode() != 0) {
            state.SkipWithError("mkfs.fat failed");
            return;
        }
    }
}
BENCHMARK(BM_MkfsFat32_1GiB)->Unit(benchmark::kMillisecond);

} // namespace
