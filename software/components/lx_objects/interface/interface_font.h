/*
 * Declares a streamable font record whose equality covers its five data fields and leaves out
 * whatever the base class holds.
 */
#pragma once

#include "tarnix_core/archive/object_base.h"

#include <QString>
#include <QUuid>
#include <QtGlobal>

class InStream;
class OutStream;

// A font file that fills one font slot of the interface configurations.
class InterfaceFont : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 295;
    static constexpr quint32 ARRAY_ID = 39;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfaceFont *clone() const override;

    bool operator==(const InterfaceFont &o) const
    {
        return filePath == o.filePath && number == o.number && slot == o.slot && resourceId == o.resourceId &&
               name == o.name;
    }

    QString filePath;
    quint32 number = 0;
    // Travels as one unsigned byte, so only values from 0 to 255 survive a write and read.
    qint32 slot = 0;
    QUuid resourceId;
    QString name;
};
