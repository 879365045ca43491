#include "lx_objects/device_model_tables.h"

#include <QHash>

namespace {

struct Cell
{
    const char *code;
    const char *shownAs;
};

constexpr Cell NONE = {"", ""};

const Cell CONTROLLERS[10][DeviceModels::EDITION_COUNT] = {
    {NONE, NONE, NONE, NONE},
    {{"NUV", ""}, {"HRB", ""}, NONE, NONE},
    {{"NUV X", ""}, {"HRB X", ""}, NONE, NONE},
    {{"HUK", ""}, {"QHUK", ""}, NONE, NONE},
    {{"DRU", ""}, {"Borea", ""}, NONE, NONE},
    {{"DRU+", ""}, {"Borea Pro", ""}, NONE, NONE},
    {{"YIG", ""}, {"J-VW", ""}, NONE, NONE},
    {{"WOB", "Orbisk Control"}, {"WOB", ""}, {"WUNK", ""}, {"BEK-TCMW", ""}},
    {{"YIG 5", ""}, {"J-VW5", ""}, NONE, NONE},
    {{"YIG 8", ""}, {"J-VW8", ""}, NONE, NONE},
};

const Cell REMOTES[14][DeviceModels::EDITION_COUNT] = {
    {{"Local", ""}, {"Local", ""}, NONE, NONE},     {{"TEM 80", ""}, {"TEM 80", ""}, NONE, NONE},
    {{"TEM 44", ""}, {"TEM 44", ""}, NONE, NONE},   {{"TEM 08", ""}, {"TEM 08", ""}, NONE, NONE},
    {{"WUD", ""}, {"WUD", ""}, NONE, NONE},         {{"TEM A", ""}, {"TEM A", ""}, NONE, NONE},
    {{"TEM D", ""}, {"TEM D", ""}, NONE, NONE},     {{"WUX", ""}, {"WUX", ""}, NONE, NONE},
    {{"VYR", ""}, {"HUK-TEM", ""}, NONE, NONE},     {{"WVK 20", ""}, {"WVK 20", ""}, NONE, NONE},
    {{"WVK 10", ""}, {"WVK 10", ""}, NONE, NONE},   {{"ZUN5", "Orbisk Touch 5"}, NONE, NONE, NONE},
    {{"ZUN8", "Orbisk Touch 8"}, NONE, NONE, NONE}, {{"ZUNA", "Orbisk Touch App"}, NONE, NONE, NONE},
};

const Cell &cellOf(quint8 type, quint8 edition)
{
    const int e = edition < DeviceModels::EDITION_COUNT ? edition : 0;
    if (type <= 9)
        return CONTROLLERS[type][e];
    if (type >= 100 && type <= 113)
        return REMOTES[type - 100][e];
    return CONTROLLERS[0][e];
}

} // namespace

QString deviceModelName(quint8 type, quint8 edition, bool codeOnly)
{
    const Cell &cell = cellOf(type, edition);
    if (!codeOnly && cell.shownAs[0] != '\0')
        return QString::fromLatin1(cell.shownAs);
    return QString::fromLatin1(cell.code);
}

QString deviceModelCode(quint8 type, quint8 edition)
{
    return deviceModelName(type, edition, true);
}

QString deviceModelNameWithSerial(const QString &text, quint8 type, quint8 edition)
{
    return deviceModelName(type, edition, false) + QStringLiteral(" (") + text + QLatin1Char(')');
}

quint8 deviceTypeFromModelCode(const QString &code)
{
    // Built once; a function-local static is safe for concurrent first calls.
    static const QHash<QString, quint8> types = {
        {"NUV", 1},     {"HRB", 1},     {"NUVX", 2},  {"HRBX", 2},     {"HUK", 3},     {"QHUK", 3},
        {"DRU", 4},     {"BOREA", 4},   {"DRU+", 5},  {"BOREAPRO", 5}, {"YIG", 6},     {"J-VW", 6},
        {"WOB", 7},     {"YIG5", 8},    {"J-VW5", 8}, {"YIG8", 9},     {"J-VW8", 9},   {"TEM80", 101},
        {"TEM44", 102}, {"TEM08", 103}, {"WUD", 104}, {"TEMA", 105},   {"TEMD", 106},  {"KAF", 106},
        {"WUX", 107},   {"ZEJ", 107},   {"VYR", 108}, {"WVK20", 109},  {"WVK10", 110}, {"ZUN5", 111},
        {"ZUN8", 112},  {"ZUNA", 113},
    };
    QString key;
    for (const QChar c : code.toUpper()) {
        if (!c.isSpace())
            key.append(c);
    }
    return types.value(key, 0);
}

quint8 editionFromMakerName(const QString &name)
{
    static const QHash<QString, quint8> editions = {
        {"Tirnel", DeviceModels::Tirnel},
        {"Vardel", DeviceModels::Vardel},
        {"Hadrel", DeviceModels::Hadrel},
        {"Tessmoor", DeviceModels::Tessmoor},
    };
    return editions.value(name, DeviceModels::Tirnel);
}

bool isDravikManufacturer(const QString &name)
{
    return name == QLatin1String("Dravik");
}

QSize stationDisplaySize(quint8 type)
{
    switch (type) {
    case 3:
    case 6:
        return QSize(480, 272);
    case 8:
        return QSize(800, 480);
    case 9:
        return QSize(1024, 768);
    default:
        return QSize();
    }
}

int deviceInputCount(quint8 type)
{
    switch (type) {
    case 1:
    case 101:
        return 8;
    case 7:
        return 2;
    case 102:
        return 4;
    default:
        return 0;
    }
}

int deviceOutputCount(quint8 type)
{
    switch (type) {
    case 7:
        return 2;
    case 102:
        return 4;
    case 103:
        return 8;
    default:
        return 0;
    }
}

int deviceDmxPortCount(quint8 type)
{
    if (type >= 101 && type <= 103)
        return 1;
    if (type == 109)
        return 20;
    if (type == 110)
        return 10;
    return 0;
}

bool isControllerType(quint32 type)
{
    const quint8 t = quint8(type);
    return t >= 1 && t <= 9;
}

bool isSessionType(quint32 type)
{
    return quint8(type) == 7;
}

bool isRemoteIoType(quint32 type)
{
    const quint8 t = quint8(type);
    return t >= 101 && t <= 110;
}

bool isNotRemoteIoType(quint32 type)
{
    return !isRemoteIoType(type);
}

bool isTouchPanelType(quint32 type)
{
    const quint8 t = quint8(type);
    return t >= 111 && t <= 113;
}
