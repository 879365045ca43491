#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QByteArray>
#include <QString>

// One entry of the map that versions 300 to 368 carried; read and dropped.
struct WebInterfaceLegacyEntry
{
    static constexpr quint32 TYPE_CODE = 456;
    QByteArray data;
    quint8 option = 0;
};

// Kept for stored projects; older forms carried more, which is dropped.
class WebInterfaceProperties : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 177;
    static constexpr quint32 OBJECT_ID = 6;

    bool flag = false;
    QString text;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    WebInterfaceProperties *clone() const override { return cloneWithoutId(*this); }
};
