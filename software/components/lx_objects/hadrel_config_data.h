#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <set>

// Kept for stored projects: stored, copied and streamed only.
class HadrelConfigData : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 500;
    static constexpr quint32 OBJECT_ID = 17;

    using SetMap = std::map<QString, std::set<quint32>>;

    QByteArray dataA;
    QByteArray dataB;
    QString label;
    SetMap mapA;
    SetMap mapB;
    SetMap mapC;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    HadrelConfigData *clone() const override { return cloneWithoutId(*this); }
};
