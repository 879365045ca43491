#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/dali_test_settings.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <map>
#include <utility>

// A named DALI group: bit n stands for the ballast with short address n.
struct DaliGroup
{
    static constexpr quint32 TYPE_CODE = 132;
    QString name;
    quint64 members = 0;

    bool operator==(const DaliGroup &o) const { return name == o.name && members == o.members; }
};

// One DALI line of the installation.
class DaliInterface : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 134;
    static constexpr quint32 ARRAY_ID = 12;

    UserObjectId userObjectId;
    std::map<quint32, DaliGroup> groups;
    bool flag = false;
    DaliTestSettings testSettings;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    DaliInterface *clone() const override { return cloneWithoutId(*this); }
};

template <> struct Archive::ArrayOf<DaliInterface>
{
    static constexpr ArrayId value = DaliInterface::ARRAY_ID;
};

// The id lists that interfaces of files before version 364 carried, parked by
// the ObjectId of the interface read until the project upgrade takes them.
namespace LegacyDaliLists {
using Entry = std::pair<quint32, quint32>;
void record(quint32 interfaceId, const QVector<Entry> &entries);
QMap<quint32, QVector<Entry>> takeAll();
} // namespace LegacyDaliLists
