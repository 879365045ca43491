// Binary stream throughput over an array file of 100,000 objects, against
// `cat` of the same file, an in-process read() of it, a write, fsync and
// rename of the same bytes, and the same bytes through the durable writer the
// stream itself saves with (which also syncs the folder) as floors.
// bytes_per_second is the figure.

#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include "os/durable_file.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr uint32_t StreamObjectCount = 100000;
constexpr uint32_t ObjectTag = 52;

// Shaped like a small model object: a few numbers, a name and a position.
void writeArray(const QString &path)
{
    BinaryOutStream out(505);
    out.open(path, QByteArray("stream data"));
    const QString name = QStringLiteral("Fixture name");
    for (uint32_t i = 0; i < StreamObjectCount; ++i) {
        out.beginTag(ObjectTag, true);
        out << i << name << static_cast<double>(i) * 0.5 << QPointF(i, -1.0 * i) << uint8_t(1) << uint8_t(2)
            << true << int64_t(i) * 1000;
        out.endTag(ObjectTag);
    }
    out.close();
}

void readArray(const QString &path)
{
    BinaryInStream in;
    in.open(path, 505);
    QString name;
    QPointF point;
    for (uint32_t i = 0; i < StreamObjectCount; ++i) {
        uint32_t id = 0;
        double real = 0;
        uint8_t a = 0, b = 0;
        bool flag = false;
        int64_t wide = 0;
        in.beginTag(ObjectTag);
        in >> id >> name >> real >> point >> a >> b >> flag >> wide;
        in.endTag(ObjectTag);
        benchmark::DoNotOptimize(wide);
    }
}

struct Files
{
    QTemporaryDir dir;
    QString path = dir.path() + "/array.wrel";
    int64_t size() const { return QFileInfo(path).size(); }
};

Files &files()
{
    static Files instance;
    static const bool written = (writeArray(instance.path), true);
    (void)written;
    return instance;
}

void BM_BinaryWrite(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state)
        writeArray(f.path);
    state.SetBytesProcessed(state.iterations() * f.size());
}

void BM_BinaryRead(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state)
        readArray(f.path);
    state.SetBytesProcessed(state.iterations() * f.size());
}

void BM_CatFloor(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state) {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start("cat", {f.path});
        cat.waitForFinished(-1);
    }
    state.SetBytesProcessed(state.iterations() * f.size());
}

// The file read whole with one unbuffered read.
void BM_ReadFloor(benchmark::State &state)
{
    Files &f = files();
    QByteArray bytes(static_cast<int>(f.size()), '\0');
    for (auto _ : state) {
        QFile file(f.path);
        file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        benchmark::DoNotOptimize(file.read(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(state.iterations() * f.size());
}

// The same bytes written aside, synced and renamed into place.
void BM_WriteFloor(benchmark::State &state)
{
    Files &f = files();
    QFile source(f.path);
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    const QString target = f.dir.path() + "/floor.wrel";
    for (auto _ : state) {
        QSaveFile file(target);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        benchmark::DoNotOptimize(file.commit());
    }
    state.SetBytesProcessed(state.iterations() * f.size());
}

// The same bytes in one write through the durable writer.
void BM_DurableWriteFloor(benchmark::State &state)
{
    Files &f = files();
    QFile source(f.path);
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    const QString target = f.dir.path() + "/durable.wrel";
    for (auto _ : state) {
        Os::DurableFile file(target);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        benchmark::DoNotOptimize(file.commit());
    }
    state.SetBytesProcessed(state.iterations() * f.size());
}

} // namespace

BENCHMARK(BM_DurableWriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BinaryWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BinaryRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
