// One input serves as all three list files of a folder; whatever it holds,
// both models fill without a crash and answer every role of every row. Every
// line of it is also split by hand and by the line patterns, which must agree.

#include "lx_gui/models/city_model.h"
#include "lx_gui/models/geo_line_pattern.h"
#include "lx_gui/models/time_zone_model.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {

// Feeds one input to the geographic list models through real files and to the two line splitters
// through memory. The application and the temporary folder are made once and reused, so an input's
// files replace those of the input before. A broken rule ends in abort, which the fuzzer records
// as a crash; model results are otherwise discarded, because there the point is only that the
// calls return.
const QTemporaryDir &geoFuzzDir()
{
    static int argc = 1;
    static char name[] = "geo_lists_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    if (!dir.isValid())
        abort();
    return dir;
}

void geoFuzzTouch(const QAbstractItemModel &model)
{
    // Runs one past the last row on purpose, so that data is also asked with an index outside the
    // model.
    for (int row = 0; row <= model.rowCount(); ++row) {
        // Steps through role 0, then jumps to 257 (Qt::UserRole + 1) and goes on to 262, seven
        // roles in all.
        for (int role = Qt::DisplayRole; role <= 262; role = role == Qt::DisplayRole ? 257 : role + 1)
            model.data(model.index(row, 0), role);
    }
}

void geoFuzzCompareSplits(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        for (const GeoLinePattern::Kind kind :
             {GeoLinePattern::CityLine, GeoLinePattern::RuleLine, GeoLinePattern::ZoneLine}) {
            GeoLinePattern::Fields byHand, byPattern;
            const bool splitByHand = GeoLinePattern::split(kind, line, byHand);
            if (splitByHand != GeoLinePattern::matchPattern(kind, line, byPattern))
                abort();
            // Runs only when both splitters matched. Position and length are compared, not text,
            // so equal text found at offsets 0 and 2 still counts as a disagreement.
            for (int i = 0; splitByHand && i < GeoLinePattern::fieldCount(kind); ++i) {
                if (byHand[size_t(i)].position() != byPattern[size_t(i)].position() ||
                    byHand[size_t(i)].size() != byPattern[size_t(i)].size())
                    abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QTemporaryDir &dir = geoFuzzDir();
    for (const char *name : {"citylist.txt", "dstrules.txt", "timeoffsets.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // Truncate matters because the folder is reused: without it a 10-byte input after a
        // 500-byte one would keep 490 old bytes.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        if (size > 0 && file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            abort();
    }
    // The comparison looks at no more than the first 1048576 bytes, while the files above hold the
    // whole input.
    geoFuzzCompareSplits(QString::fromUtf8(reinterpret_cast<const char *>(data), int(std::min<size_t>(size, 1 << 20))));
    CityModel cities(dir.path());
    TimeZoneModel zones(dir.path());
    geoFuzzTouch(cities);
    geoFuzzTouch(zones);
    for (int row = 0; row < cities.rowCount(); ++row) {
        const QModelIndex index = cities.index(row);
        // Looks up the rule name and coordinates the model itself just returned, so the queries
        // carry values taken from the input.
        cities.dstRules(index.data(CityModel::DstRuleNameRole).toString());
        cities.indexOfLocation(index.data(CityModel::LatitudeRole).value<GeoCoord>(),
                               index.data(CityModel::LongitudeRole).value<GeoCoord>());
    }
    return 0;
}
