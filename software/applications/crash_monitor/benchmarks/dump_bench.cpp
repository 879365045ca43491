// The out-of-process dump of a stopped 16-thread program with 1 MB used on each stack, against
// reading the same memory ranges with process_vm_readv alone.
#include "os/minidump_format.h"
#include "os/process_minidump.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Runs the crasher in its stacks mode as the process to dump. The pid stays 0 unless the child
// prints ready within 30 s, which it does once all 16 threads have touched their stacks, so a
// benchmark must test it before use.
struct DumpBenchChild
{
    QProcess process;
    int32_t pid = 0;

    DumpBenchChild()
    {
        process.start(QStringLiteral(TIRNEL_BINARY_DIR "/bin/crash_monitor_crasher"), {QStringLiteral("stacks")});
        if (process.waitForReadyRead(30000) && process.readLine().startsWith("ready"))
            pid = int32_t(process.processId());
    }
    ~DumpBenchChild()
    {
        // The child reads its input until end of file, so closing the channel lets it join its
        // threads and exit. Killing it is the fallback after 10 s.
        process.closeWriteChannel();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(2000);
    }
};

DumpBenchChild& dumpBenchChild()
{
    // Started on the first call and shared, so that both benchmarks measure the same process; it
    // ends with the program.
    static DumpBenchChild child;
    return child;
}

struct DumpRange
{
    uint64_t start;
    uint32_t size;
};

// The stack ranges that a dump of the child holds, read back from one dump.
std::vector<DumpRange> dumpBenchRanges(const QString& path)
{
    using namespace Os::Minidump;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    std::vector<DumpRange> ranges;
    MdHeader header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    for (uint32_t i = 0; i < header.streamCount; ++i) {
        MdDirectory entry;
        std::memcpy(&entry, bytes.constData() + header.directoryRva + i * sizeof entry, sizeof entry);
        if (entry.streamType != STREAM_MEMORY_LIST)
            continue;
        uint32_t count;
        std::memcpy(&count, bytes.constData() + entry.location.rva, 4);
        for (uint32_t d = 0; d < count; ++d) {
            MdMemoryDescriptor descriptor;
            // The list is a 4-byte count and then packed descriptors. With descriptors of 16 bytes
            // and a list at offset 1000, the third (d = 2) starts at 1000 + 4 + 32 = 1036, which
            // is not aligned for a 64-bit field; hence the copies instead of pointer casts.
            std::memcpy(&descriptor, bytes.constData() + entry.location.rva + 4 + d * sizeof descriptor, sizeof descriptor);
            ranges.push_back({descriptor.start, descriptor.memory.dataSize});
        }
    }
    return ranges;
}

void BM_WriteProcessMinidump(benchmark::State& state)
{
    DumpBenchChild& child = dumpBenchChild();
    if (!child.pid) {
        state.SkipWithError("the child did not start");
        return;
    }
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/bench.dmp")).toStdString();
    Os::CrashedThread request;
    // On Linux the main thread's id equals the process id, so this names the main thread as the
    // crashed one.
    request.pid = child.pid;
    request.tid = child.pid;
    int64_t bytes = 0;
    for (auto _ : state) {
        // Each pass creates its file anew. The removal is inside the timed loop and counts towards
        // the result.
        QFile::remove(QString::fromStdString(path));
        std::string error;
        if (!Os::writeProcessMinidump(path, request, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        bytes = QFile(QString::fromStdString(path)).size();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["dump_MB"] = double(bytes) / 1e6;
}
// Wall-clock time, so that waiting for the disk counts as well as CPU time.
BENCHMARK(BM_WriteProcessMinidump)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: one untimed dump supplies the ranges, and the loop then only copies those ranges
// out of the child, without writing a file.
void BM_ReadTheSameRanges(benchmark::State& state)
{
    DumpBenchChild& child = dumpBenchChild();
    if (!child.pid) {
        state.SkipWithError("the child did not start");
        return;
    }
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/ranges.dmp")).toStdString();
    Os::CrashedThread request;
    request.pid = child.pid;
    request.tid = child.pid;
    if (!Os::writeProcessMinidump(path, request)) {
        state.SkipWithError("no dump to take the ranges from");
        return;
    }
    const std::vector<DumpRange> ranges = dumpBenchRanges(QString::fromStdString(path));
    // Allocated before the loop to keep the allocation out of the timing. Each range overwrites
    // the one before, so the buffer needs to hold only the largest, and it grows if one exceeds 16
    // MiB.
    std::vector<char> buffer(16 << 20);
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const DumpRange& range : ranges) {
            if (buffer.size() < range.size)
                buffer.resize(range.size);
            if (!Os::readProcessMemory(child.pid, range.start, buffer.data(), range.size)) {
                state.SkipWithError("process_vm_readv failed");
                return;
            }
            total += range.size;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * total);
    state.counters["ranges"] = double(ranges.size());
}
BENCHMARK(BM_ReadTheSameRanges)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
