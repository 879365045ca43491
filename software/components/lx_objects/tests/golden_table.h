#pragma once

// Reads a reviewed constant table from tests/data/constants: one row a line,
// fields separated by tabs.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

inline QVector<QStringList> goldenTable(const char *name)
{
    QVector<QStringList> rows;
    QFile file(QStringLiteral(TIRNEL_TEST_DATA_DIR "/constants/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            rows.append(line.split(QLatin1Char('\t')));
    }
    return rows;
}
