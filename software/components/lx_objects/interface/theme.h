#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QString>
#include <QUuid>

class InStream;
class OutStream;

// An entry of the theme records of older files, which are read and dropped.
struct ThemeLegacyEntry
{
    static constexpr quint32 TYPE_CODE = 504;
    quint8 reserved[8] = {};
    QString text;
};

// The identity of a touch-panel theme.
class Theme : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 461;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Theme *clone() const override { return cloneWithoutId(*this); }

    QUuid uuid;
    quint32 revision = 0;
};
