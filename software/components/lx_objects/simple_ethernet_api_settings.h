#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QtGlobal>

// The controller's simple UDP control interface.
class SimpleEthernetApiSettings : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 553;
    static constexpr quint32 OBJECT_ID = 19;

    bool enabled = false;
    quint16 listenPort = 0;
    bool feedbackEnabled = false;
    // IPv4, first octet in the most significant byte.
    quint32 feedbackAddress = 0;
    quint16 feedbackPort = 0;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    SimpleEthernetApiSettings *clone() const override { return cloneWithoutId(*this); }
};
