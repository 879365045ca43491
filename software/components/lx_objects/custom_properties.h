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
    // The written counts are 8 bits for kinds and names and 16 bits for values.
    static constexpr size_t MaxKinds = 255;
    static constexpr size_t MaxNames = 255;
    static constexpr size_t MaxValues = 65535;

    // Adds only to a kind that exists, never replaces a value and skips empty
    // ones. An addition that would take a name or value count past what the
    // stream can write is refused whole (false), so a save loses nothing.
    bool addProperties(quint32 kind, quint32 objectId, const QMap<QString, QString> &properties);
    // Removes and returns the object's values; the names stay defined.
    QMap<QString, QString> takeValues(quint32 kind, quint32 objectId);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    CustomProperties *clone() const override { return cloneWithoutId(*this); }
};
