// One input serves as all three list files of a folder; whatever it holds,
// both models fill without a crash and answer every role of every row.

#include "lx_gui/models/city_model.h"
#include "lx_gui/models/time_zone_model.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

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
    for (int row = 0; row <= model.rowCount(); ++row) {
        for (int role = Qt::DisplayRole; role <= 262; role = role == Qt::DisplayRole ? 257 : role + 1)
            model.data(model.index(row, 0), role);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QTemporaryDir &dir = geoFuzzDir();
    for (const char *name : {"citylist.txt", "dstrules.txt", "timeoffsets.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        if (size > 0 && file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            abort();
    }
    CityModel cities(dir.path());
    TimeZoneModel zones(dir.path());
    geoFuzzTouch(cities);
    geoFuzzTouch(zones);
    for (int row = 0; row < cities.rowCount(); ++row) {
        const QModelIndex index = cities.index(row);
        cities.dstRules(index.data(CityModel::DstRuleNameRole).toString());
        cities.indexOfLocation(index.data(CityModel::LatitudeRole).value<GeoCoord>(),
                               index.data(CityModel::LongitudeRole).value<GeoCoord>());
    }
    return 0;
}
