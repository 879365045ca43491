// Project file header write and read through an in-memory device, against a
// plain QDataStream write of the same 29 bytes as the floor.

#include "tarnix_core/archive/project_file_header.h"

#include <QBuffer>
#include <QDataStream>

#include <benchmark/benchmark.h>

namespace {

ProjectFileHeader sample()
{
    ProjectFileHeader header;
    header.uuid = QUuid::createUuid();
    header.revision = 12;
    header.kind = 2;
    header.edition = 1;
    return header;
}

void BM_HeaderWrite(benchmark::State &state)
{
    const ProjectFileHeader header = sample();
    QByteArray bytes;
    for (auto _ : state) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        header.write(buffer);
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_HeaderWrite);

void BM_HeaderRead(benchmark::State &state)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        sample().write(buffer);
    }
    QString error;
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        ProjectFileHeader header;
        benchmark::DoNotOptimize(header.read(buffer, error));
    }
}
BENCHMARK(BM_HeaderRead);

// The floor: the same bytes written by one QDataStream with no checks.
void BM_RawDataStreamWrite(benchmark::State &state)
{
    const QByteArray uuid = QUuid::createUuid().toRfc4122();
    QByteArray bytes;
    for (auto _ : state) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out << qint32(0x5772656C) << qint16(4);
        out.writeRawData(uuid.constData(), uuid.size());
        out << qint8(0) << qint32(12) << qint8(2) << qint8(1);
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_RawDataStreamWrite);

} // namespace
