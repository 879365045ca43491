#pragma once

#include <QMap>
#include <QPair>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QtGlobal>

class InStream;

// One per-output record of the oldest controller files; read only, and kept
// in a process-wide table until the project upgrade turns it into an
// adjustment.
struct LegacyOutputSettings
{
    static constexpr quint32 FRAME_TAG = 258;

    QString name;
    QPointF position;
    QSize size;
    qint32 angle = 0;
    QPointF secondPoint;
    quint32 valueA = 0;
    quint32 valueB = 0;
    float values[4] = {0, 0, 0, 0};

    void read(InStream &in);
};

namespace LegacyOutputTable {
// Key: ObjectId of the controller read, output number.
using Key = QPair<quint32, quint8>;
void store(const Key &key, const LegacyOutputSettings &settings);
QMap<Key, LegacyOutputSettings> takeAll();
} // namespace LegacyOutputTable
