#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QMap>
#include <QString>

#include <map>

// User-defined properties: per object kind (an ArrayId) and property name,
// the value of each object that has the property.
class CustomProperties : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 203;
    static constexpr quint32 OBJECT_ID = 10;

    using Values = std::map<quint32, QString>;
    using Names = std::map<QString, Values>;
    std::map<quint32, Names> kinds;

    QMap<QString, QString> propertiesOf(quint32 kind, quint32 objectId) const;
    // Adds only to a kind that exists, never replaces a value and skips empty ones.
    void addProperties(quint32 kind, quint32 objectId, const QMap<QString, QString> &properties);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    CustomProperties *clone() const override { return cloneWithoutId(*this); }
};
