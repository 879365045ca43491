#pragma once

#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"

#include <QString>
#include <QtGlobal>

// Construction state of a KiNET power supply; its stream comes with the
// KiNET devices.
class KinetPowerSupply : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 200;
    static constexpr quint32 DEFAULT_ADDRESS = 0x0A000000;
    quint32 typeCode() const override { return TYPE_CODE; }

    QString serial;
    quint32 ports = 0;
    quint8 kind = 0;
    bool enabled = false;
    quint32 address = DEFAULT_ADDRESS;
    UserObjectId userId;
    QString description;
};
