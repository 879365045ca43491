#pragma once

#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>
#include <QVariant>

#include <map>

// One configured use of an imported IO module.
class IoMInstance : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 281;
    static constexpr quint32 ARRAY_ID = 41;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    IoMInstance *clone() const override;

    // The value stored under the key, or an invalid variant.
    QVariant property(const QString &key) const;

    quint32 ioModuleId = 0xFFFFFFFF;
    qint32 scope = -4;
    std::map<QString, QVariant> properties;
    UserObjectId userId;
};

template <> struct Archive::ArrayOf<IoMInstance>
{
    static constexpr ArrayId value = IoMInstance::ARRAY_ID;
};

namespace IoModuleStreams {
// The property maps of modules, instances and trigger data: begin tag 8,
// count, then key and variant pairs; a repeated key keeps the value read last.
void readVariantMap(InStream &in, std::map<QString, QVariant> &map, const char *what);
void writeVariantMap(OutStream &out, const std::map<QString, QVariant> &map);
} // namespace IoModuleStreams
