#pragma once

// Named hue components (three colour contributions each), loaded once at
// start, and the evaluation of a fixture model's hue tables for a colour.

#include "lx_objects/hue_table.h"

#include <QColor>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <map>

class HueComponents
{
public:
    using Values = std::array<double, 3>;

    // Built-ins first, then each folder's "fixtures/huecomponents.txt" in
    // turn; later files override earlier names. GUI thread, before readers.
    static void load(const QString &systemLibraryFolder, const QString &userFolder,
                     const QString &downloadsFolder);
    static const Values *find(const QString &name);
    static QColor displayColour(const Values &values);
    static const std::map<QString, Values> &all();

    // One file's lines into the table; a missing or unreadable file is skipped.
    static void readFile(const QString &path);
};

// Function id → 8-bit level for a 16.16 colour; the first table of a
// function wins.
std::map<uint32_t, uint8_t> evaluateHueTable(uint32_t red, uint32_t green, uint32_t blue,
                                             const QVector<HueTable> &tables);
