#pragma once

// The reviewed table of the model's registry codes (tests/data/registry_codes.csv:
// code, registered name, kind, type), shared by the registry tests.

#include "tarnix_core/archive/registry.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace RegistryTable {

struct Row
{
    quint32 code;
    QString name;
    QString kind;
};

inline std::vector<Row> rows()
{
    QFile file(QStringLiteral(TIRNEL_TEST_DATA_DIR "/registry_codes.csv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    in.readLine();
    std::vector<Row> rows;
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(','));
        if (f.size() >= 3)
            rows.push_back({f[0].toUInt(), f[1], f[2]});
    }
    return rows;
}

inline bool isRegistered(quint32 code)
{
    try {
        Archive::Registry::nameForCode(code);
        return true;
    } catch (const std::runtime_error &) {
        return false;
    }
}

// The registered stored classes, less a legacy tag-set kind that is read from
// old projects but never written back.
inline std::vector<quint32> writableClassCodes()
{
    std::vector<quint32> codes;
    for (const Row &row : rows())
        if (row.kind == QLatin1String("class") && row.code != 519 && isRegistered(row.code))
            codes.push_back(row.code);
    return codes;
}

} // namespace RegistryTable
