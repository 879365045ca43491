// A frame file from outside, opened for reading as the playback opens a
// master and read at every position the play elements ask for.

#include "fuzz_scratch.h"

#include "lx_engine/programming/presets/mapped_file.h"

#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// One fixed id gives each input the same file name, so it replaces the previous input's file.
const QUuid frameFuzzUuid("{5a556966-0000-4000-8000-000000000000}");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    quint32 pixels = 0, frames = 0;
    MappedFile::readHeader(data, qint64(size), pixels, frames);

    const QString folder = FuzzScratch::folder();
    {
        // The block's end closes the file, which flushes buffered bytes before acquire() opens it
        // by name.
        QFile file(frameFileName(folder, frameFuzzUuid, false));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        if (size > 0 && file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            abort();
    }
    auto file = std::make_shared<MappedFile>();
    if (file->acquire(folder, frameFuzzUuid)) {
        MappedFileRef ref(file);
        // Two indexes past the last pixel are read as well: 10 pixels give p = 0 to 11. The cap of
        // 64 bounds the run, so from 64 pixels on no index is past the end.
        const quint32 count = std::min<quint32>(file->pixelCount() + 2, 64);
        // Volatile keeps the compiler from dropping the reads.
        volatile unsigned sum = 0;
        for (quint32 p = 0; p < count; ++p)
            for (int c = 0; c < 4; ++c)
                for (quint32 position : {0u, 1u, 0x8000u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu})
                    sum = sum + ref.value(p, c, position);
        (void)sum;
    }
    return 0;
}
