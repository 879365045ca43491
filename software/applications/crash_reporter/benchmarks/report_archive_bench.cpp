// Writing the report archive of a 20 MB dump and a 5 MB project, against gzip-compressing the
// same bytes with zlib at the archive's level in the same run.
#include "crash_reporter/crash_report_archive.h"
#include "tarnix_core/util/crash_client.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstring>

namespace {

// Half noise, half repeated text: dumps hold both code pointers and zero-filled stacks.
QByteArray archiveBenchBytes(int size, quint32 seed)
{
    // Left uninitialised because the loop below writes each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes in each run, so results can be compared.
    QRandomGenerator generator(seed);
    const QByteArray text("stack frame 0x00007ffd1234 return address, saved registers and padding ");
    // Blocks of 4096 bytes alternate, even ones noise and odd ones text: 20 MiB make 5120 blocks,
    // 2560 of each kind. The last block may be shorter.
    for (int i = 0; i < size; i += 4096) {
        const int n = qMin(4096, size - i);
        if ((i / 4096) % 2 == 0) {
            for (int j = 0; j < n; ++j)
                bytes[i + j] = char(generator.generate());
        } else {
            for (int j = 0; j < n; ++j)
                bytes[i + j] = text[j % text.size()];
        }
    }
    return bytes;
}

// The members are initialised in the order they stand, so dir must come before the paths built
// from it.
struct ArchiveBenchFiles
{
    QTemporaryDir dir;
    QString dump = dir.path() + QStringLiteral("/1-2-3.dmp");
    QString project = dir.path() + QStringLiteral("/project");
    QByteArray dumpBytes = archiveBenchBytes(20 << 20, 1);
    QByteArray projectBytes = archiveBenchBytes(5 << 20, 2);
    SharedClientInfo info{};

    // Both files are closed when the constructor returns, which flushes them before a benchmark
    // reads them.
    ArchiveBenchFiles()
    {
        QFile d(dump);
        d.open(QIODevice::WriteOnly);
        d.write(dumpBytes);
        QFile p(project);
        p.open(QIODevice::WriteOnly);
        p.write(projectBytes);
        std::memset(&info, 0, sizeof info);
        writeCrashInfoText(info.productName, sizeof info.productName, QStringLiteral("Bench"));
        // Becomes the extension of the project's entry in the archive, here 1-2-3.kmproj.
        writeCrashInfoText(info.projectExtension, sizeof info.projectExtension, QStringLiteral("kmproj"));
    }
};

// Built on first use and shared, so both benchmarks compress the same bytes. They call it before
// their loops, which keeps the set-up out of the timing.
ArchiveBenchFiles& archiveBenchFiles()
{
    static ArchiveBenchFiles files;
    return files;
}

void BM_WriteCrashReportArchive(benchmark::State& state)
{
    ArchiveBenchFiles& files = archiveBenchFiles();
    CrashReportContents contents;
    contents.dumpPath = files.dump;
    contents.report.info = &files.info;
    contents.reportNamespace = QStringLiteral("urn:bench");
    contents.projectFile = files.project;
    const QString destination = files.dir.path() + QStringLiteral("/out.cdp");
    // Each round writes the whole archive again to the same destination, so opening and committing
    // the file are part of the time.
    for (auto _ : state) {
        if (!writeCrashReportArchive(destination, contents, nullptr)) {
            state.SkipWithError("archive not written");
            return;
        }
    }
    // Counts input, not output: 20 MiB and 5 MiB are 26,214,400 bytes a round.
    state.SetBytesProcessed(state.iterations() * (files.dumpBytes.size() + files.projectBytes.size()));
    state.counters["archive_MB"] = double(QFile(destination).size()) / 1e6;
}
// Real time includes waiting for the disk, which CPU time would leave out.
BENCHMARK(BM_WriteCrashReportArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibGzipSameBytes(benchmark::State& state)
{
    ArchiveBenchFiles& files = archiveBenchFiles();
    // Room for the worst case, with 1024 bytes to spare for the gzip wrapper. One deflate call for
    // each part is enough only because the output cannot fill up.
    std::vector<unsigned char> out(size_t(compressBound(uLong(files.dumpBytes.size() + files.projectBytes.size()))) + 1024);
    uLong produced = 0;
    for (auto _ : state) {
        z_stream stream{};
        // 15 + 16: a gzip wrapper; the archive's filter runs at zlib's default level.
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        for (const QByteArray* part : {&files.dumpBytes, &files.projectBytes}) {
            // The cast only satisfies zlib's older signature; deflate does not write to its input.
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part->constData()));
            stream.avail_in = uInt(part->size());
            deflate(&stream, Z_NO_FLUSH);
        }
        // Writes out what zlib still holds and the gzip trailer, so total_out is final only after
        // this call.
        deflate(&stream, Z_FINISH);
        produced = stream.total_out;
        deflateEnd(&stream);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * (files.dumpBytes.size() + files.projectBytes.size()));
    state.counters["gzip_MB"] = double(produced) / 1e6;
}
BENCHMARK(BM_ZlibGzipSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
