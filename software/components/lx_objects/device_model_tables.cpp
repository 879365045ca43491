/*
 * Maps device type numbers to model codes, shown names and hardware properties, and maps codes and
 * maker names back to numbers. The name functions all go through one table lookup by type and
 * edition, which answers with an empty cell for an unknown type. The remaining functions are
 * independent checks on the type number. Types 1 to 9 are controllers, 101 to 110 remote I/O and
 * 111 to 113 touch panels.
 */
#include "lx_objects/device_model_tables.h"

#include <QHash>

namespace {

struct Cell
{
    // The model code, empty where the edition has no such model.
    const char *code;
    // A display name that replaces the code; empty means the code itself is shown.
    const char *shownAs;
};

constexpr Cell NO_CELL = {"", ""};

// The row is the type number itself and the column the edition. Row 0 is empty and also serves
// unknown types.
const Cell CONTROLLERS[10][DeviceModels::EDITION_COUNT] = {
    {NO_CELL, NO_CELL, NO_CELL, NO_CELL},
    {{"NUV", ""}, {"HRB", ""}, NO_CELL, NO_CELL},
    {{"NUV X", ""}, {"HRB X", ""}, NO_CELL, NO_CELL},
    {{"HUK", ""}, {"QHUK", ""}, NO_CELL, NO_CELL},
    {{"DRU", ""}, {"Borea", ""}, NO_CELL, NO_CELL},
    {{"DRU+", ""}, {"Borea Pro", ""}, NO_CELL, NO_CELL},
    {{"YIG", ""}, {"J-VW", ""}, NO_CELL, NO_CELL},
    {{"WOB", "Orbisk Control"}, {"WOB", ""}, {"WUNK", ""}, {"BEK-TCMW", ""}},
    {{"YIG 5", ""}, {"J-VW5", ""}, NO_CELL, NO_CELL},
    {{"YIG 8", ""}, {"J-VW8", ""}, NO_CELL, NO_CELL},
};

// The row is the type number minus 100, so the first row is type 100.
const Cell REMOTES[14][DeviceModels::EDITION_COUNT] = {
    {{"Local", ""}, {"Local", ""}, NO_CELL, NO_CELL},     {{"TEM 80", ""}, {"TEM 80", ""}, NO_CELL, NO_CELL},
    {{"TEM 44", ""}, {"TEM 44", ""}, NO_CELL, NO_CELL},   {{"TEM 08", ""}, {"TEM 08", ""}, NO_CELL, NO_CELL},
    {{"WUD", ""}, {"WUD", ""}, NO_CELL, NO_CELL},         {{"TEM A", ""}, {"TEM A", ""}, NO_CELL, NO_CELL},
    {{"TEM D", ""}, {"TEM D", ""}, NO_CELL, NO_CELL},     {{"WUX", ""}, {"WUX", ""}, NO_CELL, NO_CELL},
    {{"VYR", ""}, {"HUK-TEM", ""}, NO_CELL, NO_CELL},     {{"WVK 20", ""}, {"WVK 20", ""}, NO_CELL, NO_CELL},
    {{"WVK 10", ""}, {"WVK 10", ""}, NO_CELL, NO_CELL},   {{"ZUN5", "Orbisk Touch 5"}, NO_CELL, NO_CELL, NO_CELL},
    {{"ZUN8", "Orbisk Touch 8"}, NO_CELL, NO_CELL, NO_CELL}, {{"ZUNA", "Orbisk Touch App"}, NO_CELL, NO_CELL, NO_CELL},
};

const Cell &cellOf(quint8 type, quint8 edition)
{
    // An edition outside the table falls back to column 0. A known edition with an empty cell does
    // not: type 1 in edition 2 has an empty name.
    const int e = edition < DeviceModels::EDITION_COUNT ? edition : 0;
    // The bounds here and below follow the row counts of the two tables and must change with them.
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
    // Type 7 in edition 0 gives "Orbisk Control", or "WOB" when only the code is wanted.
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

// Ignores case and white space, so "Borea Pro" becomes "BOREAPRO" and gives 5. New keys must
// therefore be in upper case without spaces, or they will never match. KAF and ZEJ are further
// codes for 106 and 107 that the name tables do not contain. An unlisted code gives 0.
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

// The match is exact, including case. An unknown name gives Tirnel, so the result does not tell
// the two apart.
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
        // A default QSize is invalid, which callers can test with isValid() to detect a type
        // without a listed display.
        return QSize();
    }
}

// Type 102 has four inputs and four outputs, while 101 has only inputs and 103 only outputs.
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

// Only the low byte counts in this and the following checks, so a value with a device number in
// its upper bytes works as well: 0x0307 is tested as type 7.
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

// The plain negation, so it also holds for type 0, type 100 and the touch panels.
bool isNotRemoteIoType(quint32 type)
{
    return !isRemoteIoType(type);
}

bool isTouchPanelType(quint32 type)
{
    const quint8 t = quint8(type);
    return t >= 111 && t <= 113;
}
