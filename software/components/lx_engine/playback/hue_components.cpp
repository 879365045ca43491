#include "lx_engine/playback/hue_components.h"

#include "tarnix_core/util/colour.h"
#include "tarnix_core/util/local_text.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>
#include <cmath>

namespace {

std::map<QString, HueComponents::Values> &hueComponentTable()
{
    static std::map<QString, HueComponents::Values> table;
    return table;
}

QString hueComponentsDecode(const QByteArray &bytes)
{
    if (QTextCodec *unicode = QTextCodec::codecForUtfText(bytes, nullptr))
        return unicode->toUnicode(bytes);
    return Tarnix::decodeLocalText(bytes);
}

} // namespace

void HueComponents::load(const QString &systemLibraryFolder, const QString &userFolder,
                         const QString &downloadsFolder)
{
    static const struct
    {
        const char *name;
        double red, green, blue;
    } builtIns[] = {
        {"Red", 0.56, 0, 0},
        {"Green", 0, 0.58, 0},
        {"Blue", 0, 0, 0.48},
        {"Cyan", 0, 0.38, 0.48},
        {"Red-Orange", 0.52, 0.32, 0},
        {"Amber", 0.56, 0.49, 0},
        {"Indigo", 0.15, 0, 0.48},
        {"Lime", 0.39, 0.58, 0.09},
        {"White", 0.56, 0.58, 0.48},
        {"Mint-Green", 0.47, 0.58, 0.19},
        {"Green-Cyan", 0.1, 0.58, 0.36},
        {"Cool-White", 0.64, 0.58, 0.23},
        {"Warm-White", 0.48, 0.58, 0.73},
        {"Orange", 0.56, 0.42, 0},
        {"Deep-Red", 0.3, 0, 0.15},
    };
    auto &table = hueComponentTable();
    table.clear();
    for (const auto &entry : builtIns)
        table.emplace(QString::fromLatin1(entry.name), Values{entry.red, entry.green, entry.blue});
    const QString file = QStringLiteral("/fixtures/huecomponents.txt");
    readFile(systemLibraryFolder + file);
    readFile(downloadsFolder + file);
    readFile(userFolder + file);
}

void HueComponents::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = hueComponentsDecode(file.readAll());
    static const QRegularExpression pattern(
        QStringLiteral("^(.+)\\s*,\\s*(\\d\\.\\d{1,2})\\s*,\\s*(\\d\\.\\d{1,2})\\s*,\\s*(\\d\\.\\d{1,2})$"));
    auto &table = hueComponentTable();
    for (const QString &raw : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")))) {
        const QRegularExpressionMatch match = pattern.match(raw.trimmed());
        if (!match.hasMatch())
            continue;
        Values values{};
        bool inRange = true;
        for (int i = 0; i < 3; ++i) {
            const float v = match.captured(i + 2).toFloat();
            inRange = inRange && v <= 1.0f;
            values[size_t(i)] = double(v);
        }
        if (inRange)
            table[match.captured(1)] = values;
    }
}

const HueComponents::Values *HueComponents::find(const QString &name)
{
    const auto &table = hueComponentTable();
    const auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

const std::map<QString, HueComponents::Values> &HueComponents::all()
{
    return hueComponentTable();
}

QColor HueComponents::displayColour(const Values &c)
{
    double rgb[3] = {1.3459 * c[0] - 0.2556 * c[1] - 0.0511 * c[2],
                     -0.5446 * c[0] + 1.5082 * c[1] + 0.0205 * c[2], 1.2118 * c[2]};
    const double m = std::max({rgb[0], rgb[1], rgb[2]});
    for (double &v : rgb) {
        v /= m;
        if (std::isnan(v) || v < 0)
            v = 0;
        v = std::min(v, 1.0);
    }
    return QColor::fromRgbF(rgb[0], rgb[1], rgb[2], 1.0);
}

std::map<uint32_t, uint8_t> evaluateHueTable(uint32_t red, uint32_t green, uint32_t blue,
                                             const QVector<HueTable> &tables)
{
    uint32_t h = 0, s = 0, v = 0;
    Tarnix::rgbToHsb(std::min(red, 0x10000u), std::min(green, 0x10000u), std::min(blue, 0x10000u), h, s, v);
    if (h >= 0x10000)
        h = 0;
    const uint32_t i = h >> 5, j = (i + 1) & 0x7FF, e = h & 31;
    std::map<uint32_t, uint8_t> levels;
    for (const HueTable &table : tables) {
        const uint32_t t = (uint32_t(table.levels[i]) * (32 - e) + uint32_t(table.levels[j]) * e) >> 5;
        const uint32_t x = uint32_t((uint64_t(t) * s + uint64_t(table.whiteLevel) * (0x10000 - s)) >> 16);
        levels.emplace(table.functionId, uint8_t((uint64_t(x) * v) >> 16));
    }
    return levels;
}
