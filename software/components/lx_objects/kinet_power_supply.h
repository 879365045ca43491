#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QMap>
#include <QString>
#include <QtGlobal>

// One KiNET power/data supply that outputs are patched to.
class KinetPowerSupply : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 200;
    static constexpr quint32 ARRAY_ID = 21;
    static constexpr quint32 DEFAULT_ADDRESS = 0x0A000000;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    KinetPowerSupply *clone() const override { return cloneWithoutId(*this); }

    QString typeName;
    quint32 ports = 0;
    quint8 protocol = 0;
    bool protocolOption = false;
    // IPv4, first octet in the most significant byte.
    quint32 address = DEFAULT_ADDRESS;
    UserObjectId userId;
    // Carried unchanged; nothing here interprets it.
    QString secondText;
};

// Supply numbers of older streams, parked by the supply's ObjectId until the
// project upgrade takes them.
namespace LegacyPowerSupplyNumbers {
void store(quint32 supplyId, quint32 number);
QMap<quint32, quint32> takeAll();
} // namespace LegacyPowerSupplyNumbers

template <> struct Archive::ArrayOf<KinetPowerSupply>
{
    static constexpr ArrayId value = KinetPowerSupply::ARRAY_ID;
};
