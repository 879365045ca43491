// A library folder's hue-component list, as downloaded or written by a user:
// read at start over the built-ins, then every named component shown as the
// colour editor and the plan show it, alone and mixed.

#include "fuzz_scratch.h"

#include "lx_engine/playback/hue_components.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    const QString library = FuzzScratch::folder() + QStringLiteral("library");
    QDir().mkpath(library + QStringLiteral("/fixtures"));
    {
        QFile file(library + QStringLiteral("/fixtures/huecomponents.txt"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            abort();
    }
    const QString none = FuzzScratch::folder() + QStringLiteral("none");
    HueComponents::load(library, none, none);
    HueComponents::Values sum{};
    for (const auto &entry : HueComponents::all()) {
        if (HueComponents::find(entry.first) != &entry.second)
            abort();
        for (size_t i = 0; i < 3; ++i) {
            if (!(entry.second[i] >= 0 && entry.second[i] <= 1))
                abort();
            sum[i] += entry.second[i];
        }
        if (!HueComponents::displayColour(entry.second).isValid())
            abort();
    }
    if (!HueComponents::displayColour(sum).isValid())
        abort();
    return 0;
}
